// The toolkit's own texts (the buttons of message boxes, the file dialog's words) in the language
// of the program's texts, from the toolkit's installed translations.
#pragma once

class QString;

namespace ToolkitTexts {

// Uses the toolkit's translation for a language table ("German", "French" ...); English, a
// language without an installed translation and an unknown name leave the toolkit's English.
void useLanguage(const QString &languageTable);

} // namespace ToolkitTexts
