// The utilities window's language list: the entries of the "Language" rows and which list
// positions name a language table.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace LanguageList {

// The shown entries: the rows in order up to the first "Reserved" row, which ends the list.
QStringList entries(const QStringList &rows);

// The language table of list position (0 = first entry) in a list of count entries; nothing for a
// language without a table, for no choice (-1) and for a position beyond the list.
std::optional<QString> tableAt(int position, int count);

// The entry that names the table in the shown list; the table's own name when no entry does.
QString entryOf(const QString &table, const QStringList &shown);

} // namespace LanguageList
