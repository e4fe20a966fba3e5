// Fills a window's slice of the text table from the language table of the chosen language.
#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>
#include <optional>

class SingleByteCodePage;

// The code page language's table keeps its texts in; ISO-8859-1 when it cannot be read.
DbfTable::TextCodePage languageTableCodePage(const QString &language);

// The code page for files written in language: Windows-1250 when its table keeps its texts in that
// code page, else the program's own Windows-1252.
const SingleByteCodePage &languageCodePage(const QString &language);

// Whether name can name a language table: a plain name, no folders, no "..".
bool isPlainTableName(const QString &name);

// The STRING texts of the rows of window key in the language table, in record order, as stored;
// nothing when the table cannot be read.
std::optional<QStringList> queryLanguageRows(const QString &language, const QString &windowKey);

// While one is alive, queryLanguageRows() reads each language table once and answers from what it
// read: for a start-up that loads many windows' texts at once.
class LanguageTableReading
{
public:
    LanguageTableReading();
    ~LanguageTableReading();
    LanguageTableReading(const LanguageTableReading &) = delete;
    LanguageTableReading &operator=(const LanguageTableReading &) = delete;

private:
    bool m_owner = false;
};

// Language becomes the language the settings name, "English" where they name none.
void ReadChosenLanguage();

// Refreshes Language from the settings, then copies the rows of windowKey into Lang from first on.
// With continueFrom/continueAt (the control panel's 30 and 663) the positions jump there.
// Returns false when the query failed (nothing written).
bool LoadWindowTexts(const QString &windowKey, int first, int continueFrom = -1, int continueAt = -1);

// The same, falling back to English for this call when the chosen table fails; the stored
// choice stays.
bool LoadWindowTextsWithFallback(const QString &windowKey, int first);

// When the chosen language has no table at all (none delivered, or a name that names no table),
// every text of this run is English, and true is returned; the stored choice stays, so a table
// put back is read at the next start, and a choice made in this run replaces it.
bool UseEnglishForThisRun();

// The rows of windowKey of the chosen language (Language is refreshed from the settings); when
// that table cannot be read, once those of the English table. As stored: readableText() of each.
std::optional<QStringList> queryLanguageRowsOrEnglish(const QString &windowKey);

// A language table's row as the user reads it: unscrambled where the tables are stored so.
QString readableText(const QString &stored);

// A window's slice first..last: the rows of windowKey of the chosen language, those beyond last
// dropped; when the chosen table cannot be read, once the English table (nothing stored).
// Returns false when neither could be read (nothing written).
bool LoadWindowSlice(const QString &windowKey, int first, int last);

// The same, except that a chosen table which cannot be read makes "English" the language of the
// rest of the run (the text report's rule), the stored choice kept; English is tried once, never
// again.
bool LoadWindowSliceSwitchingToEnglish(const QString &windowKey, int first, int last);
