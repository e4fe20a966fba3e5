#include "platform/ComPortTable.h"

#include "platform/OutsideText.h"
#include "platform/Settings.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSerialPortInfo>
#include <algorithm>

namespace ComPortTable {

namespace {

const QLatin1String kScheme("tcp:");
const QLatin1String kBleScheme("ble:");

// Rank of a device kind in the numbering: lower comes first.
int kindRank(const QString &name)
{
    static const char *const kKinds[] = {"ttyUSB", "ttyACM", "rfcomm", "ttyS"};
    for (int i = 0; i < 4; ++i)
        if (name.startsWith(QLatin1String(kKinds[i])))
            return i;
    return 4;
}

struct SortKey
{
    int rank;
    QString stem;     // the file name without its trailing digits
    qint64 number;    // the trailing digits, -1 when there are none
    QString path;
};

SortKey sortKey(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    static const QRegularExpression trailing(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch m = trailing.match(name);
    if (m.hasMatch())
        return {kindRank(name), m.captured(1), m.captured(2).left(18).toLongLong(), path};
    return {kindRank(name), name, -1, path};
}

QString problemText(NetworkEndpoint::Problem problem)
{
    switch (problem) {
    case NetworkEndpoint::Problem::None: break;
    case NetworkEndpoint::Problem::Empty: return QStringLiteral("no address after tcp:");
    case NetworkEndpoint::Problem::NoPort: return QStringLiteral("no port number");
    case NetworkEndpoint::Problem::BadPort: return QStringLiteral("the port number is not from 1 to 65535");
    case NetworkEndpoint::Problem::BadHost: return QStringLiteral("no valid host name or IP address");
    case NetworkEndpoint::Problem::Path: return QStringLiteral("a path after the address");
    case NetworkEndpoint::Problem::OtherScheme: return QStringLiteral("only tcp: addresses are taken");
    }
    return QString();
}

void refuse(QList<Refusal> *refused, const QString &entry, const QString &reason,
            Refusal::Source source = Refusal::Source::Variable)
{
    if (refused)
        refused->append({entry, reason, source});
}

QString numberRange()
{
    return QStringLiteral("no COM number from 1 to %1").arg(kHighestNumber);
}

} // namespace

std::optional<QString> tablePath(const QString &text, QString *reason)
{
    const auto refused = [reason](const QString &why) -> std::optional<QString> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QString path = text.trimmed();
    if (path.isEmpty())
        return refused(QStringLiteral("no path"));
    if (isBle(path)) {
        const QString address = path.mid(kBleScheme.size()).trimmed();
        if (address.isEmpty())
            return refused(QStringLiteral("no address after ble:"));
        if (const std::optional<QString> valid = bleAddress(address))
            return blePath(*valid);
        return refused(QStringLiteral("no Bluetooth address (six pairs of hex digits, AA:BB:CC:11:22:33)"));
    }
    if (isNetwork(path)) {
        NetworkEndpoint::Problem problem = NetworkEndpoint::Problem::None;
        if (const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(path, &problem))
            return networkPath(*endpoint);
        return refused(problemText(problem));
    }
    // Another scheme's address is no device either.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (scheme.match(path).hasMatch())
        return refused(problemText(NetworkEndpoint::Problem::OtherScheme));
    if (std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return refused(QStringLiteral("a control character in the path"));
    return path;
}

Table parse(const QString &text, QList<Refusal> *refused)
{
    Table table;
    for (const QString &entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) {
            refuse(refused, entry.trimmed(), QStringLiteral("no \"=\" between the COM number and the path"));
            continue;
        }
        bool ok = false;
        const int number = entry.left(eq).trimmed().toInt(&ok);
        if (!ok || number < 1 || number > kHighestNumber) {
            refuse(refused, entry.trimmed(), numberRange());
            continue;
        }
        QString reason;
        const std::optional<QString> path = tablePath(entry.mid(eq + 1), &reason);
        if (!path)
            refuse(refused, entry.trimmed(), reason);
        else if (table.contains(number))
            // The first is the one the user wrote first and most likely tried: a later one that
            // took its place would drop a working adapter without a word.
            refuse(refused, entry.trimmed(), QStringLiteral("COM%1 is taken by an earlier entry").arg(number));
        else
            table.insert(number, *path);
    }
    return table;
}

QString networkPath(const NetworkEndpoint &endpoint)
{
    return kScheme + endpoint.text();
}

bool isNetwork(const QString &path)
{
    return path.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<NetworkEndpoint> endpointOf(const QString &path)
{
    // The endpoint's own reading takes "tcp:" and "tcp://" alike.
    if (!isNetwork(path))
        return std::nullopt;
    return NetworkEndpoint::parse(path);
}

namespace {

// The address of a stored Bluetooth LE entry, "ADDRESS NAME"; nothing when it is none.
std::optional<QString> storedBleAddress(const QString &stored)
{
    const QString entry = stored.trimmed();
    const qsizetype space = entry.indexOf(QLatin1Char(' '));
    return bleAddress(space < 0 ? entry : entry.left(space));
}

// The stored adapter lists as read at one generation of the settings.
struct StoredLists
{
    QStringList endpoints; // the valid network adapters, each once, as host:port
    QList<Refusal> malformedEndpoints;
    QList<BleAdapter> bleAdapters; // with a valid address, each address once
    QHash<QString, QString> bleNames; // address -> name, of those with a name
    QList<Refusal> malformedBle;
};

quint64 g_storedReadings = 0;

StoredLists readStoredLists()
{
    ++g_storedReadings;
    StoredLists lists;
    for (const QString &stored : Settings::getList(QLatin1String(kNetworkPortsKey))) {
        NetworkEndpoint::Problem problem = NetworkEndpoint::Problem::None;
        if (const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(stored, &problem))
            lists.endpoints << endpoint->text();
        else
            lists.malformedEndpoints.append({stored, problemText(problem), Refusal::Source::NetworkPorts});
    }
    lists.endpoints.removeDuplicates();
    QSet<QString> seen;
    for (const QString &stored : Settings::getList(QLatin1String(kBlePortsKey))) {
        const std::optional<QString> address = storedBleAddress(stored);
        if (!address) {
            lists.malformedBle.append({stored, QStringLiteral("no Bluetooth address (six pairs of hex digits, AA:BB:CC:11:22:33) before its name"),
                                       Refusal::Source::BlePorts});
            continue;
        }
        if (seen.contains(*address))
            continue;
        seen.insert(*address);
        const QString entry = stored.trimmed();
        const qsizetype space = entry.indexOf(QLatin1Char(' '));
        lists.bleAdapters.append({*address, space < 0 ? QString() : entry.mid(space + 1).trimmed()});
        if (!lists.bleAdapters.constLast().name.isEmpty())
            lists.bleNames.insert(*address, lists.bleAdapters.constLast().name);
    }
    return lists;
}

// A table that names hundreds of stored adapters asks for each one's name: the settings are read
// again only after they changed.
const StoredLists &storedLists()
{
    static std::optional<quint64> readAt;
    static StoredLists lists;
    if (readAt != Settings::generation()) {
        lists = readStoredLists();
        readAt = Settings::generation();
    }
    return lists;
}

} // namespace

quint64 storedListReadings()
{
    return g_storedReadings;
}

QString shownPath(const QString &path)
{
    if (isBle(path) && bleAddressOf(path))
        return QStringLiteral("BLE ") + adapterName(path);
    return isNetwork(path) ? path.mid(kScheme.size()) : path;
}

QString adapterName(const QString &path)
{
    if (const std::optional<QString> address = bleAddressOf(path)) {
        const QString name = storedLists().bleNames.value(*address);
        return name.isEmpty() ? *address : OutsideText::shown(name) + QLatin1Char(' ') + *address;
    }
    return shownPath(path);
}

QStringList networkPorts()
{
    return storedLists().endpoints;
}

void setNetworkPorts(const QStringList &endpoints)
{
    QStringList entries = endpoints;
    for (const Refusal &kept : storedLists().malformedEndpoints)
        entries << kept.entry;
    Settings::saveList(QLatin1String(kNetworkPortsKey), entries);
}

Table withNetworkPorts(Table table, const QStringList &endpoints, QList<Refusal> *refused)
{
    int number = table.isEmpty() ? 1 : table.lastKey() + 1;
    QSet<QString> taken(table.cbegin(), table.cend());
    for (const QString &text : endpoints) {
        const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(text);
        if (!endpoint)
            continue;
        const QString path = networkPath(*endpoint);
        if (taken.contains(path))
            continue;
        taken.insert(path);
        if (number > kHighestNumber) {
            refuse(refused, endpoint->text(), QStringLiteral("no COM number left: they end at %1").arg(kHighestNumber),
                   Refusal::Source::NetworkPorts);
            continue;
        }
        table.insert(number++, path);
    }
    return table;
}

std::optional<QString> bleAddress(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toUpper();
}

QString blePath(const QString &address)
{
    return kBleScheme + address;
}

bool isBle(const QString &path)
{
    return path.startsWith(kBleScheme, Qt::CaseInsensitive);
}

std::optional<QString> bleAddressOf(const QString &path)
{
    if (!isBle(path))
        return std::nullopt;
    return bleAddress(path.mid(kBleScheme.size()).trimmed());
}

QList<BleAdapter> blePorts()
{
    return storedLists().bleAdapters;
}

void setBlePorts(const QList<BleAdapter> &adapters)
{
    QStringList entries;
    for (const BleAdapter &adapter : adapters) {
        // A name runs to the end of its entry: line breaks would end it early.
        const QString name = adapter.name.simplified();
        entries << (name.isEmpty() ? adapter.address : adapter.address + QLatin1Char(' ') + name);
    }
    for (const Refusal &kept : storedLists().malformedBle)
        entries << kept.entry;
    Settings::saveList(QLatin1String(kBlePortsKey), entries);
}

Table withBlePorts(Table table, const QList<BleAdapter> &adapters, QList<Refusal> *refused)
{
    int number = table.isEmpty() ? 1 : table.lastKey() + 1;
    QSet<QString> taken(table.cbegin(), table.cend());
    for (const BleAdapter &adapter : adapters) {
        const std::optional<QString> address = bleAddress(adapter.address);
        if (!address)
            continue;
        const QString path = blePath(*address);
        if (taken.contains(path))
            continue;
        taken.insert(path);
        if (number > kHighestNumber) {
            refuse(refused, *address, QStringLiteral("no COM number left: they end at %1").arg(kHighestNumber),
                   Refusal::Source::BlePorts);
            continue;
        }
        table.insert(number++, path);
    }
    return table;
}

QStringList ordered(QStringList paths)
{
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        const SortKey ka = sortKey(a), kb = sortKey(b);
        if (ka.rank != kb.rank)
            return ka.rank < kb.rank;
        if (ka.stem != kb.stem)
            return ka.stem < kb.stem;
        if (ka.number != kb.number)
            return ka.number < kb.number;
        return ka.path < kb.path;
    });
    return paths;
}

Table numbered(const QStringList &paths)
{
    Table table;
    int number = 1;
    for (const QString &path : paths) {
        if (number > kHighestNumber)
            break;
        table.insert(number++, path);
    }
    return table;
}

QStringList presentDevices()
{
    // The port list skips built-in ports without hardware behind them; Bluetooth serial
    // links have no device entry of their own, so they are looked up by name.
    QStringList paths;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    const QDir dev(QStringLiteral("/dev"));
    for (const QString &name : dev.entryList({QStringLiteral("rfcomm*")}, QDir::System))
        paths << dev.filePath(name);
    paths.removeDuplicates();
    return paths;
}

namespace {
std::optional<Table> &held()
{
    static std::optional<Table> table;
    return table;
}
} // namespace

Snapshot::Snapshot()
{
    if (held())
        return;
    held() = current();
    m_owner = true;
}

Snapshot::~Snapshot()
{
    if (m_owner)
        held().reset();
}

Table current(QList<Refusal> *refused)
{
    if (held() && !refused)
        return *held();
    const Table serial = qEnvironmentVariableIsSet(kVariable) ? parse(qEnvironmentVariable(kVariable), refused)
                                                              : numbered(ordered(presentDevices()));
    const StoredLists &stored = storedLists();
    if (refused)
        *refused += stored.malformedEndpoints + stored.malformedBle;
    return withBlePorts(withNetworkPorts(serial, stored.endpoints, refused), stored.bleAdapters, refused);
}

QString devicePath(int number)
{
    return current().value(number);
}

bool isNetworkPort(int number)
{
    return isNetwork(devicePath(number));
}

QString describe(int number, const Table &table)
{
    const QString name = QStringLiteral("COM%1").arg(number);
    const auto it = table.constFind(number);
    return it == table.cend() ? name : name + QStringLiteral(" = ") + shownPath(*it);
}

QString describe(int number)
{
    return describe(number, current());
}

} // namespace ComPortTable
