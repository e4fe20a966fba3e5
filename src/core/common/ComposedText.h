// Captions made of several table texts. Word order differs between languages, so a caption that
// puts one text into another is itself a table text with places "%1", "%2" for the others; a
// language whose grammar changes the inserted word writes the whole caption without places.
#pragma once

#include <QString>
#include <QStringList>

namespace ComposedText {

// The format with parts[i] in place "%(i+1)"; a format without places stands alone. Only the
// format's own places are filled: a part that holds "%2" is taken as it is.
QString fill(const QString &format, const QStringList &parts);

// A caption named after its qualifier ("Current DTCs :" and "ECM" give "Current DTCs - ECM :"):
// the qualifier goes before a final colon, so no colon stands in the middle.
QString qualified(const QString &caption, const QString &qualifier);

// A label and its value joined by " : ", or by one blank when the label ends in its own colon.
QString labelled(const QString &label, const QString &value);

} // namespace ComposedText
