/*
 * Gives COM numbers to device paths and describes them for display. current() takes the serial
 * part from the environment variable or, without it, from the devices present in a fixed order,
 * and then appends the stored adapters of each kind. The stored lists come from the settings
 * through a cache shared by the lookups of names and addresses. While a Snapshot lives, plain
 * calls of current() return its held table, so numbers stay the same across several calls. Entries
 * that cannot be used go into the caller's list of refusals, if it gave one.
 */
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

// Rank of a device kind in the numbering: lower comes first.
int kindRank(const QString &name)
{
    // The place in the array is the rank. The loop's bound and the rank for other names, both 4,
    // must follow its length.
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
    // The first group is lazy, so the second takes all trailing digits: "ttyUSB12" splits into
    // "ttyUSB" and 12, not "ttyUSB1" and 2.
    static const QRegularExpression trailing(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch m = trailing.match(name);
    // Cut to 18 digits, which always fit a qint64; a longer number would fail to convert and give
    // 0.
    if (m.hasMatch())
        return {kindRank(name), m.captured(1), m.captured(2).left(18).toLongLong(), path};
    return {kindRank(name), name, -1, path};
}

void refuse(QList<Refusal> *refused, const QString &entry, const QString &reason,
            const Transports::Kind *storedBy = nullptr)
{
    if (refused)
        refused->append({entry, reason, storedBy});
}

QString numberRange()
{
    return QStringLiteral("no COM number from 1 to %1").arg(kHighestNumber);
}

} // namespace

std::optional<QString> tablePath(const QString &text, QString *reason)
{
    QString why;
    const QString path = text.trimmed();
    std::optional<QString> taken;
    if (path.isEmpty()) {
        why = QStringLiteral("no path");
    } else {
        const Transports::Kind &kind = Transports::kindOf(path);
        // A kind with its own check decides for itself, one with addresses but no check is
        // refused, and whatever is left is checked as a device path.
        if (kind.tablePath)
            taken = kind.tablePath(path, &why);
        else if (kind.has.address)
            // Its paths would otherwise pass for a device's, unchecked.
            why = QStringLiteral("%1 addresses are not taken").arg(kind.prefix);
        else
            taken = Transports::devices().tablePath(path, &why);
    }
    // The caller's reason is written only on a refusal and stays untouched otherwise.
    if (!taken && reason)
        *reason = why;
    return taken;
}

