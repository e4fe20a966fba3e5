// Text from outside the program (a name a device advertises, an entry of the settings, a line an
// adapter sent, an error BlueZ gave) as it may be shown on one line of a terminal or a window:
// control characters, line and paragraph separators and the bidirectional controls are written
// out as escapes ("\n", "\x1B", "\u202E"), so that the text can neither break its line, nor command
// the terminal, nor turn the text beside it around; a long text is cut to its beginning, with
// its length. Inline, so that the Bluetooth library, the core and the programs share it.
#pragma once

#include <QString>
#include <QStringView>

namespace OutsideText {

inline constexpr qsizetype kNameMost = 64;  // characters of a name shown whole
// Of a line: an adapter's, which the link cuts at 512 characters, with the words put before it.
inline constexpr qsizetype kLineMost = 1024;

// Whether the character is written out.
inline bool isUnsafe(QChar c)
{
    const char16_t u = c.unicode();
    // The marks, embeddings, overrides and isolates that reorder the text around them.
    const bool bidi = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    const QChar::Category category = c.category();
    return bidi || category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// The text escaped, whole.
inline QString escaped(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        if (!isUnsafe(c))
            shown += c;
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x100)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return shown;
}

// The text escaped, and cut after most characters ("OBDII... (100000 characters)").
inline QString shown(QStringView text, qsizetype most = kNameMost)
{
    if (text.size() <= most)
        return escaped(text);
    // Not between the two halves of a character beyond the first 65536.
    const qsizetype cut = text.at(most - 1).isHighSurrogate() ? most - 1 : most;
    return escaped(text.first(cut)) + QStringLiteral("... (") + QString::number(text.size()) + QStringLiteral(" characters)");
}

} // namespace OutsideText
