/*
 * Converts between text and single bytes of the windows-1252 code page, using one table built on
 * first use. The same 256 entries serve both directions, and encode passes characters without a
 * byte to the caller's substitute function.
 */
#include "platform/CodePage.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace {

struct Table {
    std::array<QChar, 256> characters;
    QHash<char16_t, quint8> bytes;
};

const Table &table()
{
    static const Table t = [] {
        Table made;
        QStringDecoder decoder("windows-1252");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
            // Without the toolkit's converter the code page is read as ISO 8859-1.
            made.characters[b] = decoded.size() == 1 ? decoded.at(0) : QChar(char16_t(b));
            made.bytes.insert(made.characters[b].unicode(), quint8(b));
        }
        return made;
    }();
    return t;
}

} // namespace

namespace CodePage {

QChar character(quint8 byte)
{
    return table().characters[byte];
}

QByteArray encode(const QString &text, const std::function<QByteArray(char32_t)> &substitute)
{
    QByteArray out;
    out.reserve(text.size());
    // Whole code points are taken, so a surrogate pair reaches the substitute as one character.
    for (const char32_t cp : text.toUcs4()) {
        // Larger code points skip the lookup; cut to 16 bits, 0x10041 would be found as "A".
        const auto found = cp <= 0xFFFF ? table().bytes.constFind(char16_t(cp)) : table().bytes.cend();
        if (found != table().bytes.cend())
            out.append(char(*found));
        else
            out.append(substitute(cp));
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Where char is signed, bytes from 0x80 up are negative, so the cast keeps the index in 0 to
    // 255.
    for (const char b : bytes)
        out.append(table().characters[quint8(b)]);
    return out;
}

} // namespace CodePage
