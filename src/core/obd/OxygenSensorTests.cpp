/*
 * Decodes service 05 answers from RxBuf and passes them to the results view. A test ID of 0 leads
 * to the support flags of one sensor, any other to three scaled values of one test. The functions
 * in OxygenSensorTests only compute; the shared tables and the view are touched by the handlers
 * below them.
 */
#include "obd/OxygenSensorTests.h"

#include "common/General.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/Views.h"

#include <QLocale>

namespace OxygenSensorTests {

namespace {

struct Scale
{
    int perBit;   // in units of 10^-decimals of the unit
    int decimals;
    char unit;
};

// TIDs 1 to 10: 0.005 V, 0.004 s or 0.04 s per bit.
constexpr std::array<Scale, kTests + 1> kScales{{
    {0, 0, 0},
    {5, 3, 'V'}, {5, 3, 'V'}, {5, 3, 'V'}, {5, 3, 'V'},
    {4, 3, 's'}, {4, 3, 's'},
    {5, 3, 'V'}, {5, 3, 'V'},
    {4, 2, 's'}, {4, 2, 's'},
}};

} // namespace

QString resultText(int tid, quint8 raw, const QString &decimalPoint)
{
    if (tid < 1 || tid > kTests)
        return QString();
    const Scale &s = kScales[tid];
    // Whole numbers avoid rounding errors: raw 90 of test 1 is 90 × 5 = 450 thousandths, and raw
    // 60 of test 9 is 60 × 4 = 240 hundredths.
    const int units = raw * s.perBit;
    const int divisor = s.decimals == 3 ? 1000 : 100;
    // The fraction is padded to its full width, or 5 thousandths would read as 0.5 instead of
    // 0.005.
    return QString::number(units / divisor) + decimalPoint
           + QStringLiteral("%1").arg(units % divisor, s.decimals, 10, QLatin1Char('0')) + QLatin1Char(s.unit);
}

std::array<bool, kTests + 1> supportedTests(quint8 first, quint8 second)
{
    std::array<bool, kTests + 1> supported{};
    for (int j = 1; j <= 8; ++j)
        supported[j] = (first >> (8 - j)) & 1;
    // Tests 9 and 10 sit in the top two bits of the second byte; its other bits are ignored.
    for (int j = 1; j <= 2; ++j)
        supported[8 + j] = (second >> (8 - j)) & 1;
    return supported;
}

std::optional<int> sensorNumber(int data)
{
    if (data < 1 || data > kSensors)
        return std::nullopt;
    return data;
}

} // namespace OxygenSensorTests

namespace {

void supportedTestsAnswer()
{
    // A sensor number outside 1 to 8 has no row in the table: the answer changes nothing.
    const std::optional<int> sensor = OxygenSensorTests::sensorNumber(RxBuf[3]);
    if (!sensor)
        return;
    const auto supported = OxygenSensorTests::supportedTests(RxBuf[4], RxBuf[5]);
    int count = 0;
    for (int t = 1; t <= OxygenSensorTests::kTests; ++t) {
        // Cleared flags are written too, so a new answer replaces the sensor's earlier row.
        TIDSupported[*sensor][t] = supported[t];
        if (supported[t]) {
            Mode5Supported = true;
            ++count;
        }
    }
    Views::results().oxygenTestsSupported(count);
}

void testResultAnswer()
{
    const int tid = RxBuf[2];
    if (tid > OxygenSensorTests::kTests)
        return; // no grid row and no field for it
    const QString point = QLocale().decimalPoint();
    QStringList results;
    for (int column = 3; column <= 5; ++column)
        results << OxygenSensorTests::resultText(tid, RxBuf[column + 1], point);
    // The texts keep the order of RxBuf[4] to RxBuf[6].
    Views::results().oxygenTestResult(tid, results);
}

} // namespace

void DecodeOxygenSensorTest()
{
    Views::results().oxygenTestsStarted();
    if (RxBuf[2] == 0)
        supportedTestsAnswer();
    else
        testResultAnswer();
    Views::results().supportedTestsChanged(false);
}
