/*
 * Supplies the texts of the character table's rows from two constant tables, the language rows and
 * the code page. The table window calls row() for each code, and row() joins the number forms with
 * binary(), codeCell() and a name from a list its caller passes in. That list comes from
 * descriptions(), fetched once per build so that the language rows are not queried again for each
 * code. Nothing here keeps state between calls; the one order to respect is that descriptions()
 * has to run before row().
 */
#include "tools/ascii/AsciiTable.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The control abbreviations; every other code has none.
constexpr std::pair<int, const char *> kAbbreviations[] = {
    {0, "NUL"}, {1, "SOH"}, {2, "STX"}, {3, "ETX"}, {4, "EOT"}, {5, "ENQ"}, {6, "ACK"}, {7, "BEL"},
    {8, "BS"}, {9, "HT"}, {10, "LF"}, {11, "VT"}, {12, "FF"}, {13, "CR"}, {14, "SO"}, {15, "SI"},
    {16, "DLE"}, {17, "DC1/XON"}, {18, "DC2"}, {19, "DC3"}, {20, "DC4/XOFF"}, {21, "NAK"}, {22, "SYN"}, {23, "ETB"},
    {24, "CAN"}, {25, "EM"}, {26, "SUB"}, {27, "ESC"}, {28, "FS"}, {29, "GS"}, {30, "RS"}, {31, "US"},
    {32, "SP"}, {127, "DEL"}, {129, "HOP"}, {130, "BPH"}, {131, "NBH"}, {132, "IND"}, {133, "NEL"}, {134, "SSA"},
    {135, "ESA"}, {136, "HTS"}, {137, "HTJ"}, {138, "VTS"}, {139, "PLD"}, {140, "PLU"}, {141, "RI"}, {142, "SS2"},
    {143, "SS3"}, {144, "DCS"}, {145, "PU1"}, {146, "PU2"}, {147, "STS"}, {148, "CCH"}, {149, "MW"}, {150, "SPA"},
    {151, "EPA"}, {152, "SOS"}, {153, "SGCI"}, {154, "SCI"}, {155, "CSI"}, {156, "ST"}, {157, "OSC"}, {158, "PM"},
    {159, "APC"},
};

