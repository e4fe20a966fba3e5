// Whether a data table is the one delivered with the program, by the checksums the window
// program's start compares: kelvaro-cli reads no table that start would refuse.
#pragma once

#include <QString>

namespace DeliveredTables {

// NotRegular: something is there that is no regular file (a FIFO, a link to a device), not read.
enum class State { Delivered, Missing, NotRegular, Changed, NotDelivered };

// The code table Codes.dbf where the program reads it.
State codeTable();
// The table of a language name (a plain table name), compared exactly: one without a delivered
// value is NotDelivered when its table is there.
State languageTable(const QString &language);

// The delivered language names, as a list for a message ("English, German, ... or Rumanian").
QString deliveredLanguages();

} // namespace DeliveredTables
