// The supported-PID catalogue, without widgets: which service-01 PIDs the live-data window lists,
// their names by text position (both from the PID table), the bank-and-sensor suffixes of the car's sensor layout, and the
// channel-selector entries with their value letters.
//
// Every text comes from the text table Lang at the time of the call; the REALTIME slice (names
// PidMonitorStatus to PidTimeSinceClear, OxygenSensorGridName) is there once the live-data window
// has loaded, the GENERAL slice (EquivalenceRatioValueName, SensorVoltageValueName) from start-up
// on.
//
// Selector entries: the PID as two upper-case hex digits, one blank, then the name; the two-value
// PIDs carry a suffix that begins with a blank (" (B1S1)" .. " (B4S2)", " (B1)" .. " (B4)").
// Value letters: "A"/"B" first/second value in the two-bank naming, "C"/"D" in the four-bank
// naming of sensors 3 to 8; fuel trims "A" (bank 1 or 2) and "B" (bank 3 or 4); "A" otherwise.
#pragma once

#include "obd/PidTable.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace PidCatalogue {

// Two banks of up to four oxygen sensors, or four banks of up to two.
enum class Layout { TwoBanks, FourBanks };

// Four banks exactly when PID 1D (oxygen sensors present, four banks) is marked.
Layout layoutOf(const std::array<bool, 257> &supported);
// The layout of PIDSupported now.
Layout currentLayout();

// ---- The grids: two on each of three pages, a page for each support bitmap's PIDs ----------
// Page p holds the PIDs of one bitmap, p*20+01 to p*20+1F (hex): grid 2p those up to p*20+10, grid
// 2p+1 the rest. A grid lists the table's PIDs of its range in PID order from row 1, and is not
// shown when the table has none there. So the shipped table fills 01-10, 11-1F, 21-30, 31-3F and
// 41-4E, and a PID up to 5F takes its row by its table row alone; past 5F it needs a fourth page.
inline constexpr int kGridPages = 3;
inline constexpr int kGridCount = 2 * kGridPages;
inline constexpr int kGridRows = 18; // row 0 is the header row
inline constexpr quint8 kLastGridPid = 0x5F;

struct GridCell
{
    int grid = 0; // 0 to 5
    int row = 0;  // 1 to 16
};
// Where pid has its row; none for a PID the table does not know, the interface voltage, the
// bitmap PIDs 00, 20, 40 and PIDs past 5F.
std::optional<GridCell> cellOf(quint8 pid);
// The PID in a grid row; none for the header row and the empty rows.
std::optional<quint8> pidAt(int grid, int row);
inline bool hasRow(quint8 pid) { return cellOf(pid).has_value(); }
// Whether grid lists any PID.
bool gridShown(int grid);
// The caption of grid page 0 to 2: "PID 01-1F", the first and the last PID its grids list.
QString pageCaption(int page);

// ---- Names ---------------------------------------------------------------------------------
// Position of the PID's name text (Text::PidMonitorStatus for $01 to Text::PidTimeSinceClear for
// $4E); -1 for a PID the table does not name.
int nameTextOf(quint8 pid);
// "0C"
QString pidCode(quint8 pid);
// The fuel trims 06-09 and the oxygen sensors 14-1B, 24-2B and 34-3B.
bool isLayoutNamed(quint8 pid);
// Sensor position " (B1S3)" of an oxygen-sensor PID in the layout; "" for other PIDs.
QString sensorSuffix(quint8 pid, Layout layout);
// Sensor position k (0 to 7) of a family in the layout: " (B1S1)" ...
QString sensorSuffixAt(int k, Layout layout);
// Column 2 of the PID's grid row after a catalogue update; "" for a PID without a row.
QString gridName(quint8 pid, Layout layout);
// Column 2 as the window's load writes it: two-bank suffixes, and the oxygen sensors 14-1B
// under their own texts PidOxygenSensor1-8 instead of OxygenSensorGridName.
QString loadName(quint8 pid);

// ---- Selector entries ----------------------------------------------------------------------
struct Entry
{
    QString code;   // "0C"; "FF" for the interface voltage
    QString letter; // value letter
    QString text;   // what the selector shows
};

// The entries a supported PID adds to each selector, in order; none for PIDs that the table offers
// nowhere (01-03, 12, 13, 1C-1E, the interface voltage, and PIDs not in it).
QList<Entry> entriesOf(quint8 pid, Layout layout);
// Every entry of the supported PIDs in PID order, as one selector receives them.
QList<Entry> entriesOf(const std::array<bool, 257> &supported);

// The entry that switches a channel off (Text::NoneEntry).
Entry noneEntry();
// The interface voltage of an ELM327, polled with "ATRV": "FF " & Text::BatteryVoltageEntry & " ELM327".
inline constexpr quint8 kVoltagePid = PidTable::kInterfaceVoltage;
Entry voltageEntry();
// Code, blank and name with letter "A" (the simulated channels of the channel reset).
Entry nameEntry(quint8 pid, const QString &name);

// Reading an entry by its text alone: the code is its first two characters; the letter follows
// the name and suffix from character 4 on. None when the name of an oxygen-sensor entry matches
// none of its PID's names.
QString codeOf(const QString &entryText);
std::optional<QString> letterOf(const QString &entryText);
// "A" and "C" name the first value of a PID.
bool isFirstValue(const QString &letter);

// ---- Live-value windows --------------------------------------------------------------------
// Whether a live-value window can show pid: the PIDs the table offers, 04-11, 14-1B, 1F, 21-3F and
// 41-4E.
bool opensLiveWindow(quint8 pid);
// Whether the window for pid first asks which of its two values: the oxygen sensors always,
// the fuel trims in the four-bank layout.
bool asksValue(quint8 pid, Layout layout);
// The names of the first and second value of a two-value PID, the oxygen sensors with their
// sensor position in the layout ("O2 sensor voltage (B1S1)"); none for other PIDs.
std::optional<std::pair<QString, QString>> valueNames(quint8 pid, Layout layout);

} // namespace PidCatalogue
