/*
 * Puts the toolkit's standard texts into the program's language in two ways: a Qt translator for
 * the toolkit's own strings, and button words read from the program's language tables.
 * useLanguage() renews both, and buttonText() and nameButtons() use the words it read last, so
 * boxes named before its first call keep the toolkit's texts.
 */
#include "platform/ToolkitTexts.h"

#include "common/TextLoader.h"
#include "platform/TextNames.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QString>
#include <QTranslator>
#include <array>
#include <map>
#include <memory>
#include <utility>

namespace ToolkitTexts {

namespace {

// The language tables and the languages of the toolkit's translations.
constexpr std::array<std::pair<const char *, const char *>, 5> kLocales = {
    {{"German", "de"}, {"Italiano", "it"}, {"French", "fr"}, {"Czech", "cs"}, {"Rumanian", "ro"}}};

// Owns the translator in use, since installTranslator() takes no ownership; null while none is
// installed.
std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The buttons' words in the language tables: window key, the key's first position, the word's
// position (the text entry's OK, the report header's Cancel, the hint dialog's Yes and No, the
// events list's Save). Read from the table itself: the windows that load those slices need not
// have been opened.
struct TableWord
{
    const char *windowKey;
    int first, position;
};
const std::map<int, TableWord> kWords = {{QMessageBox::Ok, {"MANU", 315, Text::OkCaption}},
                                         {QMessageBox::Cancel, {"PRINT", 383, Text::CancelCaption}},
                                         {QMessageBox::Yes, {"GENERAL", 752, Text::YesWord}},
                                         {QMessageBox::No, {"GENERAL", 752, Text::NoWord}},
                                         {QMessageBox::Save, {"Main", 30, Text::SaveCaption}}};

std::map<int, QString> &words()
{
    static std::map<int, QString> w;
    return w;
}

void readWords(const QString &languageTable)
{
    // Cleared first, so that no word of the previous language remains where the new table has
    // none.
    words().clear();
    for (const auto &[button, word] : kWords) {
        const std::optional<QStringList> rows = queryLanguageRows(languageTable, QLatin1String(word.windowKey));
        // Positions count through the whole table, rows from the slice's first: in a slice
        // starting at 383, position 385 would be row 2.
        const int at = word.position - word.first;
        if (rows && at < rows->size()) {
            const QString text = readableText(rows->at(at)).trimmed();
            // An empty text or a lone dash counts as no word.
            if (!text.isEmpty() && text != QLatin1String("-"))
                words()[button] = text;
        }
    }
}

} // namespace

QString buttonText(QMessageBox::StandardButton button)
{
    const auto it = words().find(button);
    return it != words().end() ? it->second : QString();
}

void nameButtons(QMessageBox &box)
{
    // A button that is not a standard one yields NoButton, which has no word, so its text stays.
    for (QAbstractButton *b : box.buttons())
        if (const QString text = buttonText(box.standardButton(b)); !text.isEmpty())
            b->setText(text);
}

void nameButtons(QFileDialog &dialog)
{
    if (const QString cancel = buttonText(QMessageBox::Cancel); !cancel.isEmpty())
        dialog.setLabelText(QFileDialog::Reject, cancel);
    // In a dialog that does not save, the accept button keeps the toolkit's word.
    if (const QString save = buttonText(QMessageBox::Save); !save.isEmpty() && dialog.acceptMode() == QFileDialog::AcceptSave)
        dialog.setLabelText(QFileDialog::Accept, save);
}

void useLanguage(const QString &languageTable)
{
    readWords(languageTable);
    // The reference is to the holder itself, so reset() leaves installed() null should no new
    // translation load.
    if (std::unique_ptr<QTranslator> &previous = installed()) {
        QCoreApplication::removeTranslator(previous.get());
        previous.reset();
    }
    for (const auto &[table, locale] : kLocales) {
        if (languageTable != QLatin1String(table))
            continue;
        auto translator = std::make_unique<QTranslator>();
        // For "German" this loads qtbase_de from the toolkit's translations folder.
        if (translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // Moving the unique_ptr afterwards does not move the translator, so the pointer given
            // to Qt stays valid.
            QCoreApplication::installTranslator(translator.get());
            installed() = std::move(translator);
        }
        return;
    }
}

} // namespace ToolkitTexts
