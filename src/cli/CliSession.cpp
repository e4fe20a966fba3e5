#include "CliSession.h"

#include "common/CoreTexts.h"
#include "common/General.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "platform/ComPortTable.h"
#include "platform/Settings.h"

namespace Cli {

Session::Session(const Options &options)
{
    Settings::keepChangesInMemory(true);
    if (options.units)
        Settings::setSessionValue(QStringLiteral("US_METRIC"), *options.units);
    if (options.language)
        Settings::setSessionValue(QStringLiteral("Language"), *options.language);
    if (options.port)
        choosePort(*options.port);
    if (options.interface) {
        const int type = options.interface == QLatin1String("elm32x") ? 0 : options.interface == QLatin1String("elm327") ? 1 : 2;
        Settings::setSessionValue(QStringLiteral("SelIF"), QString::number(type));
        Settings::setSessionValue(QStringLiteral("MobyChip"), Settings::boolText(type == 2));
    }
    if (options.speed) {
        Settings::setSessionValue(QStringLiteral("ELM327Baud"), *options.speed);
        // A speed given for an interface never stored names an ELM327: no search for it.
        if (!options.interface && !PortChoice::interfaceStored())
            Settings::setSessionValue(QStringLiteral("SelIF"), QStringLiteral("1"));
    }
    // Output that scripts parse: the windows keep the regional decimal sign, this program does not.
    QLocale::setDefault(QLocale::c());
    LogOff();
    FillSpeedTables();
    LoadCoreTexts();
    PortChoice::loadStored();
}

Session::~Session()
{
    if (m_tableReplaced && m_comPorts)
        qputenv(ComPortTable::kVariable, *m_comPorts);
    else if (m_tableReplaced)
        qunsetenv(ComPortTable::kVariable);
    QLocale::setDefault(m_locale);
    Settings::endSession();
}

void Session::choosePort(const QString &port)
{
    // The port named here is the choice: a network adapter's address stored by the windows
    // does not override its number.
    Settings::setSessionValue(QStringLiteral("CommPortAddress"), QString());
    if (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        Settings::setSessionValue(QStringLiteral("CommPort"), port.mid(3));
        return;
    }
    // A device or network adapter keeps the number the table gives it; one the table lacks
    // becomes COM1 of a table of its own, through the table's variable. The table reads the
    // address as the option check did.
    const QString path = ComPortTable::tablePath(port).value_or(port);
    const ComPortTable::Table table = ComPortTable::current();
    int number = table.key(path, 0);
    if (number == 0) {
        m_tableReplaced = true;
        if (qEnvironmentVariableIsSet(ComPortTable::kVariable))
            m_comPorts = qgetenv(ComPortTable::kVariable);
        qputenv(ComPortTable::kVariable, (QStringLiteral("1=") + path).toUtf8());
        number = 1;
    }
    Settings::setSessionValue(QStringLiteral("CommPort"), QString::number(number));
}

} // namespace Cli
