// The support table Support.dbf: one record per vehicle the user identified, with what the
// connection learned about it. Made empty when it is missing.
#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace SupportTable {

// Support.dbf of the program folder.
QString path();

// The twelve columns in the order a record is written.
const QList<DbfField> &fields();

// Opens Support.dbf of the program folder for writing, creating it empty when it is missing, in
// the code page of the chosen language's table.
bool open(DbfTable &table);

// The live records' values in table order; empty when the table cannot be read.
QList<QStringList> records();
int count();

// Adds one record of twelve values in column order, each in a form the table's code page holds
// and cut to its column's width.
bool add(const QStringList &values);
// Deletes the records shown in grid rows first to last (record n is row n) and removes them from
// the file; rows outside the records are left out. The number deleted.
int deleteRows(int first, int last);
int deleteAll();

} // namespace SupportTable

// The supported PIDs 01 to 50 as 20 hexadecimal digits, PID 01 the highest bit of the first byte.
QString supportedPidText(const std::array<bool, 257> &supported);

// What the interface link stored about the connection, for the vehicle information window.
struct ConnectionSnapshot
{
    QString interface; // e.g. "ELM327v1.5-MULTI", "ELM320v2.0", "OE90C2800v12"
    QString protocol;  // the protocol name, or "PWM" / "VPW" / "ISO" of an ELM32x
};

// From the interface type, the chip's identification line, the mOByDic mode and version and
// the protocol panel's text; nothing for an interface type outside 0 to 2.
std::optional<ConnectionSnapshot> connectionSnapshot(int selIf, const QString &chipId, const QString &mobyMode,
                                                     const QString &mobyVersion, const QString &protocolPanel);
