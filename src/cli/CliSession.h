// One run of kelvaro-cli: the options laid over the windowed program's stored settings for as
// long as it lasts, the texts of the chosen language and numbers with "." in every region.
// Nothing the run would store reaches the disk; the end puts all back as it was.
#pragma once

#include "CliOptions.h"

#include <QByteArray>
#include <QLocale>
#include <optional>

namespace Cli {

class Session
{
public:
    explicit Session(const Options &options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

private:
    void choosePort(const QString &port);

    QLocale m_locale;
    // The port table's variable as the run found it, once the run has replaced it.
    bool m_tableReplaced = false;
    std::optional<QByteArray> m_comPorts;
};

} // namespace Cli
