// One run of kelvaro-cli: the options laid over the windowed program's stored settings for as
// long as it lasts, the texts of the chosen language and numbers with "." in every region.
// Nothing the run would store reaches the disk; the end puts all back as it was.
#pragma once

#include "cli/CliOptions.h"

#include <QLocale>

namespace Cli {

class Session
{
public:
    explicit Session(const Options &options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

private:
    QLocale m_locale;
};

} // namespace Cli