Table parse(const QString &text, QList<Refusal> *refused)
{
    Table table;
    for (const QString &entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (entry.trimmed().isEmpty())
            continue;
        // Only the first "=" divides, so a path may contain more: "3=/dev/a=b" gives 3 and
        // "/dev/a=b".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) {
            refuse(refused, entry.trimmed(), QStringLiteral("no \"=\" between the COM number and the path"));
            continue;
        }
        bool ok = false;
        // Only the bare number is taken: "COM3=/dev/ttyS0" is refused like a number out of range.
        const int number = entry.left(eq).trimmed().toInt(&ok);
        if (!ok || number < 1 || number > kHighestNumber) {
            refuse(refused, entry.trimmed(), numberRange());
            continue;
        }
        QString reason;
        // The path is checked before the number is claimed, so a refused entry leaves its number
        // free for a later one.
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

namespace {

// One kind's stored list as read at one generation of the settings.
struct StoredList
{
    const Transports::Kind *kind = nullptr;
    QList<StoredAdapter> adapters;  // with a valid address, each address once
    QHash<QString, QString> names;  // address -> name, of those with a name
    QList<Refusal> malformed;
};

quint64 g_storedReadings = 0;

// Sorts one kind's entries into usable adapters and malformed ones. The malformed are kept with
// their text because current() reports them and setStoredAdapters() writes them back.
StoredList readStoredList(const Transports::Kind &kind)
{
    StoredList list{&kind, {}, {}, {}};
    QSet<QString> seen;
    for (const QString &entry : Settings::getList(kind.stored.key)) {
        QString reason;
        const std::optional<StoredAdapter> adapter = kind.stored.read(entry, &reason);
        if (!adapter) {
            list.malformed.append({entry, reason, &kind});
            continue;
        }
        // The first entry of an address wins without a refusal, even if it has no name and a later
        // one does.
        if (seen.contains(adapter->address))
            continue;
        seen.insert(adapter->address);
        list.adapters.append(*adapter);
        if (!adapter->name.isEmpty())
            list.names.insert(adapter->address, adapter->name);
    }
    return list;
}

// Every kind's stored list, in the order of the kinds. A table that names hundreds of stored
// adapters asks for each one's name: the settings are read again only after they changed.
const QList<StoredList> &storedLists()
{
    static std::optional<std::pair<quint64, quint64>> readAt;
    static QList<StoredList> lists;
    // Both values together are the key of the cache: a change in either reads all lists again. On
    // the first call readAt is empty and equals no key.
    const std::pair now{Settings::generation(), Transports::installations()};
    if (readAt != now) {
        ++g_storedReadings;
        // References handed out earlier point into this list, so callers must not keep them across
        // a change of the settings.
        lists.clear();
        for (const Transports::Kind *kind : Transports::kinds())
            if (!kind->stored.key.isEmpty())
                lists.append(readStoredList(*kind));
        readAt = now;
    }
    return lists;
}

const StoredList &storedList(const Transports::Kind &kind)
{
    // Stands in for a kind that stores nothing; static, so that the returned reference stays
    // valid.
    static const StoredList none;
    for (const StoredList &list : storedLists())
        if (list.kind == &kind)
            return list;
    return none;
}

} // namespace

quint64 storedListReadings()
{
    return g_storedReadings;
}

QString shownPath(const QString &path)
{
    const Transports::Kind &kind = Transports::kindOf(path);
    // A path without an address, such as a serial device's, is shown as it is.
    if (!kind.addressOf || !kind.addressOf(path))
        return path;
    const QString name = adapterName(path);
    return kind.listWord.isEmpty() ? name : kind.listWord + QLatin1Char(' ') + name;
}

QString adapterName(const QString &path)
{
    const Transports::Kind &kind = Transports::kindOf(path);
    const std::optional<QString> address = kind.addressOf ? kind.addressOf(path) : std::nullopt;
    if (!address)
        return path;
    const QString name = storedList(kind).names.value(*address);
    // The address follows the name, so two adapters of the same name can be told apart.
    return name.isEmpty() ? *address : OutsideText::shown(name) + QLatin1Char(' ') + *address;
}

QList<StoredAdapter> storedAdapters(const Transports::Kind &kind)
{
    return storedList(kind).adapters;
}

void setStoredAdapters(const Transports::Kind &kind, const QList<StoredAdapter> &adapters)
{
    QStringList entries;
    for (const StoredAdapter &adapter : adapters)
        entries << (kind.stored.write ? kind.stored.write(adapter) : adapter.address);
    // Entries that could not be read go back unchanged behind the valid ones; without this, saving
    // would delete them.
    for (const Refusal &kept : storedList(kind).malformed)
        entries << kept.entry;
    Settings::saveList(kind.stored.key, entries);
}

QStringList storedAddresses(const Transports::Kind &kind)
{
    QStringList addresses;
    for (const StoredAdapter &adapter : storedAdapters(kind))
        addresses << adapter.address;
    return addresses;
}

void setStoredAddresses(const Transports::Kind &kind, const QStringList &addresses)
{
    QList<StoredAdapter> adapters;
    // Names stored before are not carried over; a caller that wants to keep them uses
    // setStoredAdapters().
    for (const QString &address : addresses)
        adapters.append({address, QString()});
    setStoredAdapters(kind, adapters);
}

QString pathOf(const Transports::Kind &kind, const QString &address)
{
    return kind.prefix + address;
}

Table withStoredAdapters(Table table, const Transports::Kind &kind, const QList<StoredAdapter> &adapters,
                         QList<Refusal> *refused)
{
    // Goes on after the highest number and fills no gaps: a table with 1 and 5 continues at 6.
    int number = table.isEmpty() ? 1 : table.lastKey() + 1;
    QSet<QString> taken(table.cbegin(), table.cend());
    for (const StoredAdapter &adapter : adapters) {
        const std::optional<QString> path = tablePath(pathOf(kind, adapter.address));
        if (!path)
            continue;
        // An adapter already in the table, as when the environment variable names it, keeps that
        // number and gets no second one.
        if (taken.contains(*path))
            continue;
        taken.insert(*path);
        // Goes on instead of breaking off, so that each adapter left over gets its own refusal.
        // With the highest number already in use none fits, even if lower ones are free.
        if (number > kHighestNumber) {
            refuse(refused, *kind.addressOf(*path), QStringLiteral("no COM number left: they end at %1").arg(kHighestNumber),
                   &kind);
            continue;
        }
        table.insert(number++, *path);
    }
    return table;
}

QStringList ordered(QStringList paths)
{
    // Numbers compare as numbers, so ttyUSB2 comes before ttyUSB10. The full path decides last,
    // which makes the result independent of the order in which the devices were listed.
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
        // Paths beyond the last number are left out without a refusal.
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
    // Device files are listed only with the System filter.
    for (const QString &name : dev.entryList({QStringLiteral("rfcomm*")}, QDir::System))
        paths << dev.filePath(name);
    // A link may be in both lists and would otherwise take two numbers.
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
    // Only the outermost Snapshot fills the table and owns it. Nested ones share it, and so rely
    // on the owner outliving them.
    if (held())
        return;
    // held() is still empty here, so current() builds a new table instead of returning the held
    // one.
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
    // The held table carries no refusals, so a caller that asks for them gets a freshly built one.
    if (held() && !refused)
        return *held();
    // A variable that is set replaces the detection altogether: set but empty, it gives no serial
    // ports at all.
    const Table serial = qEnvironmentVariableIsSet(kVariable) ? parse(qEnvironmentVariable(kVariable), refused)
                                                              : numbered(ordered(presentDevices()));
    Table table = serial;
    const QList<StoredList> &stored = storedLists();
    for (const StoredList &list : stored)
        if (refused)
            *refused += list.malformed;
    // Each kind continues where the one before it ended: with serial ports at 1 and 2 and two
    // adapters of the first kind at 3 and 4, the second kind starts at 5.
    for (const StoredList &list : stored)
        table = withStoredAdapters(table, *list.kind, list.adapters, refused);
    return table;
}

QString devicePath(int number)
{
    // An unassigned number gives an empty path.
    return current().value(number);
}

QString describe(int number, const Table &table)
{
    const QString name = QStringLiteral("COM%1").arg(number);
    const auto it = table.constFind(number);
    return it == table.cend() ? name : name + QStringLiteral(" = ") + shownPath(*it);
}

QString describe(int number)
{
    // Builds the whole table for one number unless a Snapshot holds it; for many numbers, pass a
    // table to the other overload.
    return describe(number, current());
}

} // namespace ComPortTable
