// Module General: the text table, shared program state and the helpers every window uses.
#pragma once

#include <QString>
#include <array>

class QProgressBar;

// ---- Text table --------------------------------------------------------------------------
// Text n is the text at position n; each window fills its own slice when it loads.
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
inline bool PicUpdateStarted = false;

// Whether logging is on for this run.
inline bool logging() { return LogEnabled == QLatin1String("True"); }

// ---- Conversions and timing --------------------------------------------------------------
// Value of a text read as a hexadecimal number, up to its first non-hex character
// (no hex digit first: 0). A value above 255 throws std::out_of_range.
quint8 HexToByte(const QString &text);
int hexDigitValue(QChar c); // 0 to 15, -1 for a character that is no hex digit
QString ByteToHex(quint8 value);      // exactly two upper-case digits
QString ByteToBin(quint8 value);      // exactly eight digits, most significant first
QString BinToDec(const QString &bin); // decimal text; only "1" counts; 2^31 or more throws std::out_of_range
QString UnscrambleText(const QString &text);
// Colours of a progress bar, given in the original layout (red in the low byte).
void SetProgressBarColors(QProgressBar *bar, quint32 barColour, quint32 backColour);
// The colours every progress bar of the program uses: green bar on light grey.
inline constexpr quint32 kProgressBarGreen = 0x0000C000;
inline constexpr quint32 kProgressBarGrey = 0x00E0E0E0;

// ---- Traffic list, hints, information boxes ------------------------------------------------
void AddTraffic(const QString &text); // one line of the main window's traffic list
void ShowHint(int n);                 // numbered hint in the always-on-top dialog
void ShowInfo(int n);                 // numbered information box
inline quint8 HintNumber = 0;         // the hint being shown; kept after its dialog closed

// ---- Log file ----------------------------------------------------------------------------
// One line of the log file Log/KelvaroLog.txt, written only while logging is on.
void WriteLog(const QString &message);
// The separator line of 39 minus signs.
inline const QString kLogSeparator = QStringLiteral("---------------------------------------");
