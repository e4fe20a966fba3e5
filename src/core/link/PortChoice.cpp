#include "link/PortChoice.h"

#include "common/General.h"
#include "link/LinkState.h"
#include "platform/ComPortTable.h"
#include "platform/Settings.h"
#include "platform/transport/Transports.h"

#include <algorithm>

namespace PortChoice {

int firstPort()
{
    const ComPortTable::Table table = ComPortTable::current();
    return table.isEmpty() ? 1 : table.firstKey();
}

std::optional<int> commPortOf(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1)
        return std::nullopt;
    return number;
}

namespace {

const QString kCommPortAddress = QStringLiteral("CommPortAddress");

// The table path of the adapter kept as the choice: by the kind its text begins with first, else
// by the first that reads it (a network adapter is kept as host:port alone, its host may be "ble").
std::optional<QString> keptPath(const QString &kept)
{
    QList<const Transports::Kind *> kinds = Transports::kinds();
    kinds.prepend(&Transports::kindOf(kept));
    for (const Transports::Kind *kind : std::as_const(kinds))
        if (kind->keptPath)
            if (const std::optional<QString> path = kind->keptPath(kept))
                return path;
    return std::nullopt;
}

} // namespace

int storedCommPort()
{
    const std::optional<int> stored = commPortOf(Settings::get(QStringLiteral("CommPort")));
    const QString address = Settings::get(kCommPortAddress).trimmed();
    if (address.isEmpty())
        return stored ? *stored : firstPort();
    // Network and Bluetooth LE adapters are numbered after the serial ports in the order they were
    // added: one removed, or a serial adapter unplugged, moves the numbers of those after it.
    const ComPortTable::Table table = ComPortTable::current();
    if (const std::optional<QString> path = keptPath(address))
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (*it == *path)
                return it.key();
    // The adapter is gone: its old number may now be another adapter's.
    if (stored && !Transports::hasOf(table.value(*stored)).address)
        return *stored;
    return firstPort();
}

void storeCommPort(int number)
{
    Settings::save(QStringLiteral("CommPort"), QString::number(number));
    const QString path = ComPortTable::devicePath(number);
    const Transports::Kind &kind = Transports::kindOf(path);
    Settings::save(kCommPortAddress, kind.keptAs ? kind.keptAs(path) : QString());
}

void chooseCommPort(int number)
{
    storeCommPort(number);
    BPortSelected = number;
}

void loadStoredPort()
{
    BPortSelected = storedCommPort();
}

void loadStoredInterfaceType()
{
    SelIF = storedInterfaceType(qMin<quint8>(SelIF, 2));
}

quint8 storedInterfaceType(quint8 otherwise)
{
    const QString stored = Settings::get(QStringLiteral("SelIF")).trimmed();
    if (stored == QLatin1String("0") || stored == QLatin1String("1") || stored == QLatin1String("2"))
        return quint8(stored.toUInt());
    return otherwise;
}

bool interfaceStored()
{
    return storedInterfaceType(3) != 3;
}

QString storedElm327Baud()
{
    const QString stored = Settings::get(QStringLiteral("ELM327Baud"));
    return stored == QLatin1String("9600") ? stored : QStringLiteral("38400");
}

int listedNumber(const QString &entry)
{
    int number = 0;
    for (QChar c : entry.mid(3)) {
        if (!c.isDigit() || number > 99999)
            break;
        number = number * 10 + c.digitValue();
    }
    return number;
}

QString refusedEndpoint(const QString &text, NetworkEndpoint::Problem problem)
{
    int reason = Text::HostNameReason; // the host
    switch (problem) {
    case NetworkEndpoint::Problem::Empty:
    case NetworkEndpoint::Problem::NoPort: reason = Text::HostAndPortNeededReason; break;
    case NetworkEndpoint::Problem::BadPort: reason = Text::PortNumberRangeReason; break;
    case NetworkEndpoint::Problem::OtherScheme: reason = Text::OnlyTcpReason; break;
    case NetworkEndpoint::Problem::Path: reason = Text::NoPathReason; break;
    default: break;
    }
    return QStringLiteral("\"") + text + QStringLiteral("\" ") + Lang[Text::NotNetworkAddressWords]
           + QStringLiteral(":\n") + Lang[reason] + QStringLiteral("\n") + Lang[Text::ForExampleWords]
           + QStringLiteral(" ") + kExampleEndpoint;
}

QString searchHint()
{
    const QString quote = QStringLiteral("\"");
    return Lang[Text::SelectPortOrWords] + QStringLiteral(" ") + quote + Lang[Text::SearchCaption] + quote
           + QStringLiteral(" ") + Lang[Text::FindInterfaceWords];
}


void loadStored()
{
    // The port probe has left the serial control at its last number: the default is the table's
    // first port, the one the status bar and the port list show.
    BPortSelected = storedCommPort();
    SelIF = storedInterfaceType();
    MobyChip = SelIF == 2;
    if (SelIF == 1)
        ELM327Baud = storedElm327Baud();
    SerialSettings = SelIF == 1 ? ELM327Baud + QStringLiteral(",N,8,1") : QStringLiteral("9600,N,8,1");
}

void takeInterface(quint8 type)
{
    SelIF = type;
    MobyChip = type == 2;
    if (type != 2)
        ELM327Baud = storedElm327Baud();
    SerialSettings = type == 1 ? ELM327Baud + QStringLiteral(",N,8,1") : QStringLiteral("9600,N,8,1");
}

void chooseInterface(quint8 type)
{
    takeInterface(type);
    Settings::save(QStringLiteral("MobyChip"), Settings::boolText(MobyChip));
    Settings::save(QStringLiteral("SelIF"), QString::number(SelIF));
}

void chooseElm327Speed(const QString &speed)
{
    if (SelIF != 1)
        return;
    ELM327Baud = speed;
    SerialSettings = ELM327Baud + QStringLiteral(",N,8,1");
    Settings::save(QStringLiteral("ELM327Baud"), ELM327Baud);
}

} // namespace PortChoice