// Unicode character names; for the control codes the ISO 6429 names, empty where there is none.
// The small letters end with the letter itself, and 128 is the euro sign of the code page.
constexpr std::array<const char *, 256> kDescriptions = {
    "NULL", // 0
    "START OF HEADING",
    "START OF TEXT",
    "END OF TEXT",
    "END OF TRANSMISSION",
    "ENQUIRY",
    "ACKNOWLEDGE",
    "BELL",
    "BACKSPACE", // 8
    "CHARACTER TABULATION",
    "LINE FEED (LF)",
    "LINE TABULATION",
    "FORM FEED (FF)",
    "CARRIAGE RETURN (CR)",
    "SHIFT OUT",
    "SHIFT IN",
    "DATA LINK ESCAPE", // 16
    "DEVICE CONTROL ONE",
    "DEVICE CONTROL TWO",
    "DEVICE CONTROL THREE",
    "DEVICE CONTROL FOUR",
    "NEGATIVE ACKNOWLEDGE",
    "SYNCHRONOUS IDLE",
    "END OF TRANSMISSION BLOCK",
    "CANCEL", // 24
    "END OF MEDIUM",
    "SUBSTITUTE",
    "ESCAPE",
    "INFORMATION SEPARATOR FOUR",
    "INFORMATION SEPARATOR THREE",
    "INFORMATION SEPARATOR TWO",
    "INFORMATION SEPARATOR ONE",
    "SPACE", // 32
    "EXCLAMATION MARK",
    "QUOTATION MARK",
    "NUMBER SIGN",
    "DOLLAR SIGN",
    "PERCENT SIGN",
    "AMPERSAND",
    "APOSTROPHE",
    "LEFT PARENTHESIS", // 40
    "RIGHT PARENTHESIS",
    "ASTERISK",
    "PLUS SIGN",
    "COMMA",
    "HYPHEN-MINUS",
    "FULL STOP",
    "SOLIDUS",
    "DIGIT ZERO", // 48
    "DIGIT ONE",
    "DIGIT TWO",
    "DIGIT THREE",
    "DIGIT FOUR",
    "DIGIT FIVE",
    "DIGIT SIX",
    "DIGIT SEVEN",
    "DIGIT EIGHT", // 56
    "DIGIT NINE",
    "COLON",
    "SEMICOLON",
    "LESS-THAN SIGN",
    "EQUALS SIGN",
    "GREATER-THAN SIGN",
    "QUESTION MARK",
    "COMMERCIAL AT", // 64
    "LATIN CAPITAL LETTER A",
    "LATIN CAPITAL LETTER B",
    "LATIN CAPITAL LETTER C",
    "LATIN CAPITAL LETTER D",
    "LATIN CAPITAL LETTER E",
    "LATIN CAPITAL LETTER F",
    "LATIN CAPITAL LETTER G",
    "LATIN CAPITAL LETTER H", // 72
    "LATIN CAPITAL LETTER I",
    "LATIN CAPITAL LETTER J",
    "LATIN CAPITAL LETTER K",
    "LATIN CAPITAL LETTER L",
    "LATIN CAPITAL LETTER M",
    "LATIN CAPITAL LETTER N",
    "LATIN CAPITAL LETTER O",
    "LATIN CAPITAL LETTER P", // 80
    "LATIN CAPITAL LETTER Q",
    "LATIN CAPITAL LETTER R",
    "LATIN CAPITAL LETTER S",
    "LATIN CAPITAL LETTER T",
    "LATIN CAPITAL LETTER U",
    "LATIN CAPITAL LETTER V",
    "LATIN CAPITAL LETTER W",
    "LATIN CAPITAL LETTER X", // 88
    "LATIN CAPITAL LETTER Y",
    "LATIN CAPITAL LETTER Z",
    "LEFT SQUARE BRACKET",
    "REVERSE SOLIDUS",
    "RIGHT SQUARE BRACKET",
    "CIRCUMFLEX ACCENT",
    "LOW LINE",
    "GRAVE ACCENT", // 96
    "LATIN SMALL LETTER a",
    "LATIN SMALL LETTER b",
    "LATIN SMALL LETTER c",
    "LATIN SMALL LETTER d",
    "LATIN SMALL LETTER e",
    "LATIN SMALL LETTER f",
    "LATIN SMALL LETTER g",
    "LATIN SMALL LETTER h", // 104
    "LATIN SMALL LETTER i",
    "LATIN SMALL LETTER j",
    "LATIN SMALL LETTER k",
    "LATIN SMALL LETTER l",
    "LATIN SMALL LETTER m",
    "LATIN SMALL LETTER n",
    "LATIN SMALL LETTER o",
    "LATIN SMALL LETTER p", // 112
    "LATIN SMALL LETTER q",
    "LATIN SMALL LETTER r",
    "LATIN SMALL LETTER s",
    "LATIN SMALL LETTER t",
    "LATIN SMALL LETTER u",
    "LATIN SMALL LETTER v",
    "LATIN SMALL LETTER w",
    "LATIN SMALL LETTER x", // 120
    "LATIN SMALL LETTER y",
    "LATIN SMALL LETTER z",
    "LEFT CURLY BRACKET",
    "VERTICAL LINE",
    "RIGHT CURLY BRACKET",
    "TILDE",
    "DELETE",
    "EURO SIGN", // 128
    "",
    "BREAK PERMITTED HERE",
    "NO BREAK HERE",
    "",
    "NEXT LINE (NEL)",
    "START OF SELECTED AREA",
    "END OF SELECTED AREA",
    "CHARACTER TABULATION SET", // 136
    "CHARACTER TABULATION WITH JUSTIFICATION",
    "LINE TABULATION SET",
    "PARTIAL LINE FORWARD",
    "PARTIAL LINE BACKWARD",
    "REVERSE LINE FEED",
    "SINGLE SHIFT TWO",
    "SINGLE SHIFT THREE",
    "DEVICE CONTROL STRING", // 144
    "PRIVATE USE ONE",
    "PRIVATE USE TWO",
    "SET TRANSMIT STATE",
    "CANCEL CHARACTER",
    "MESSAGE WAITING",
    "START OF GUARDED AREA",
    "END OF GUARDED AREA",
    "START OF STRING", // 152
    "",
    "SINGLE CHARACTER INTRODUCER",
    "CONTROL SEQUENCE INTRODUCER",
    "STRING TERMINATOR",
    "OPERATING SYSTEM COMMAND",
    "PRIVACY MESSAGE",
    "APPLICATION PROGRAM COMMAND",
    "NO-BREAK SPACE", // 160
    "INVERTED EXCLAMATION MARK",
    "CENT SIGN",
    "POUND SIGN",
    "CURRENCY SIGN",
    "YEN SIGN",
    "BROKEN BAR",
    "SECTION SIGN",
    "DIAERESIS", // 168
    "COPYRIGHT SIGN",
    "FEMININE ORDINAL INDICATOR",
    "LEFT-POINTING DOUBLE ANGLE QUOTATION MARK",
    "NOT SIGN",
    "SOFT HYPHEN",
    "REGISTERED SIGN",
    "MACRON",
    "DEGREE SIGN", // 176
    "PLUS-MINUS SIGN",
    "SUPERSCRIPT TWO",
    "SUPERSCRIPT THREE",
    "ACUTE ACCENT",
    "MICRO SIGN",
    "PILCROW SIGN",
    "MIDDLE DOT",
    "CEDILLA", // 184
    "SUPERSCRIPT ONE",
    "MASCULINE ORDINAL INDICATOR",
    "RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK",
    "VULGAR FRACTION ONE QUARTER",
    "VULGAR FRACTION ONE HALF",
    "VULGAR FRACTION THREE QUARTERS",
    "INVERTED QUESTION MARK",
    "LATIN CAPITAL LETTER A WITH GRAVE", // 192
    "LATIN CAPITAL LETTER A WITH ACUTE",
    "LATIN CAPITAL LETTER A WITH CIRCUMFLEX",
    "LATIN CAPITAL LETTER A WITH TILDE",
    "LATIN CAPITAL LETTER A WITH DIAERESIS",
    "LATIN CAPITAL LETTER A WITH RING ABOVE",
    "LATIN CAPITAL LETTER AE",
    "LATIN CAPITAL LETTER C WITH CEDILLA",
    "LATIN CAPITAL LETTER E WITH GRAVE", // 200
    "LATIN CAPITAL LETTER E WITH ACUTE",
    "LATIN CAPITAL LETTER E WITH CIRCUMFLEX",
    "LATIN CAPITAL LETTER E WITH DIAERESIS",
    "LATIN CAPITAL LETTER I WITH GRAVE",
    "LATIN CAPITAL LETTER I WITH ACUTE",
    "LATIN CAPITAL LETTER I WITH CIRCUMFLEX",
    "LATIN CAPITAL LETTER I WITH DIAERESIS",
    "LATIN CAPITAL LETTER ETH", // 208
    "LATIN CAPITAL LETTER N WITH TILDE",
    "LATIN CAPITAL LETTER O WITH GRAVE",
    "LATIN CAPITAL LETTER O WITH ACUTE",
    "LATIN CAPITAL LETTER O WITH CIRCUMFLEX",
    "LATIN CAPITAL LETTER O WITH TILDE",
    "LATIN CAPITAL LETTER O WITH DIAERESIS",
    "MULTIPLICATION SIGN",
    "LATIN CAPITAL LETTER O WITH STROKE", // 216
    "LATIN CAPITAL LETTER U WITH GRAVE",
    "LATIN CAPITAL LETTER U WITH ACUTE",
    "LATIN CAPITAL LETTER U WITH CIRCUMFLEX",
    "LATIN CAPITAL LETTER U WITH DIAERESIS",
    "LATIN CAPITAL LETTER Y WITH ACUTE",
    "LATIN CAPITAL LETTER THORN",
    "LATIN SMALL LETTER SHARP S",
    "LATIN SMALL LETTER A WITH GRAVE", // 224
    "LATIN SMALL LETTER A WITH ACUTE",
    "LATIN SMALL LETTER A WITH CIRCUMFLEX",
    "LATIN SMALL LETTER A WITH TILDE",
    "LATIN SMALL LETTER A WITH DIAERESIS",
    "LATIN SMALL LETTER A WITH RING ABOVE",
    "LATIN SMALL LETTER AE",
    "LATIN SMALL LETTER C WITH CEDILLA",
    "LATIN SMALL LETTER E WITH GRAVE", // 232
    "LATIN SMALL LETTER E WITH ACUTE",
    "LATIN SMALL LETTER E WITH CIRCUMFLEX",
    "LATIN SMALL LETTER E WITH DIAERESIS",
    "LATIN SMALL LETTER I WITH GRAVE",
    "LATIN SMALL LETTER I WITH ACUTE",
    "LATIN SMALL LETTER I WITH CIRCUMFLEX",
    "LATIN SMALL LETTER I WITH DIAERESIS",
    "LATIN SMALL LETTER ETH", // 240
    "LATIN SMALL LETTER N WITH TILDE",
    "LATIN SMALL LETTER O WITH GRAVE",
    "LATIN SMALL LETTER O WITH ACUTE",
    "LATIN SMALL LETTER O WITH CIRCUMFLEX",
    "LATIN SMALL LETTER O WITH TILDE",
    "LATIN SMALL LETTER O WITH DIAERESIS",
    "DIVISION SIGN",
    "LATIN SMALL LETTER O WITH STROKE", // 248
    "LATIN SMALL LETTER U WITH GRAVE",
    "LATIN SMALL LETTER U WITH ACUTE",
    "LATIN SMALL LETTER U WITH CIRCUMFLEX",
    "LATIN SMALL LETTER U WITH DIAERESIS",
    "LATIN SMALL LETTER Y WITH ACUTE",
    "LATIN SMALL LETTER THORN",
    "LATIN SMALL LETTER Y WITH DIAERESIS",
};

} // namespace

