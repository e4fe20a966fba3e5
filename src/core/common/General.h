// Module General: the text table, shared program state and the helpers every window uses.
#pragma once

#include "platform/TextNames.h"

#include <QString>
#include <array>

// ---- Text table --------------------------------------------------------------------------
// Text n is the text at position n (Lang[Text::PortClosedLine]); each window fills its own slice
// when it loads.
inline std::array<QString, 1000> Lang;
inline int LangIndex = 0;
inline QString Language = QStringLiteral("English"); // name of the chosen language table
inline bool LangTextsScrambled = true;
inline bool DTCTextsScrambled = true;

// Text n, or the English design text of a control where the table has none at n.
inline QString LangOr(int position, const QString &design)
{
    return Lang[position].isEmpty() ? design : Lang[position];
}

// ---- Run state ---------------------------------------------------------------------------
inline QString LogEnabled = QStringLiteral("False"); // logging is on only while this is exactly "True"
inline bool SimulationMode = false;

// Whether logging is on for this run.
inline bool logging() { return LogEnabled == QLatin1String("True"); }
// The log switch at the program's start: on for the first start ever and for the one start after
// it was asked for; the stored switch goes back off either way.
void ReadLogSwitch();
// No log for this run: kelvaro-cli writes none.
void LogOff();
// The simulated values take the car's place (on), or give it back.
void SimulationSwitched(bool on);

// ---- Conversions and timing --------------------------------------------------------------
// Value of a text read as a hexadecimal number, up to its first non-hex character
// (no hex digit first: 0). A value above 255 throws std::out_of_range.
quint8 HexToByte(QStringView text);
int hexDigitValue(QChar c); // 0 to 15, -1 for a character that is no hex digit
QString ByteToHex(quint8 value);      // exactly two upper-case digits
QString ByteToBin(quint8 value);      // exactly eight digits, most significant first
QString BinToDec(const QString &bin); // decimal text; only "1" counts; 2^31 or more throws std::out_of_range
QString UnscrambleText(const QString &text);

// ---- Traffic list --------------------------------------------------------------------------
void AddTraffic(const QString &text); // one line of the traffic list (the presenter shows it)

// ---- Log file ----------------------------------------------------------------------------
// One line of the log file Log/KelvaroLog.txt, written only while logging is on.
void WriteLog(const QString &message);
// The separator line of 39 minus signs.
inline const QString kLogSeparator = QStringLiteral("---------------------------------------");
