// Service 06, the on-board monitoring test results: the answers decoded into values with their
// limits, the unit-and-scaling table of SAE J1979 and the names of the monitors and tests.
// Pure functions from answer bytes to values; an answer of the wrong length decodes to nothing.
#pragma once

#include "obd/PIDCalcs.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace OnBoardTests {

using Units = PIDCalcs::Units;

// One row of the unit-and-scaling table: value = raw × factor + offset in the metric unit; the
// US unit, where the program's units apply, is usFactor × value + usOffset.
struct Scaling
{
    quint8 id;
    bool isSigned;
    double factor;
    double offset;
    int decimals;
    const char *unit;
    const char *usUnit = nullptr; // nullptr: the same unit in both systems
    double usFactor = 1;
    double usOffset = 0;
    int usDecimals = -1; // -1: as many as the metric value
};

// The row of a unit-and-scaling ID; nothing for an ID the standard leaves undefined.
const Scaling *scaling(quint8 id);
// Every defined row, in ID order.
const QList<Scaling> &scalingTable();

// One test result of one control unit.
struct TestResult
{
    QString unit;       // the answering unit's address ("7E8", "10")
    bool can = true;    // false: the older protocols' layout (test ID, component ID, one limit)
    quint8 mid = 0;     // the monitor ID (CAN only)
    quint8 tid = 0;
    quint8 uas = 0;     // the unit-and-scaling ID (CAN only)
    quint8 component = 0; // the component ID (older protocols only)
    quint16 value = 0, minimum = 0, maximum = 0; // as sent; older protocols: the limit in one of them
    bool hasMinimum = true, hasMaximum = true;
    bool passed = true; // the value lies within the limits
};

// The supported flags of the 32 IDs after base (entry i = ID base + 1 + i) from the answer to a
// supported-ID request ("46", base, four bitmap bytes; the older protocols may put a component
// byte before the bitmap). Nothing unless the answer is of that request.
std::optional<std::array<bool, 32>> supportedIds(QByteArrayView answer, quint8 base);

// The tests of a CAN answer to monitor mid: "46", then nine bytes a test (MID, TID, UAS ID, value,
// minimum, maximum, two bytes each). Nothing for an answer cut or padded off the nine-byte steps,
// or one that names another monitor.
std::optional<QList<TestResult>> canTests(QByteArrayView answer, quint8 mid, const QString &unit);

// The test of an older protocol's answer to test tid: "46", TID, limit type and component ID
// (bit 7 set: the limit is a minimum), value and limit, two bytes each. Nothing for any other
// length or test.
std::optional<TestResult> noCanTest(QByteArrayView answer, quint8 tid, const QString &unit);

// What a result shows: value, minimum and maximum in the chosen units with decimalPoint, "-" for
// the limit an older protocol does not send, and the unit; raw numbers where the standard
// defines no scaling.
struct ResultTexts
{
    QString value, minimum, maximum, unit;
};
ResultTexts texts(const TestResult &result, Units units, const QString &decimalPoint);

// A monitor's name ("O2 Sensor Monitor Bank 1 - Sensor 1") in the language of the named table:
// German and French have their own names, the others take the English ones. "MID $xx" for a
// monitor the standard does not name.
QString monitorName(quint8 mid, const QString &language);
// The name of a standardised test (CAN test IDs 01 to 0C); empty for the makers' own tests.
QString testName(quint8 tid, const QString &language);
// "$01" with the name where there is one.
QString testLabel(const TestResult &result, const QString &language);

// The result's monitor, or for the older protocols its test and component ("TID $01 / CID $11").
QString resultLabel(const TestResult &result, const QString &language);

} // namespace OnBoardTests