namespace AsciiTable {

// Scans the pair list from the front, so the list may have gaps and needs no particular order.
// Codes 33 to 126, 128 and 160 to 255 have no entry and run through to the empty result.
QString abbreviation(quint8 code)
{
    // c is an int and code an unsigned byte, so codes from 128 up compare as 128 to 255 and never
    // as negative numbers.
    for (const auto &[c, text] : kAbbreviations) {
        if (c == code)
            return QString::fromLatin1(text);
    }
    // A null QString also counts as empty, so it shows as a blank cell.
    return QString();
}

// The position in kDescriptions is the code itself: entry 65 is the name of "A". Adding or
// dropping an entry in the middle would therefore shift the name of each later code.
QString description(quint8 code)
{
    // The index needs no range check, because a quint8 ends at 255 and the array has 256 elements.
    return QString::fromLatin1(kDescriptions[code]);
}

// Takes the language rows all or nothing: the list is used only when it has exactly 256 entries,
// and otherwise all names come from description(). The result thus has one entry per code in
// either case, which row() relies on.
QStringList descriptions()
{
    // Collects one entry per language row, in row order, so that the index of a name is its code.
    QStringList names;
    // A query without a result becomes an empty list here; the loop then does nothing and the size
    // check below leads to the English names.
    for (const QString &stored : queryLanguageRowsOrEnglish(QStringLiteral("ASCII")).value_or(QStringList())) {
        // The stored row is converted first, since the "-" marker is compared with the readable
        // text and not with the stored form.
        const QString name = readableText(stored);
        // A nameless code still adds an empty entry. Skipping it would move the later names down
        // by one and make the count miss 256.
        names << (name == QLatin1String("-") ? QString() : name);
    }
    // With 255 or 257 rows there is no telling which code a row belongs to, so a partial match is
    // not used.
    if (names.size() == 256)
        return names;
    // Drops the rows gathered so far; without this the English names would be appended behind them
    // and code 0 would show a language row.
    names.clear();
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int code = 0; code < 256; ++code)
        names << description(quint8(code));
    // Holds exactly 256 English names at this point.
    return names;
}

