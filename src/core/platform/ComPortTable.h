// COM numbers to device paths: the serial devices of this machine, or a table from the environment,
// and after them the adapters the user keeps of each kind of link that keeps some (network
// adapters, "tcp:" and host:port in place of a path; Bluetooth LE adapters, "ble:" and the device's
// address). What a path means, how it is shown and what is stored is its kind's (Transports).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/transport/Transports.h"

namespace ComPortTable {

using Table = QMap<int, QString>; // COM number -> device path, "tcp:" and host:port, or "ble:" and address

// When set, this variable replaces the serial devices found: "1=/dev/ttyUSB0,3=/tmp/pty,
// 5=tcp:192.168.0.10:35000, 6=ble:AA:BB:CC:11:22:33" (empty: no ports).
inline constexpr char kVariable[] = "KELVARO_COM_PORTS";

// The COM numbers a table gives: its entries and the adapters after them take 1 to 255.
inline constexpr int kHighestNumber = 255;

// What the table leaves out of what the variable or the settings gave it, and why.
struct Refusal
{
    QString entry;  // "4=tcp:192.168.0.11", or a stored adapter's entry or address
    QString reason; // "no port number"
    const Transports::Kind *storedBy = nullptr; // the kind whose stored list holds it; none: the variable
    bool operator==(const Refusal &) const = default;
};

// A path as the table keeps it, in the form its kind gives: a device path as given, a network
// adapter's address written "tcp:HOST:PORT" or "tcp://HOST:PORT", kept as "tcp:HOST:PORT", or a
// Bluetooth LE adapter's "ble:AA:BB:CC:11:22:33" in any case, kept in upper case. Nothing when
// the text is none of them; reason (when given) says why.
std::optional<QString> tablePath(const QString &text, QString *reason = nullptr);

// "1=/dev/a, 3=/dev/b" -> {1: /dev/a, 3: /dev/b}. An entry without a number from 1 to 255, an "="
// and a path the table takes is left out (into refused, when given); so is a later entry of a
// number the table has already.
Table parse(const QString &text, QList<Refusal> *refused = nullptr);

// What the port list shows of a path: a network path without its "tcp:"; a Bluetooth LE one as
// "BLE", the stored adapter's name when it has one, and the address.
QString shownPath(const QString &path);
// The adapter as a text names it: by its stored name, escaped and bounded as outside text, and
// address ("OBDII AA:BB:CC:11:22:33"), else as the port list shows its path.
QString adapterName(const QString &path);

// How often the stored adapter lists were read from the settings and checked: once after each
// change of the settings, however many adapters a listing names.
quint64 storedListReadings();

using Transports::StoredAdapter;
// A kind's stored adapters that pass its check, each address once (its first entry).
QList<StoredAdapter> storedAdapters(const Transports::Kind &kind);
// Stores them; a stored entry that does not pass the check stays stored after them, so that the
// user may mend it by hand.
void setStoredAdapters(const Transports::Kind &kind, const QList<StoredAdapter> &adapters);
// The same by their addresses, for a kind that keeps no names.
QStringList storedAddresses(const Transports::Kind &kind);
void setStoredAddresses(const Transports::Kind &kind, const QStringList &addresses);
// The table path of one of a kind's addresses ("ble:" and the address).
QString pathOf(const Transports::Kind &kind, const QString &address);
// A kind's adapters numbered on after the table's highest number; one already in it keeps its
// number. One beyond the highest number is left out (into refused, when given).
Table withStoredAdapters(Table table, const Transports::Kind &kind, const QList<StoredAdapter> &adapters,
                         QList<Refusal> *refused = nullptr);

// USB adapters, then ACM adapters, then Bluetooth rfcomm, then built-in ttyS, then any other;
// numbers compared as numbers within each kind (ttyUSB2 before ttyUSB10).
QStringList ordered(QStringList paths);

// COM1, COM2, ... in the given order, up to the highest number.
Table numbered(const QStringList &paths);

// Serial devices present on this machine, unordered.
QStringList presentDevices();

// The table in force: the environment's when the variable is set, else the present devices;
// then the stored adapters of each kind in the order of the kinds (network, Bluetooth LE). What the variable or the settings
// gave that the table leaves out goes into refused: a malformed entry as much as one beyond the
// highest number.
Table current(QList<Refusal> *refused = nullptr);

// While one lives, every look-up without refusals answers from the table read when it was made: a
// listing that opens its ports one by one reads the machine's devices once, not once a port.
class Snapshot
{
public:
    Snapshot();
    ~Snapshot();
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

private:
    bool m_owner = false;
};

// Device path of a COM number, empty when the number is not in the table.
QString devicePath(int number);

// "COM3 = /dev/ttyUSB0", "COM5 = 192.168.0.10:35000", "COM6 = BLE OBDII AA:BB:CC:11:22:33" for
// the port lists; just "COM3" when the number is not in the table.
QString describe(int number, const Table &table);
QString describe(int number);

} // namespace ComPortTable
