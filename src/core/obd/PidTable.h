// The service-01 PIDs the program knows, one row each: what the catalogue names and offers, the
// formulas compute, the charts and graphs span, kelvaro-cli heads and the simulator answers all
// come from here. A new PID is one row, and its names in the language tables.
//
// Every reader follows the rows, past 4E too: the live-data window's grids (a PID up to 5F takes
// its row there, and 51 to 5F a grid of their own beside 41-4E), the selectors, live-value
// windows and the calculator, the display bounds of both values (by PID, 1 to 255), recorded
// channels' names and units, the freeze frame's rows, the mOByDic's records by unit, kelvaro-cli,
// the simulator; the supported-PID tables hold every PID (0 to 256). What else a PID may need:
// - past 5F: a fourth grid page, which moves the window's later pages (tst_catalogue refuses a
//   row without a grid row), and the simulator's live engine unit the support bitmap of its
//   range (sim::presets::liveEngineUnit answers those of 00, 20 and 40);
// - an answer of other than 1, 2 or 4 data bytes (0 for a status PID the decoder reads itself):
//   its record length in Moby::recordLength (14 digits, as for 4 bytes, unless it says other);
//   where the adapter does not answer it in records by unit, the adapter's list in Moby::isListed;
// - past 50: nothing, but the vehicle table's stored support (vehicle/SupportTable.h, a file
//   format) holds PIDs 01 to 50 only and keeps none of it;
// - the tests that restate the shipped PIDs: tst_calculator's list, tst_minmax's rows whose US
//   span differs from the metric one, tst_realtime's caption of the third grid page.
//
// Three questions have a byte count of their own, and the answers differ for the two-value PIDs:
// how many bytes a formula reads (a shorter answer gives that value no number), how many a car's
// answer carries (the mOByDic record, the simulator), and how many the calculator takes for one
// value.
#pragma once

#include <QList>
#include <array>
#include <optional>
#include <string>

namespace PidTable {

// Data bytes A, B, C, D of one answer.
using DataBytes = std::array<quint8, 4>;

// How a value becomes text: rounding (halves to even) and the number pattern after it.
enum class Fmt {
    Plain,   // rounded to 0 decimals, whole number
    Cut,     // cut down to the next lower integer, whole number
    R1,      // rounded to 1 decimal, "0.0"
    R2,      // rounded to 2 decimals, "0.00"
    R3P2,    // rounded to 3 decimals, "0.00"
    R3,      // rounded to 3 decimals, "0.000"
    Trim,    // rounded to 2 decimals; "0.0" when exactly -100, else "0.00"
    Current, // rounded to 2 decimals; "0.0" when below -99, else "0.000"
};

// One value of a PID: its number in either unit system, how it is shown, its units.
struct Formula
{
    double (*metric)(const DataBytes &); // nullptr: the PID has a unit but no value
    double (*us)(const DataBytes &);
    Fmt metricFmt;
    Fmt usFmt;
    const char *metricUnit;
    const char *usUnit;
    const char *germanUnit; // replaces both unit words when the language is German; nullptr: none
    int reads;              // data bytes from A on that the formula reads
};

// What a chart axis, a legend, a live-value window's graph or the simulated ramp spans of a value.
struct Span
{
    double low = 0;
    double high = 0;
};

struct Spans
{
    Span metric; // the first (or only) value, in metric units
    Span us;     // the same in US units
    std::optional<Span> second; // a two-value PID's second value, in either system
};

// How the catalogue names a PID's values.
enum class Naming {
    Plain,        // one value under the PID's name
    FuelTrim,     // a trim of two banks: " (B1)" and " (B3)", or " (B2)" and " (B4)"
    OxygenSensor, // two values with the sensor's bank and place: " (B1S1)" ...
};

struct Row
{
    quint8 pid;
    // Keys in the language table: the PID's name (grid row, recorded channel, kelvaro-cli's
    // heading; -1: none); the grid row's name after a catalogue update where it is another
    // (-1: the PID's name); the names of the values of a fuel trim or an oxygen sensor.
    int nameText;
    int gridText;
    int firstValueText;
    int secondValueText;
    Naming naming;
    // An oxygen sensor's place 0 to 7 in its group of eight; a fuel trim's bank pair, 0 (banks
    // 1 and 3) or 1 (banks 2 and 4).
    int place;
    // The value letters the selectors and the calculator give it: "A" for one value, "AB" for
    // two, "ABCD" for a sensor named apart in the four-bank layout; "": the catalogue offers the
    // PID nowhere (no selector entry, live-value window or calculator entry).
    const char *letters;
    const Formula *first;  // nullptr: no formula
    const Formula *second; // a two-value PID's second value
    // The data bytes a car's answer carries after the PID, for a PID read as a value; 0 for the
    // status and bitmap PIDs, whose answers the decoder reads itself.
    int answerBytes;
    // The bytes the calculator takes for one value, typed as hex digits.
    int typedBytes;
    // nullptr: its values span 0 to 255.
    const Spans *spans = nullptr;
};

// The interface's own voltage, polled with "ATRV": a row for its unit and span, never asked of a
// car, so it has no grid row and no mOByDic record.
inline constexpr quint8 kInterfaceVoltage = 0xFF;
inline bool askedOfTheCar(const Row &row) { return row.pid != kInterfaceVoltage; }

inline bool offered(const Row &row) { return row.letters[0] != '\0'; }
// A sensor whose values the four-bank layout names apart, with the letters "C" and "D".
inline bool namedApartInFourBanks(const Row &row) { return std::char_traits<char>::length(row.letters) == 4; }
// The formula of the first or second value; a one-value PID's second is its first.
const Formula *formulaOf(const Row &row, bool firstValue);

// The row of pid; nullptr for a PID the program does not know.
const Row *find(quint8 pid);
// Every row, in PID order.
QList<const Row *> rows();

// Adds a row, or takes the place of its PID's row, for as long as it lives: the fixture of a
// test that shows a new PID reaches every reader of the table.
class Extension
{
public:
    explicit Extension(const Row &row);
    ~Extension();
    Extension(const Extension &) = delete;
    Extension &operator=(const Extension &) = delete;

private:
    std::optional<Row> m_before;
    quint8 m_pid;
};

} // namespace PidTable
