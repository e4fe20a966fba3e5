// The toolkit's own texts (the buttons of message boxes, the file dialog's words) in the language
// of the program's texts, from the toolkit's installed translations; the buttons the program shows
// read the language table's words, also where the toolkit has no translation.
#pragma once

#include <QMessageBox>

class QFileDialog;
class QString;

namespace ToolkitTexts {

// Uses the toolkit's translation for a language table ("German", "French" ...); English, a
// language without an installed translation and an unknown name leave the toolkit's English.
// Reads the table's words for the standard buttons.
void useLanguage(const QString &languageTable);

// The table's word for the button (OK, Cancel, Yes, No); the toolkit's own where the table has none.
QString buttonText(QMessageBox::StandardButton button);
// The box's standard buttons and the file dialog's Cancel and Save with the table's words.
void nameButtons(QMessageBox &box);
void nameButtons(QFileDialog &dialog);

} // namespace ToolkitTexts
