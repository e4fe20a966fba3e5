// The keys the code texts are looked up with: the lists of the trouble-code window's language,
// manufacturer and fuel selectors.
#pragma once

#include <QString>
#include <QStringList>

namespace DTCTextSelectors {

inline const QString kGeneric = QStringLiteral("GENERIC");
inline const QString kUnknownFuel = QStringLiteral("UNKNOWN");

// "ENGLISH", "GERMAN", "FRENCH".
const QStringList &languages();
// The 28 manufacturers, "GENERIC" first, in the order the list shows them.
const QStringList &manufacturers();
// "UNKNOWN", "GASOLINE", "DIESEL".
const QStringList &fuels();

// The language key for the program's language: "German" -> "GERMAN", "French" -> "FRENCH",
// anything else "ENGLISH".
QString languageKey(const QString &language);

} // namespace DTCTextSelectors
