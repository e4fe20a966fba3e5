// Single-byte code pages: Windows-1252, the program's own (report files and the character
// table), and Windows-1250, in which tables of Central European languages keep their texts.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <functional>

class SingleByteCodePage
{
public:
    // A code page the toolkit's converter knows by that name; without the converter it is read
    // as ISO 8859-1.
    explicit SingleByteCodePage(const char *name);

    // The character that byte stands for (an unassigned byte gives the C1 control of its number).
    QChar character(quint8 byte) const { return m_characters[byte]; }

    // The bytes of text; a character the code page cannot hold becomes what substitute makes of
    // its code point.
    QByteArray encode(const QString &text, const std::function<QByteArray(char32_t)> &substitute) const;
    // The same with "?" for such a character.
    QByteArray encode(const QString &text) const;

    QString decode(const QByteArray &bytes) const;

private:
    std::array<QChar, 256> m_characters;
    QHash<char16_t, quint8> m_bytes;
};

namespace CodePage {

const SingleByteCodePage &windows1252();
const SingleByteCodePage &windows1250();

// The program's own code page, Windows-1252.
QChar character(quint8 byte);
QByteArray encode(const QString &text, const std::function<QByteArray(char32_t)> &substitute);
QString decode(const QByteArray &bytes);

// Windows-1250 holds the Romanian s and t with comma below only in their cedilla forms: the text
// with those four letters replaced.
QString withCedillas(QString text);

} // namespace CodePage
