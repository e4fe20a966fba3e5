// COM numbers to device paths: the serial devices of this machine, or a table from the environment.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace ComPortTable {

using Table = QMap<int, QString>; // COM number -> device path

// When set, this variable replaces the whole table: "1=/dev/ttyUSB0,3=/tmp/pty" (empty: no ports).
inline constexpr char kVariable[] = "KELVARO_COM_PORTS";

// "1=/dev/a, 3=/dev/b" -> {1: /dev/a, 3: /dev/b}. Entries without a number from 1 up, an "=" and
// a path are skipped; a number given twice keeps its last path.
Table parse(const QString &text);

// USB adapters, then ACM adapters, then Bluetooth rfcomm, then built-in ttyS, then any other;
// numbers compared as numbers within each kind (ttyUSB2 before ttyUSB10).
QStringList ordered(QStringList paths);

// COM1, COM2, ... in the given order.
Table numbered(const QStringList &paths);

// Serial devices present on this machine, unordered.
QStringList presentDevices();

// The table in force: the environment's when the variable is set, else the present devices.
Table current();

// Device path of a COM number, empty when the number is not in the table.
QString devicePath(int number);

// "COM3 = /dev/ttyUSB0" for the port lists; just "COM3" when the number is not in the table.
QString describe(int number, const Table &table);
QString describe(int number);

} // namespace ComPortTable
