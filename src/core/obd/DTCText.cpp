#include "obd/DTCText.h"

#include "common/General.h"
#include "obd/DTCTextSelectors.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/ProgramFolder.h"

#include <QHash>
#include <optional>

namespace {

// Stored (still scrambled) comment by code, language, manufacturer and fuel type; the first
// record of a key in table order wins. Czech and Romanian comments are held in Windows-1250 in
// the ISO-8859-1 table, so their bytes, which reading gave as ISO-8859-1 characters one for
// one, are read again in that code page; the scrambling turns only ASCII, which both share.
std::optional<QHash<QString, QString>> codeIndex;
bool codeTableRead = false; // whether codeIndex holds Codes.dbf, not the nothing of a table that failed

QString indexKey(const QString &dtc, const QString &language, const QString &manufacturer,
                 const QString &fuel)
{
    const QChar sep(0x1f);
    return dtc + sep + language + sep + manufacturer + sep + fuel;
}

const QHash<QString, QString> &codeTexts()
{
    if (codeIndex)
        return *codeIndex;
    codeIndex.emplace();
    codeTableRead = false;
    DbfTable table;
    if (!table.open(ProgramFolder::delivered(QStringLiteral("Codes.dbf"))))
        return *codeIndex; // the start-up check covers a missing table
    const int dtc = table.fieldIndex(QStringLiteral("DTC"));
    const int language = table.fieldIndex(QStringLiteral("LANGUAGE"));
    const int manufacturer = table.fieldIndex(QStringLiteral("MANUFAC"));
    const int fuel = table.fieldIndex(QStringLiteral("FUEL"));
    const int comment = table.fieldIndex(QStringLiteral("COMMENT"));
    const auto rows = table.rows();
    if (!rows || dtc < 0 || language < 0 || manufacturer < 0 || fuel < 0 || comment < 0)
        return *codeIndex;
    codeTableRead = true;
    const bool latinTable = table.codePage() == DbfTable::TextCodePage::Iso8859_1;
    codeIndex->reserve(rows->size());
    for (const DbfRow &row : *rows) {
        const QString key = indexKey(row.values[dtc], row.values[language],
                                     row.values[manufacturer], row.values[fuel]);
        if (codeIndex->contains(key))
            continue;
        const QString &stored = row.values[comment];
        codeIndex->insert(key, latinTable && DTCTextSelectors::textsInWindows1250(row.values[language])
                                   ? CodePage::windows1250().decode(stored.toLatin1())
                                   : stored);
    }
    return *codeIndex;
}

} // namespace

QString GetDTCText(QString dtc, const QString &manufacturer, const QString &language,
                   const QString &fuel)
{
    // Most records are generic for any fuel: the maker's own record wins where there is one,
    // for the fuel asked or for any fuel, then the generic one of the same language.
    using namespace DTCTextSelectors;
    const std::pair<const QString &, const QString &> tries[] = {
        {manufacturer, fuel}, {manufacturer, kUnknownFuel}, {kGeneric, fuel}, {kGeneric, kUnknownFuel}};
    const QHash<QString, QString> &texts = codeTexts();
    for (const auto &[maker, fuelType] : tries) {
        const auto found = texts.constFind(indexKey(dtc, language, maker, fuelType));
        if (found == texts.constEnd())
            continue;
        if (found->isEmpty())
            return Lang[Text::NoCodeDescriptionMessage];
        return DTCTextsScrambled ? UnscrambleText(*found) : *found;
    }
    return Lang[Text::NoCodeDescriptionMessage];
}

bool DTCTableReadable()
{
    codeTexts();
    return codeTableRead;
}

void ResetDTCTexts()
{
    codeIndex.reset();
}
