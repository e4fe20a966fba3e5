// Trouble codes from the byte pairs of service 03, 07 and 02 answers.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Two code bytes to their five-character name: 0x01 0x33 -> "P0133", 0xC1 0x00 -> "U0100".
QString dtcName(quint8 a, quint8 b);

// Only the pair "00 00" is padding; a first byte of 0 alone is a real code (P0001 to P00FF).
constexpr bool isCodePair(quint8 a, quint8 b) { return a != 0 || b != 0; }

// The names of the codes in a run of byte pairs, padding left out; an odd last byte is ignored.
QStringList codeNames(QByteArrayView pairs);
