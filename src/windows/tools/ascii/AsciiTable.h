// The 256 codes of the single-byte character set as the character table lists them: decimal,
// hexadecimal, bits, character or control abbreviation, and description.
#pragma once

#include <QString>
#include <QStringList>

namespace AsciiTable {

enum class BitOrder { MsbFirst, LsbFirst };

// The control abbreviation of code ("NUL", "SP", "DEL", "CSI" ...), empty for the others.
QString abbreviation(quint8 code);
// The English name of code.
QString description(quint8 code);
// The names of the 256 codes in the chosen language: its table's "ASCII" rows ("-" for a code
// without a name), or the English names where the table has not all 256.
QStringList descriptions();
// The eight bits of code in the given order, each flipped when inverted.
QString binary(quint8 code, BitOrder order, bool inverted);
// The abbreviation for the control codes, space, DEL and 129 to 160; the character otherwise.
QString codeCell(quint8 code);
// The five cells of code's row: Dec, Hex, Binary, Code/Chr, Description (its name in names, the
// 256 of descriptions()).
QStringList row(quint8 code, BitOrder order, bool inverted, const QStringList &names);

} // namespace AsciiTable
