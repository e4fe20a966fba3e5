// The code-text finder's list: entries built from the code table's records, filtered by code
// letter and ordered by code, and the keys taken back out of a chosen entry.
#pragma once

#include "platform/DbfTable.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace CodeFinder {

// The letter that lists every record.
inline constexpr QChar kAllCodes = u'A';

// The filter letter of a filter entry: its second character ("A", "B", "C", "P" or "U").
QChar filterLetter(const QString &filterEntry);

// The filter entry of a letter: the letter in double quotation marks, a blank and its text.
QString filterEntry(QChar letter, const QString &text);

// One list entry: code "-" manufacturer " " CodeEntryFuelWord "=" fuel " " CodeEntryLanguageWord "=" language.
QString entryText(const QString &dtc, const QString &manufacturer, const QString &fuel,
                  const QString &language);

struct EntryKeys
{
    QString dtc, manufacturer, fuel, language;
    bool operator==(const EntryKeys &) const = default;
};

// Takes an entry apart: the code is characters 1 to 5, the manufacturer runs from character 7
// to the first blank, fuel and language follow the next "=" signs up to a blank or the end.
EntryKeys parseEntry(const QString &entry);

// The entries of the records whose code begins with the letter (every record for kAllCodes),
// ordered by code; records of the same code keep their table order.
QStringList entries(const QList<DbfRow> &rows, QChar letter);

// The same from the program folder's Codes.dbf; empty when the table cannot be read.
QStringList entriesFromTable(QChar letter);

} // namespace CodeFinder
