#include "cli/CliSession.h"

#include "frame/CoreTexts.h"
#include "frame/General.h"
#include "link/LinkState.h"
#include "platform/Settings.h"

namespace Cli {

Session::Session(const Options &options)
{
    Settings::keepChangesInMemory(true);
    if (options.units)
        Settings::setSessionValue(QStringLiteral("US_METRIC"), *options.units);
    if (options.language)
        Settings::setSessionValue(QStringLiteral("Language"), *options.language);
    // Output that scripts parse: the windows keep the regional decimal sign, this program does not.
    QLocale::setDefault(QLocale::c());
    LogEnabled = QStringLiteral("False");
    FillSpeedTables();
    LoadCoreTexts();
}

Session::~Session()
{
    QLocale::setDefault(m_locale);
    Settings::endSession();
}

} // namespace Cli