// Starts from the text of the bits with the most significant first, then applies the order and the
// inversion. For code 65 that is "01000001"; least significant first it reads "10000010", and
// inverted as well "01111101".
QString binary(quint8 code, BitOrder order, bool inverted)
{
    // A local copy of the text, which the steps below change in place.
    QString bits = ByteToBin(code);
    // Reversing the characters reverses the bit order, as each character stands for one bit.
    if (order == BitOrder::LsbFirst)
        std::reverse(bits.begin(), bits.end());
    // Inversion treats each position by itself, so doing it before or after the reversal gives the
    // same text.
    if (inverted) {
        for (QChar &bit : bits)
            bit = bit == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    }
    // The length is the same as that of the ByteToBin text, since both steps only move or replace
    // characters.
    return bits;
}

// Decides between abbreviation and character by range, separately from the abbreviation list. The
// two differ at 160: it counts as a control code here but has no abbreviation, so its cell stays
// blank, as a no-break space would look anyway.
QString codeCell(quint8 code)
{
    // 128 is left out on purpose of the range that starts at 129: it shows its code page
    // character, the euro sign.
    const bool control = code <= 32 || code == 127 || (code >= 129 && code <= 160);
    // The character is wrapped in a QString so that both branches of the conditional have the same
    // type.
    return control ? abbreviation(code) : QString(CodePage::character(code));
}

// The order of the cells is the column order of the grid, which copies them by index under its
// five headings; a change here needs the same change there.
QStringList row(quint8 code, BitOrder order, bool inverted, const QStringList &names)
{
    // names must reach up to code, because at() does not accept an index past the end. A list from
    // descriptions() always does.
    return {QString::number(code), ByteToHex(code), binary(code, order, inverted), codeCell(code),
            names.at(code)};
}

} // namespace AsciiTable
