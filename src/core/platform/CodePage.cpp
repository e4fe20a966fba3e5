/*
 * Converts text through two tables per code page, one from byte to character and one back, which
 * the constructor fills from Qt's decoder. encode() and decode() then work from the tables alone.
 * The functions of the namespace share one page of each kind, built at its first use.
 */
#include "platform/CodePage.h"

#include <QList>
#include <QStringDecoder>
#include <utility>

SingleByteCodePage::SingleByteCodePage(const char *name)
{
    QStringDecoder decoder(name);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
        // A byte that does not decode to exactly one UTF-16 unit stands for the code point of its
        // own number, so the table has no gaps.
        m_characters[b] = decoded.size() == 1 ? decoded.at(0) : QChar(char16_t(b));
        m_bytes.insert(m_characters[b].unicode(), quint8(b));
    }
}

QByteArray SingleByteCodePage::encode(const QString &text, const std::function<QByteArray(char32_t)> &substitute) const
{
    QByteArray out;
    out.reserve(text.size());
    // Code points, not UTF-16 units: a surrogate pair calls substitute once. Without the range
    // test the cast would turn U+10041 into "A".
    for (const char32_t cp : text.toUcs4()) {
        const auto found = cp <= 0xFFFF ? m_bytes.constFind(char16_t(cp)) : m_bytes.cend();
        if (found != m_bytes.cend())
            out.append(char(*found));
        else
            out.append(substitute(cp));
    }
    return out;
}

QByteArray SingleByteCodePage::encode(const QString &text) const
{
    return encode(text, [](char32_t) { return QByteArray("?"); });
}

QString SingleByteCodePage::decode(const QByteArray &bytes) const
{
    QString out;
    out.reserve(bytes.size());
    // The cast matters where char is signed: byte 0xE9 would otherwise index at -23.
    for (const char b : bytes)
        out.append(m_characters[quint8(b)]);
    return out;
}

namespace CodePage {

const SingleByteCodePage &windows1252()
{
    static const SingleByteCodePage page("windows-1252");
    return page;
}

const SingleByteCodePage &windows1250()
{
    static const SingleByteCodePage page("windows-1250");
    return page;
}

QChar character(quint8 byte)
{
    return windows1252().character(byte);
}

QByteArray encode(const QString &text, const std::function<QByteArray(char32_t)> &substitute)
{
    return windows1252().encode(text, substitute);
}

QString decode(const QByteArray &bytes)
{
    return windows1252().decode(bytes);
}

QString withCedillas(QString text)
{
    static const QList<std::pair<char16_t, char16_t>> forms = {
        {u'\u0218', u'\u015E'}, {u'\u0219', u'\u015F'}, {u'\u021A', u'\u0162'}, {u'\u021B', u'\u0163'}};
    for (const auto &[comma, cedilla] : forms)
        text.replace(QChar(comma), QChar(cedilla));
    return text;
}

} // namespace CodePage
