// The program's single-byte code page, Windows-1252: report files and the character table.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace CodePage {

// The character that byte stands for (the five unassigned bytes give the C1 controls).
QChar character(quint8 byte);

// The bytes of text; a character the code page cannot hold becomes what substitute makes of its
// code point.
QByteArray encode(const QString &text, const std::function<QByteArray(char32_t)> &substitute);

QString decode(const QByteArray &bytes);

} // namespace CodePage
