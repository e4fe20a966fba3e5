/*
 * Reads the texts of a window from a language's DBF table and copies them, in readable form, into
 * the shared Lang array. The loaders refresh Language from the settings, fetch rows through
 * queryLanguageRows and store them with storeRows or storeSlice, both of which move the shared
 * LangIndex. An empty optional means the table could not be read and is what sets off the English
 * fallback; an empty list is a success with nothing to store. While a LanguageTableReading lives,
 * the rows come from tables held in memory.
 */
#include "common/TextLoader.h"

#include "common/General.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QHash>

bool isPlainTableName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

DbfTable::TextCodePage languageTableCodePage(const QString &language)
{
    DbfTable table;
    if (isPlainTableName(language) && table.open(ProgramFolder::delivered(language + QStringLiteral(".dbf"))))
        return table.codePage();
    return DbfTable::TextCodePage::Iso8859_1;
}

const SingleByteCodePage &languageCodePage(const QString &language)
{
    return languageTableCodePage(language) == DbfTable::TextCodePage::Windows1250 ? CodePage::windows1250()
                                                                                   : CodePage::windows1252();
}

namespace {

bool openLanguageTable(const QString &language, DbfTable &table)
{
    if (!isPlainTableName(language))
        return false;
    const QString path = ProgramFolder::delivered(language + QStringLiteral(".dbf"));
    // A table without a STRING field counts as unreadable, so callers can fall back to English
    // instead of storing empty texts.
    return QFileInfo::exists(path) && table.open(path) && table.fieldIndex(QStringLiteral("STRING")) >= 0;
}

// A whole table's texts by window key, in record order; nothing when it cannot be read.
using TextsByWindow = std::optional<QHash<QString, QStringList>>;

TextsByWindow readWholeTable(const QString &language)
{
    DbfTable table;
    if (!openLanguageTable(language, table) || table.fieldIndex(QStringLiteral("WINDOW")) < 0)
        return std::nullopt;
    const auto rows = table.rows();
    if (!rows)
        return std::nullopt;
    QHash<QString, QStringList> texts;
    for (const DbfRow &row : *rows)
        texts[row.value(QStringLiteral("WINDOW"))] << row.value(QStringLiteral("STRING"));
    return texts;
}

// The outer optional tells whether tables are held at all; an empty inner one marks a table that
// was tried and could not be read.
std::optional<QHash<QString, TextsByWindow>> &heldTables()
{
    static std::optional<QHash<QString, TextsByWindow>> tables;
    return tables;
}

} // namespace

LanguageTableReading::LanguageTableReading()
{
    // A nested reading finds the tables held and does not become owner, so its end leaves them to
    // the outer one.
    if (heldTables())
        return;
    heldTables().emplace();
    m_owner = true;
}

LanguageTableReading::~LanguageTableReading()
{
    if (m_owner)
        heldTables().reset();
}

std::optional<QStringList> queryLanguageRows(const QString &language, const QString &windowKey)
{
    if (heldTables()) {
        auto it = heldTables()->find(language);
        // A failed read is kept too, so an unreadable table is tried once and not for every
        // window.
        if (it == heldTables()->end())
            it = heldTables()->insert(language, readWholeTable(language));
        if (!*it)
            return std::nullopt;
        // An unknown window key gives an empty list, not a failure, so no fallback follows.
        return (*it)->value(windowKey);
    }
    DbfTable table;
    if (!openLanguageTable(language, table))
        return std::nullopt;
    const auto rows = table.selectWhere(QStringLiteral("WINDOW"), windowKey);
    if (!rows)
        return std::nullopt;
    QStringList texts;
    for (const DbfRow &row : *rows)
        texts << row.value(QStringLiteral("STRING"));
    return texts;
}

void ReadChosenLanguage()
{
    Language = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
}

namespace {

// The rows of windowKey in language's table into Lang from first on, jumping from continueFrom
// to continueAt.
bool storeRows(const QString &language, const QString &windowKey, int first, int continueFrom = -1, int continueAt = -1)
{
    const std::optional<QStringList> rows = queryLanguageRows(language, windowKey);
    LangIndex = first;
    if (!rows)
        return false;
    for (const QString &stored : *rows) {
        // A row outside Lang is dropped but still counted, so the rows after it keep their
        // positions.
        if (LangIndex >= 0 && LangIndex < int(Lang.size()))
            Lang[LangIndex] = readableText(stored);
        ++LangIndex;
        // Tested after the step: with 0, 30 and 663 the first 30 rows fill 0 to 29 and the next
        // goes to 663. The default -1 is never met from a first of 0 or more.
        if (LangIndex == continueFrom)
            LangIndex = continueAt;
    }
    return true;
}

} // namespace

bool LoadWindowTexts(const QString &windowKey, int first, int continueFrom, int continueAt)
{
    Language = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    return storeRows(Language, windowKey, first, continueFrom, continueAt);
}

bool LoadWindowTextsWithFallback(const QString &windowKey, int first)
{
    if (LoadWindowTexts(windowKey, first))
        return true;
    // The user's choice stays stored: the table may come back, and the start's check names a
    // damaged one.
    Language = QStringLiteral("English");
    return storeRows(Language, windowKey, first);
}

bool UseEnglishForThisRun()
{
    const QString chosen = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    // Only the file's presence counts here; a table that is there but damaged leaves the choice as
    // it is.
    if (chosen == QLatin1String("English")
        || (isPlainTableName(chosen) && QFileInfo(ProgramFolder::delivered(chosen + QStringLiteral(".dbf"))).isFile()))
        return false;
    // The loaders read Language afresh from the settings, so setting the variable alone would last
    // only until the next load.
    Settings::setSessionValue(QStringLiteral("Language"), QStringLiteral("English"));
    Language = QStringLiteral("English");
    return true;
}

QString readableText(const QString &stored)
{
    return LangTextsScrambled ? UnscrambleText(stored) : stored;
}

std::optional<QStringList> queryLanguageRowsOrEnglish(const QString &windowKey)
{
    Language = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    std::optional<QStringList> rows = queryLanguageRows(Language, windowKey);
    // Language keeps the chosen name even when the rows are English.
    if (!rows && Language != QLatin1String("English"))
        rows = queryLanguageRows(QStringLiteral("English"), windowKey);
    return rows;
}

namespace {

// Rows into Lang from first on, those beyond last dropped.
bool storeSlice(const std::optional<QStringList> &rows, int first, int last)
{
    LangIndex = first;
    if (!rows)
        return false;
    for (const QString &stored : *rows) {
        // Rows fill the slice in order, so the first one past its end stops the copying and leaves
        // the next window's positions untouched.
        if (LangIndex > last || LangIndex >= int(Lang.size()))
            break;
        Lang[LangIndex++] = readableText(stored);
    }
    return true;
}

} // namespace

bool LoadWindowSlice(const QString &windowKey, int first, int last)
{
    return storeSlice(queryLanguageRowsOrEnglish(windowKey), first, last);
}

bool LoadWindowSliceSwitchingToEnglish(const QString &windowKey, int first, int last)
{
    Language = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    std::optional<QStringList> rows = queryLanguageRows(Language, windowKey);
    if (!rows && Language != QLatin1String("English")) {
        Language = QStringLiteral("English");
        // For the rest of this run only: the table may come back, and the choice is the user's.
        Settings::setSessionValue(QStringLiteral("Language"), Language);
        rows = queryLanguageRows(Language, windowKey);
    }
    return storeSlice(rows, first, last);
}
