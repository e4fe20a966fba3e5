// The keys the code texts are looked up with: the lists of the trouble-code window's language,
// manufacturer and fuel selectors.
#pragma once

#include <QString>
#include <QStringList>

namespace DTCTextSelectors {

inline const QString kGeneric = QStringLiteral("GENERIC");
inline const QString kUnknownFuel = QStringLiteral("UNKNOWN");

// "ENGLISH", "GERMAN", "FRENCH", "ITALIANO", "CZECH", "RUMANIAN".
const QStringList &languages();
// The 28 manufacturers, "GENERIC" first, in the order the list shows them.
const QStringList &manufacturers();
// "UNKNOWN", "GASOLINE", "DIESEL".
const QStringList &fuels();

// The language key for the program's language, its name in capitals: "German" -> "GERMAN",
// "Italiano" -> "ITALIANO" and so on for the six languages with code texts; anything else
// "ENGLISH".
QString languageKey(const QString &language);

// Whether the code table keeps the texts of that language key in Windows-1250 within its
// ISO-8859-1 file (Czech and Romanian, whose letters ISO-8859-1 lacks).
bool textsInWindows1250(const QString &languageKey);

} // namespace DTCTextSelectors
