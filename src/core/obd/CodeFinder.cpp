/*
 * Builds the finder's list from code table records and takes a chosen entry apart again.
 * parseEntry() depends on the positions, blanks and "=" signs that entryText() writes, so the two
 * must change together. The table rows are filtered by letter first and sorted afterwards.
 */
#include "obd/CodeFinder.h"

#include "common/General.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <utility>

namespace CodeFinder {

QChar filterLetter(const QString &filterEntry)
{
    // An entry too short to hold a letter gives a null character rather than an access past the
    // end.
    return filterEntry.size() >= 2 ? filterEntry.at(1) : QChar();
}

QString filterEntry(QChar letter, const QString &text)
{
    return QStringLiteral("\"") + letter + QStringLiteral("\" ") + text;
}

QString entryText(const QString &dtc, const QString &manufacturer, const QString &fuel,
                  const QString &language)
{
    return dtc + QStringLiteral("-") + manufacturer + QStringLiteral(" ") + Lang[Text::CodeEntryFuelWord]
           + QStringLiteral("=") + fuel + QStringLiteral(" ") + Lang[Text::CodeEntryLanguageWord] + QStringLiteral("=")
           + language;
}

namespace {

// The characters from pos up to the next blank or the end; pos is moved to that blank.
QString upToBlank(const QString &text, qsizetype &pos)
{
    // An entry shorter than the start position yields an empty word, since the start is held at
    // the text's end.
    const qsizetype start = std::min(pos, text.size());
    qsizetype end = text.indexOf(u' ', start);
    if (end < 0)
        end = text.size();
    pos = end;
    return text.mid(start, end - start);
}

// The word after the next "=" from pos on; empty when there is no further "=".
QString afterEquals(const QString &text, qsizetype &pos)
{
    // Only the "=" is searched for, not the word before it, so parsing works whatever words Lang
    // supplies.
    const qsizetype eq = text.indexOf(u'=', pos);
    if (eq < 0) {
        pos = text.size();
        return QString();
    }
    pos = eq + 1;
    return upToBlank(text, pos);
}

} // namespace

EntryKeys parseEntry(const QString &entry)
{
    EntryKeys keys;
    keys.dtc = entry.left(5);
    // Position 6 skips the five code characters and the dash. In "P0123-ABC F=D L=E" the
    // manufacturer "ABC" ends at the blank at 9, the "=" at 11 gives fuel "D", and the one at 15
    // gives language "E". Each call moves pos on, so the order of the three calls matters.
    qsizetype pos = 6;
    keys.manufacturer = upToBlank(entry, pos);
    keys.fuel = afterEquals(entry, pos);
    keys.language = afterEquals(entry, pos);
    return keys;
}

QStringList entries(const QList<DbfRow> &rows, QChar letter)
{
    QList<std::pair<QString, QString>> chosen; // code, entry
    chosen.reserve(rows.size());
    for (const DbfRow &row : rows) {
        const QString dtc = row.value(QStringLiteral("DTC"));
        if (letter == kAllCodes || dtc.startsWith(letter))
            chosen.append({dtc, entryText(dtc, row.value(QStringLiteral("MANUFAC")),
                                          row.value(QStringLiteral("FUEL")),
                                          row.value(QStringLiteral("LANGUAGE")))});
    }
    // Compares the codes alone; comparing whole pairs would order records of one code by their
    // entry text and lose the table order that the stable sort keeps.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    out.reserve(chosen.size());
    for (const auto &c : chosen)
        out.append(c.second);
    return out;
}

QStringList entriesFromTable(QChar letter)
{
    DbfTable table;
    if (!table.open(ProgramFolder::delivered(QStringLiteral("Codes.dbf"))))
        return {};
    const auto rows = table.rows();
    // rows() may come back without a result even after a successful open; that gives an empty list
    // too.
    return rows ? entries(*rows, letter) : QStringList();
}

} // namespace CodeFinder
