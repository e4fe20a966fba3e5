// On-board monitoring test results (service 06): the unit-and-scaling table at its edges, the
// answers of CAN and of the older protocols decoded or dropped, the names, and the reading
// through the link against simulated cars on CAN 11-bit, CAN 29-bit and ISO 9141-2.
#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CoreTestEnvironment.h"
#include "support/HeadlessConnection.h"

#include <QtTest>
#include <memory>

using namespace OnBoardTests;

// QTest stores row values as metatypes, so the simulator types used as table columns further down
// are declared here for addColumn and QFETCH.
Q_DECLARE_METATYPE(sim::Car)
Q_DECLARE_METATYPE(sim::Fault::Kind)

namespace {

// Two digits make one byte: "4601" gives 46 01. QByteArray::fromHex skips characters that are not
// hex digits, so a mistyped letter shortens the answer instead of raising an error.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Builds a result by hand, past the decoder, for the tests that look at the texts alone. passed is
// not worked out here. The default limits are the raw ends 0000 and FFFF, which a signed scaling
// reads as 0 and -1.
TestResult canTest(quint8 uas, quint16 value, quint16 minimum = 0, quint16 maximum = 0xFFFF)
{
    TestResult r;
    r.mid = 0x01;
    r.tid = 0x01;
    r.uas = uas;
    r.value = value;
    r.minimum = minimum;
    r.maximum = maximum;
    return r;
}

// The expectations are texts, not numbers, so a row fixes the number of decimals and the unit's
// spelling along with the factor and the offset.
struct Edge
{
    quint8 id;
    const char *low, *high, *unit; // the texts of the smallest and the largest raw value
};

// Every unit-and-scaling ID of SAE J1979: unsigned from 0000 to FFFF, signed from 8000 to 7FFF.
const Edge kEdges[] = {
    {0x01, "0", "65535", ""},           {0x02, "0.0", "6553.5", ""},
    {0x03, "0.00", "655.35", ""},       {0x04, "0.000", "65.535", ""},
    {0x05, "0.00000", "1.99882", ""},   {0x06, "0.0000", "19.9882", ""},
    {0x07, "0.00", "16383.75", "U/min"}, {0x08, "0.00", "655.35", "km/h"},
    {0x09, "0", "65535", "km/h"},       {0x0A, "0.000", "7995.270", "mV"},
    {0x0B, "0.000", "65.535", "V"},     {0x0C, "0.00", "655.35", "V"},
    {0x0D, "0.0000", "255.9961", "mA"}, {0x0E, "0.000", "65.535", "A"},
    {0x0F, "0.00", "655.35", "A"},      {0x10, "0", "65535", "ms"},
    {0x11, "0", "6553500", "ms"},       {0x12, "0", "65535", "s"},
    {0x13, "0", "65535", "mOhm"},       {0x14, "0", "65535", "Ohm"},
    {0x15, "0", "65535", "kOhm"},       {0x16, "-40.0", "6513.5", "°C"},
    {0x17, "0.00", "655.35", "kPa"},    {0x18, "0.0000", "766.7595", "kPa"},
    {0x19, "0.000", "5177.265", "kPa"}, {0x1A, "0", "65535", "kPa"},
    {0x1B, "0", "655350", "kPa"},       {0x1C, "0.00", "655.35", "°"},
    {0x1D, "0.0", "32767.5", "°"},      {0x1E, "0.00000", "1.99882", "Lambda"},
    {0x1F, "0.00", "3276.75", "A/F"},   {0x20, "0.0000", "255.9961", ""},
    {0x21, "0", "65535", "mHz"},        {0x22, "0", "65535", "Hz"},
    {0x23, "0", "65535", "kHz"},        {0x24, "0", "65535", ""},
    {0x25, "0", "65535", "km"},         {0x26, "0.0", "6553.5", "mV/ms"},
    {0x27, "0.00", "655.35", "g/s"},    {0x28, "0", "65535", "g/s"},
    {0x29, "0.00", "16383.75", "Pa/s"}, {0x2A, "0.000", "65.535", "kg/h"},
    {0x2B, "0", "65535", ""},           {0x2C, "0.00", "655.35", "g/cyl"},
    {0x2D, "0.00", "655.35", "mg/stroke"}, {0x2E, "0", "65535", ""},
    {0x2F, "0.00", "655.35", "%"},      {0x30, "0.000", "100.006", "%"},
    {0x31, "0.000", "65.535", "l"},     {0x32, "0.0000", "50.7700", "mm"},
    {0x33, "0.00000", "15.99971", "Lambda"}, {0x34, "0", "65535", "min"},
    {0x35, "0", "655350", "ms"},        {0x36, "0.00", "655.35", "g"},
    {0x37, "0.0", "6553.5", "g"},       {0x38, "0", "65535", "g"},
    {0x39, "-327.68", "327.67", "%"},   {0x3A, "0.000", "65.535", "g"},
    {0x3B, "0.0000", "6.5535", "g"},    {0x3C, "0.0", "6553.5", "µs"},
    {0x3D, "0.00", "655.35", "mA"},     {0x3E, "0.00000", "3.99994", "mm²"},
    {0x3F, "0.00", "655.35", "l"},      {0x40, "0", "65535", "ppm"},
    {0x41, "0.00", "655.35", "µA"},
    {0x81, "-32768", "32767", ""},      {0x82, "-3276.8", "3276.7", ""},
    {0x83, "-327.68", "327.67", ""},    {0x84, "-32.768", "32.767", ""},
    {0x85, "-0.99942", "0.99939", ""},  {0x86, "-9.9942", "9.9939", ""},
    {0x87, "-32768", "32767", "ppm"},   {0x8A, "-3997.696", "3997.574", "mV"},
    {0x8B, "-32.768", "32.767", "V"},   {0x8C, "-327.68", "327.67", "V"},
    {0x8D, "-128.0000", "127.9961", "mA"}, {0x8E, "-32.768", "32.767", "A"},
    {0x90, "-32768", "32767", "ms"},    {0x96, "-3276.8", "3276.7", "°C"},
    {0x99, "-3276.8", "3276.7", "kPa"}, {0x9C, "-327.68", "327.67", "°"},
    {0x9D, "-16384.0", "16383.5", "°"}, {0xA8, "-32768", "32767", "g/s"},
    {0xA9, "-8192.00", "8191.75", "Pa/s"}, {0xAD, "-327.68", "327.67", "mg/stroke"},
    {0xAE, "-3276.8", "3276.7", "mg/stroke"}, {0xAF, "-327.68", "327.67", "%"},
    {0xB0, "-100.008", "100.005", "%"}, {0xB1, "-65536", "65534", "mV/s"},
    {0xFC, "-327.68", "327.67", "kPa"}, {0xFD, "-32.768", "32.767", "kPa"},
    {0xFE, "-8192.00", "8191.75", "Pa"},
};

} // namespace

// The slots up to testNamesAsTheOxygenSensorWindow and the last one, simulatedReading, work
// without a link. Those between connect to a simulated car first, set m_mark if they count
// requests, call read(), and then compare the Reading and the requests the simulator received.
class tst_OnBoardTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scalingEdges_data();
    void scalingEdges();
    void undefinedScalingShowsRaw();
    void usUnits_data();
    void usUnits();
    void passOrFail_data();
    void passOrFail();
    void canAnswers_data();
    void canAnswers();
    void olderProtocolAnswers_data();
    void olderProtocolAnswers();
    void supportedBitmaps();
    void names_data();
    void names();
    void testNamesAsTheOxygenSensorWindow_data();
    void testNamesAsTheOxygenSensorWindow();

    void readingOverTheLink_data();
    void readingOverTheLink();
    void chosenUnitOnly();
    void bothUnitsWithoutAChoice_data();
    void bothUnitsWithoutAChoice();
    void cutAnswerIsDropped_data();
    void cutAnswerIsDropped();
    void silenceOrDamageIsNoCarWithoutTests_data();
    void silenceOrDamageIsNoCarWithoutTests();
    void carWithoutServiceSix();
    void portClosedReadsNothing();
    void simulatedReading();

private:
    // Hides QObject::connect inside this class; a signal connection made here would need the
    // qualified name.
    void connect(const sim::Car &car);
    QStringList requestsSent() const;

    HeadlessConnection m_link;
    // QTest runs all rows on one object and init() does not reset this, so a test that calls
    // requestsSent() sets it after connecting and before read().
    qsizetype m_mark = 0; // received lines before the reading under test
};

// The last reading outlives a test, as lastReading() hands it out again. Dropping it before each
// row keeps one row's results from passing as the next one's.
void tst_OnBoardTests::init()
{
    forgetReading();
}

// Runs after each row, whether it passed or failed, and also after the table tests that never
// connected.
void tst_OnBoardTests::cleanup()
{
    m_link.end();
}

// Rows are named by the two-digit hex ID, so a failure points at its line in kEdges. The texts go
// through fromUtf8 because units such as °C, µA and mm² are not ASCII.
void tst_OnBoardTests::scalingEdges_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("unit");
    for (const Edge &e : kEdges)
        QTest::addRow("%02X", e.id) << int(e.id) << QString::fromUtf8(e.low) << QString::fromUtf8(e.high)
                                    << QString::fromUtf8(e.unit);
}

// One call covers both ends: the low raw value serves as value and minimum, the high one as
// maximum. ID 16 has an offset too: raw 0 gives -40.0, and raw 65535 gives 6553.5 - 40 = 6513.5.
void tst_OnBoardTests::scalingEdges()
{
    QFETCH(int, id);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QString, unit);
    const Scaling *s = scaling(quint8(id));
    QVERIFY(s);
    // 8000 is the smallest 16-bit value when signed (-32768), 7FFF the largest (32767). With ID 82
    // and its step of 0.1 they become -3276.8 and 3276.7.
    const quint16 lowRaw = s->isSigned ? 0x8000 : 0x0000, highRaw = s->isSigned ? 0x7FFF : 0xFFFF;
    const ResultTexts t = texts(canTest(quint8(id), lowRaw, lowRaw, highRaw), Units::Metric, QStringLiteral("."));
    QCOMPARE(t.value, low);
    QCOMPARE(t.minimum, low);
    QCOMPARE(t.maximum, high);
    QCOMPARE(t.unit, unit);
}

// scalingEdges finds each row's ID in the table; the equal count then proves that the table holds
// no further ones. A new scaling therefore needs its row in kEdges as well.
void tst_OnBoardTests::undefinedScalingShowsRaw()
{
    // Every ID between the defined ones is reserved: the table has exactly the rows above.
    QCOMPARE(scalingTable().size(), qsizetype(std::size(kEdges)));
    // 42 follows the last unsigned ID, 88 lies in a gap of the signed ones, FB comes just before
    // FC, and 00 is below the first. scaling() answers null for them, so callers have to check it.
    QVERIFY(!scaling(0x42) && !scaling(0x88) && !scaling(0xFB) && !scaling(0x00));
    // Shown raw, signed in the signed half.
    const ResultTexts unsignedRaw = texts(canTest(0x42, 0xFFFF), Units::Metric, QStringLiteral("."));
    QCOMPARE(unsignedRaw.value, QStringLiteral("65535"));
    QCOMPARE(unsignedRaw.unit, QString());
    // The ID alone decides the sign when there is no table entry: 88 has its top bit set, so FFFF
    // is -1, while under 42 the same bytes are 65535.
    QCOMPARE(texts(canTest(0x88, 0xFFFF), Units::Metric, QStringLiteral(".")).value, QStringLiteral("-1"));
}

// The raw value is scaled first and converted after that. Temperature: 1400 * 0.1 - 40 = 100.0 °C,
// which is 212.0 °F. The comma in the expected texts is the decimal separator that the test passes
// in.
void tst_OnBoardTests::usUnits_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("us");
    QTest::addColumn<QString>("usUnit");
    QTest::newRow("temperature") << 0x16 << 1400 << "100,0" << "212,0" << "°F";
    // FE70 is -400, so -40.0, the point where Celsius and Fahrenheit agree: the number stays and
    // the unit alone changes.
    QTest::newRow("signed temperature") << 0x96 << 0xFE70 << "-40,0" << "-40,0" << "°F";
    QTest::newRow("speed") << 0x09 << 100 << "100" << "62,1" << "Mph";
    QTest::newRow("distance") << 0x25 << 1000 << "1000" << "621,4" << "Mi";
    QTest::newRow("pressure") << 0x1A << 100 << "100" << "14,50" << "PSI";
    // FF38 is -200, and 200 * 0.25 makes -50.00 Pa, or -0.05 kPa. In PSI that needs five decimals;
    // with the two of the kPa row it would show as zero.
    QTest::newRow("pascal") << 0xFE << 0xFF38 << "-50,00" << "-0,00725" << "PSI";
    // Nothing is converted in this row and the next, 3200 * 0.25 being 800 either way; the unit's
    // wording is what differs from the metric table.
    QTest::newRow("engine speed") << 0x07 << 3200 << "800,00" << "800,00" << "RPM";
    QTest::newRow("air flow") << 0x27 << 1234 << "12,34" << "12,34" << "gps";
    QTest::newRow("volts stay") << 0x0B << 450 << "0,450" << "0,450" << "V";
}

void tst_OnBoardTests::usUnits()
{
    QFETCH(int, id);
    QFETCH(int, raw);
    QFETCH(QString, metric);
    QFETCH(QString, us);
    QFETCH(QString, usUnit);
    const TestResult r = canTest(quint8(id), quint16(raw));
    QCOMPARE(texts(r, Units::Metric, QStringLiteral(",")).value, metric);
    const ResultTexts t = texts(r, Units::US, QStringLiteral(","));
    QCOMPARE(t.value, us);
    QCOMPARE(t.unit, usUnit);
}

// The bytes are service 46, monitor, test, scaling, then value, minimum and maximum at two bytes
// each. In the first row 01C2 is 450, between 0190 (400) and 01F4 (500).
void tst_OnBoardTests::passOrFail_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("passed");
    QTest::newRow("within") << bytes("4601010B01C2019001F4") << true;
    // All three are 400: a value equal to a limit passes, on either side.
    QTest::newRow("at the minimum") << bytes("4601010B019001900190") << true;
    // 501 against a maximum of 500, and in the next row 399 against a minimum of 400: one raw step
    // outside is a failure.
    QTest::newRow("above the maximum") << bytes("4601010B01F5019001F4") << false;
    QTest::newRow("below the minimum") << bytes("4601010B018F019001F4") << false;
    // Signed: FF38 (-200) lies between FE0C (-500) and 0000; read unsigned it would not.
    QTest::newRow("signed within") << bytes("460182FEFF38FE0C0000") << true;
    // FE00 is -512, just under the minimum FE0C (-500).
    QTest::newRow("signed below") << bytes("460182FEFE00FE0C0000") << false;
    // F0 is not in the scaling table, yet the comparison is signed as the texts are: -1 lies
    // between -2 and 1. Unsigned, 65535 would exceed the maximum of 1.
    QTest::newRow("undefined signed ID") << bytes("460182F0FFFFFFFE0001") << true;
}

// The verdict is the decoder's: canTests sets passed from the raw numbers, before any scaling or
// unit choice.
void tst_OnBoardTests::passOrFail()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, passed);
    const auto results = canTests(answer, 0x01, QStringLiteral("7E8"));
    QVERIFY(results);
    QCOMPARE(results->size(), 1);
    QCOMPARE(results->first().passed, passed);
}

// A CAN answer is the service byte plus nine bytes for each test, the monitor ID repeated at the
// head of every group: 10 bytes for one test, 28 for three. Any other length drops the whole
// answer.
void tst_OnBoardTests::canAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("mid");
    QTest::addColumn<int>("tests"); // -1: dropped
    QTest::newRow("one test") << bytes("4601010B01C2019001F4") << 1 << 1;
    QTest::newRow("three tests") << bytes("4601010B01C2019001F4010510005000000096018524000100000002") << 1 << 3;
    QTest::newRow("cut in a test") << bytes("4601010B01C2019001") << 1 << -1;
    // The first test is complete here, but it is not kept: 16 bytes do not fit 1 + 9n, and a
    // partly received answer yields nothing.
    QTest::newRow("cut in the second test") << bytes("4601010B01C2019001F4010510005000") << 1 << -1;
    QTest::newRow("one byte too many") << bytes("4601010B01C2019001F400") << 1 << -1;
    QTest::newRow("no test") << bytes("4601") << 1 << -1;
    QTest::newRow("another monitor") << bytes("4602010B01C2019001F4") << 1 << -1;
    // The length is right at 19 bytes; the group that begins with 02 is what rules it out, since
    // monitor 01 was asked for.
    QTest::newRow("a second monitor inside") << bytes("4601010B01C2019001F4020510005000000096") << 1 << -1;
    QTest::newRow("another service") << bytes("4501010B01C2019001F4") << 1 << -1;
}

// An answer that is dropped gives an empty optional, not an empty list. The decodable rows all
// begin with the same test, so one set of field checks serves them.
void tst_OnBoardTests::canAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, mid);
    QFETCH(int, tests);
    const auto results = canTests(answer, quint8(mid), QStringLiteral("7E8"));
    QCOMPARE(results.has_value(), tests >= 0);
    if (!results)
        return;
    QCOMPARE(results->size(), tests);
    const TestResult &first = results->first();
    QCOMPARE(first.unit, QStringLiteral("7E8"));
    QCOMPARE(first.tid, quint8(0x01));
    QCOMPARE(first.uas, quint8(0x0B));
    QCOMPARE(first.value, quint16(0x01C2));
    QCOMPARE(first.minimum, quint16(0x0190));
    QCOMPARE(first.maximum, quint16(0x01F4));
    if (tests > 1)
        QCOMPARE(results->at(1).tid, quint8(0x05));
}

// These answers have seven bytes: 46, test, component, value, and a single limit. The component's
// top bit tells which limit it is: 11 has a maximum, 81 is component 01 with a minimum. The side
// without a limit is shown as "-".
void tst_OnBoardTests::olderProtocolAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<bool>("passed");
    QTest::newRow("maximum kept") << bytes("46011100400080") << true << "-" << "128" << true;
    // 0090 is 144, above the limit of 128.
    QTest::newRow("maximum passed") << bytes("46011100900080") << true << "-" << "128" << false;
    // Value and limit are both 32, so a minimum that is just reached counts as passed.
    QTest::newRow("minimum reached") << bytes("46018100200020") << true << "32" << "-" << true;
    QTest::newRow("minimum missed") << bytes("46018100100020") << true << "32" << "-" << false;
    QTest::newRow("cut") << bytes("460181001000") << false << "" << "" << false;
    QTest::newRow("too long") << bytes("4601810010002000") << false << "" << "" << false;
    QTest::newRow("another test") << bytes("46028100100020") << false << "" << "" << false;
}

// The limit columns are fetched after the early return because dropped rows leave them blank. US
// units are asked for on purpose: without a scaling there is nothing to convert and the raw
// numbers must stay.
void tst_OnBoardTests::olderProtocolAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, decoded);
    const auto result = noCanTest(answer, 0x01, QStringLiteral("10"));
    QCOMPARE(result.has_value(), decoded);
    if (!result)
        return;
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(bool, passed);
    const ResultTexts t = texts(*result, Units::US, QStringLiteral("."));
    QCOMPARE(t.minimum, minimum);
    QCOMPARE(t.maximum, maximum);
    QCOMPARE(t.unit, QString()); // no scaling defined: raw
    QCOMPARE(result->passed, passed);
    // The top bit is the kind of limit and not part of the component, so 81 has to come out as 01
    // here and in the label.
    QCOMPARE(result->component, quint8(answer[2] & 0x7F));
    QCOMPARE(resultLabel(*result, QStringLiteral("English")),
             QStringLiteral("TID $01 / CID $%1").arg(result->component, 2, 16, QLatin1Char('0')));
}

// The bits count from the top of the first byte: index 0 is the ID after the base, index 31 the
// next bitmap's own ID. E0000001 from base 00 names 01, 02, 03 and 20.
void tst_OnBoardTests::supportedBitmaps()
{
    const auto can = supportedIds(bytes("4600E0000001"), 0x00);
    QVERIFY(can);
    QVERIFY((*can)[0] && (*can)[1] && (*can)[2] && !(*can)[3] && (*can)[31]);
    // The older protocols' form with a component byte before the bitmap.
    const auto older = supportedIds(bytes("46200080000000"), 0x20);
    QVERIFY(older);
    // With base 20, index 0 stands for ID 21. The 00 ahead of the bitmap must be skipped, or the
    // 80 would land on index 8.
    QVERIFY((*older)[0] && !(*older)[1]);
    QVERIFY(!supportedIds(bytes("4600E00000"), 0x00));  // cut
    QVERIFY(!supportedIds(bytes("4620E0000001"), 0x00)); // another bitmap
    QVERIFY(!supportedIds(bytes("4100E0000001"), 0x00)); // another service
}

// Sensor monitors run in fours per bank: 0B is the eleventh, so bank 3, sensor 3. Heaters repeat
// this from 41, which makes 45 bank 2, sensor 1. Misfire cylinders start at A2, so AD is cylinder
// 12.
void tst_OnBoardTests::names_data()
{
    QTest::addColumn<int>("mid");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("B1S1") << 0x01 << "English" << "O2 Sensor Monitor Bank 1 - Sensor 1";
    QTest::newRow("B3S3") << 0x0B << "English" << "O2 Sensor Monitor Bank 3 - Sensor 3";
    QTest::newRow("B4S4 German") << 0x10 << "German" << "Lambdasonde Bank 4 - Sonde 4";
    QTest::newRow("heater B2S1 French") << 0x45 << "French" << "Chauffage sonde à oxygène banc 2 - sonde 1";
    QTest::newRow("catalyst B2") << 0x22 << "English" << "Catalyst Monitor Bank 2";
    QTest::newRow("EVAP 0.040") << 0x3B << "German" << "Tankentlüftung (Leck 0,040\")";
    QTest::newRow("misfire general") << 0xA1 << "English" << "Misfire Monitor General Data";
    QTest::newRow("misfire cylinder 12") << 0xAD << "French" << "Ratés d'allumage cylindre 12";
    QTest::newRow("boost B2") << 0x86 << "English" << "Boost Pressure Control Monitor Bank 2";
    QTest::newRow("particulate filter") << 0xB1 << "German" << "Partikelfilter Bank 2";
    // A language without monitor names of its own falls back to English.
    QTest::newRow("Italian takes English") << 0x71 << "Italiano" << "Secondary Air Monitor 1";
    // An ID with no name gives its number, in the same form for every language. A0 in the next row
    // does too, as it is a bitmap and not a monitor.
    QTest::newRow("reserved") << 0x25 << "German" << "MID $25";
    QTest::newRow("supported bitmap") << 0xA0 << "English" << "MID $A0";
}

void tst_OnBoardTests::names()
{
    QFETCH(int, mid);
    QFETCH(QString, language);
    QFETCH(QString, name);
    QCOMPARE(monitorName(quint8(mid), language), name);
}

void tst_OnBoardTests::testNamesAsTheOxygenSensorWindow_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "German", "French"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Test IDs 01 to 0A are the oxygen-sensor window's tests: the same words as its texts 927 to 936.
void tst_OnBoardTests::testNamesAsTheOxygenSensorWindow()
{
    // The language is saved before the window's texts are loaded, so that Lang and testName() are
    // compared in the same one.
    QFETCH(QString, language);
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    QVERIFY(LoadWindowTexts(QStringLiteral("O2SENSORS"), 899));
    for (int tid = 0x01; tid <= 0x0A; ++tid)
        QCOMPARE(testName(quint8(tid), language), Lang[927 + tid - 1]);
    // 0B has a name beyond the window's ten tests; 0D has none and gives an empty text, unlike
    // monitorName(), which falls back to the number.
    QVERIFY(!testName(0x0B, language).isEmpty() && testName(0x0D, language).isEmpty());
}

// ---- Reading through the link ----------------------------------------------------------------

void tst_OnBoardTests::connect(const sim::Car &car)
{
    QVERIFY2(m_link.connect(sim::presets::elm327v21(), car), qPrintable(m_link.errorText()));
    QVERIFY(LinkConnected);
}

// Keeps the order and the repeats, so a request that was sent again appears twice. Adapter
// commands and other services are filtered out by the leading 06.
QStringList tst_OnBoardTests::requestsSent() const
{
    QStringList requests;
    const QStringList lines = m_link.simulator().receivedLines().mid(m_mark);
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("06")))
            requests << line;
    return requests;
}

// The bitmaps come first in the expected requests, then the monitors they name. Monitor 03 is
// asked for but adds no result, so six requests give four lines on CAN.
void tst_OnBoardTests::readingOverTheLink_data()
{
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<QString>("protocolClass");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("results"); // label, value, minimum, maximum, unit, pass
    const QStringList canRequests{"0600", "0620", "0601", "0602", "0603", "0621"};
    // Fields are joined by "|", and an empty unit leaves "||". The catalyst line ends in 0 because
    // 0.6016 is over its maximum of 0.5000.
    const QStringList canResults{
        "O2 Sensor Monitor Bank 1 - Sensor 1 $01|0.450|0.400|0.500|V|1",
        "O2 Sensor Monitor Bank 1 - Sensor 1 $05|80|0|150|ms|1",
        "O2 Sensor Monitor Bank 1 - Sensor 2 $82|-50.00|-125.00|0.00|Pa|1",
        "Catalyst Monitor Bank 1 $80|0.6016|0.0000|0.5000||0",
    };
    QTest::newRow("CAN 11-bit") << sim::presets::onBoardTestsCan11() << "CAN11" << "7E8" << canRequests << canResults;
    QTest::newRow("CAN 29-bit") << sim::presets::onBoardTestsCan29() << "CAN29" << "10" << canRequests << canResults;
    // Each bitmap's last bit leads on to the next, up to A0 with the misfire monitors.
    sim::Car chained = sim::presets::fullCan11();
    sim::Ecu &engine = chained.ecus[0];
    // 00 00 00 01 sets the last bit alone: no monitor in this range, but the next bitmap exists.
    for (const char *base : {"00", "20", "40", "60", "80"})
        engine.answer("06" + QString::fromLatin1(base), sim::hex(QByteArray("46 ").append(base).append(" 00 00 00 01")));
    // C0 names A1 and A2, and the clear last bit ends the chain, so 06C0 is not expected. A2 holds
    // 0041 (65) against a maximum of 0032 (50) and therefore fails.
    engine.answer("06A0", sim::hex("46 A0 C0 00 00 00"))
        .answer("06A1", sim::hex("46 A1 0B 24 00 03 00 00 00 C8"))
        .answer("06A2", sim::hex("46 A2 0C 24 00 41 00 00 00 32"));
    QTest::newRow("bitmaps up to A0")
        << chained << "CAN11" << "7E8" << QStringList{"0600", "0620", "0640", "0660", "0680", "06A0", "06A1", "06A2"}
        << QStringList{"Misfire Monitor General Data $0B|3|0|200||1", "Misfire Cylinder 1 Data $0C|65|0|50||0"};
    // Here the requests name tests instead of monitors. 0601 brings two results, for components 11
    // and 12, which is why the label carries the component.
    QTest::newRow("ISO 9141-2") << sim::presets::onBoardTestsIso9141() << "NOCAN" << "10"
                                << QStringList{"0600", "0601", "0602", "0603"}
                                << QStringList{"TID $01 / CID $11 $01|64|-|128||1", "TID $01 / CID $12 $01|144|-|128||0",
                                               "TID $02 / CID $01 $02|16|32|-||0"};
}

void tst_OnBoardTests::readingOverTheLink()
{
    QFETCH(sim::Car, car);
    QFETCH(QString, protocolClass);
    QFETCH(QString, unit);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, results);
    connect(car);
    QCOMPARE(ProtocolClass, protocolClass);
    // Taken after connecting, so that nothing sent while the link was set up counts as part of the
    // reading.
    m_mark = m_link.simulator().receivedLines().size();
    const Reading &reading = read();
    // Only the IDs the bitmaps name are asked for, each once; 03 is named but never answers.
    QCOMPARE(requestsSent(), requests);
    QVERIFY(reading.read && reading.supported);
    QStringList shown;
    for (const TestResult &r : reading.results) {
        QCOMPARE(r.unit, unit);
        const ResultTexts t = texts(r, Units::Metric, QStringLiteral("."));
        shown << QStringList{resultLabel(r, QStringLiteral("English")) + QStringLiteral(" $")
                                 + QString::number(r.tid, 16).toUpper().rightJustified(2, QLatin1Char('0')),
                             t.value, t.minimum, t.maximum, t.unit, QString::number(r.passed)}
                     .join(QLatin1Char('|'));
    }
    QCOMPARE(shown, results);
    // The addresses are compared, not the contents: read() returns a reference to the kept
    // reading, not a copy of it.
    QCOMPARE(&lastReading(), &reading);
}

// The car has a second unit with a result of its own, yet the four results are the engine's,
// because connecting left 7E8 chosen.
void tst_OnBoardTests::chosenUnitOnly()
{
    connect(sim::presets::onBoardTestsCan11({true, false}));
    QVERIFY(ECUChoice.startsWith(QLatin1String("&H7E8")));
    const Reading &reading = read();
    QCOMPARE(reading.results.size(), 4);
    for (const TestResult &r : reading.results)
        QCOMPARE(r.unit, QStringLiteral("7E8"));
}

void tst_OnBoardTests::bothUnitsWithoutAChoice_data()
{
    QTest::addColumn<sim::Car>("car");
    QTest::newRow("each its own monitors") << sim::presets::onBoardTestsCan11({true, false});
    // The transmission answers monitor 02 too, which its bitmap does not name: not its result.
    sim::Car unnamed = sim::presets::onBoardTestsCan11({true, false});
    // A well-formed answer that would decode without trouble; only the unit's own bitmap can rule
    // it out.
    unnamed.ecus[1].answer("0602", sim::hex("46 02 82 FE FF 38 FE 0C 00 00"));
    QTest::newRow("answer to a monitor not named") << unnamed;
}

void tst_OnBoardTests::bothUnitsWithoutAChoice()
{
    QFETCH(sim::Car, car);
    connect(car);
    // Cleared after connecting, since connecting is what fills it in.
    ECUChoice.clear(); // every answer counts
    const Reading &reading = read();
    QStringList units;
    for (const TestResult &r : reading.results)
        units << r.unit + QLatin1Char(':') + QString::number(r.mid, 16);
    // The transmission names only monitor 01: its one test follows the engine's.
    QCOMPARE(units, (QStringList{"7E8:1", "7E8:1", "7E8:2", "7E8:21", "7E9:1"}));
    QCOMPARE(texts(reading.results.last(), Units::Metric, QStringLiteral(".")).value, QStringLiteral("0.500"));
}

// Each car loses the one result of ID 02: four become three on CAN, three become two on ISO
// 9141-2.
void tst_OnBoardTests::cutAnswerIsDropped_data()
{
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<int>("left");
    QTest::newRow("CAN") << sim::presets::onBoardTestsCan11({false, true}) << 3;
    QTest::newRow("ISO 9141-2") << sim::presets::onBoardTestsIso9141({false, true}) << 2;
}

void tst_OnBoardTests::cutAnswerIsDropped()
{
    QFETCH(sim::Car, car);
    QFETCH(int, left);
    connect(car);
    const Reading &reading = read();
    QCOMPARE(reading.results.size(), left);
    // The ID that was asked for is the monitor on CAN and the test on the older protocols, so the
    // check depends on r.can.
    for (const TestResult &r : reading.results)
        QVERIFY(r.can ? r.mid != 0x02 : r.tid != 0x02);
    // Left out, but kept as a monitor whose answer did not decode.
    QCOMPARE(reading.unread.size(), 1);
    QCOMPARE(reading.unread[0].id, quint8(0x02));
    QCOMPARE(reading.unread[0].unit, reading.results.first().unit);
    // A cut answer is still an answer; unanswered is kept for a car that fell silent.
    QVERIFY(!reading.unanswered);
}

// Silence ends the reading at once, without a repeat. A bare prompt or a damaged line is asked
// once more. After silence at 0601 the remaining monitors are not asked for, while supported stays
// true from the bitmaps.
void tst_OnBoardTests::silenceOrDamageIsNoCarWithoutTests_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("unanswered");
    QTest::addColumn<bool>("supported");
    QTest::newRow("silent at the first bitmap") << "0600" << sim::Fault::Silence << QStringList{"0600"} << true << false;
    QTest::newRow("prompt alone to the first bitmap")
        << "0600" << sim::Fault::Empty << QStringList{"0600", "0600"} << true << false;
    QTest::newRow("silent after the bitmaps")
        << "0601" << sim::Fault::Silence << QStringList{"0600", "0620", "0601"} << true << true;
    QTest::newRow("bitmap damaged twice")
        << "0600" << sim::Fault::NoiseInLine << QStringList{"0600", "0600"} << false << false;
}

void tst_OnBoardTests::silenceOrDamageIsNoCarWithoutTests()
{
    QFETCH(QString, request);
    QFETCH(sim::Fault::Kind, kind);
    QFETCH(bool, unanswered);
    connect(sim::presets::onBoardTestsCan11());
    // Set after connecting and for one request, so the other answers come through undisturbed.
    m_link.simulator().chip().setFault(request, sim::Fault(kind));
    m_mark = m_link.simulator().receivedLines().size();
    const Reading &reading = read();
    // QTEST compares with the named column of the current row, so no QFETCH is needed for it.
    QTEST(requestsSent(), "sent");
    QCOMPARE(reading.unanswered, unanswered);
    QTEST(reading.supported, "supported");
    // In these rows exactly one of the two flags is set: either the car went silent, or its list
    // came back damaged.
    QCOMPARE(reading.listUnreadable, !unanswered);
    QVERIFY(reading.results.isEmpty());
}

// A car that does not offer the service is a completed reading: read is true, supported is false,
// and 0600 is not repeated as it is after a damaged answer.
void tst_OnBoardTests::carWithoutServiceSix()
{
    connect(sim::presets::fullCan11());
    m_mark = m_link.simulator().receivedLines().size();
    const Reading &reading = read();
    QVERIFY(reading.read);
    QVERIFY(!reading.supported);
    QVERIFY(reading.results.isEmpty());
    QCOMPARE(requestsSent(), QStringList{"0600"});
}

void tst_OnBoardTests::portClosedReadsNothing()
{
    connect(sim::presets::onBoardTestsCan11());
    ClosePortRequested = true;
    Link::instance().ClosePort();
    // Taken after closing, so what is checked is that read() itself sends nothing on a closed
    // port.
    m_mark = m_link.simulator().receivedLines().size();
    const Reading &reading = read();
    QVERIFY(reading.results.isEmpty());
    QVERIFY(requestsSent().isEmpty());
}

// Needs no connection. Exactly one result fails, so both verdicts are there to be shown, and the
// reading is kept in the same place as a real one until forgetReading() empties it.
void tst_OnBoardTests::simulatedReading()
{
    const Reading &reading = showSimulated();
    QVERIFY(reading.read && reading.supported);
    QVERIFY(reading.results.size() >= 8);
    int failed = 0;
    for (const TestResult &r : reading.results) {
        QCOMPARE(r.unit, QStringLiteral("7E8"));
        failed += r.passed ? 0 : 1;
    }
    QCOMPARE(failed, 1);
    QCOMPARE(&lastReading(), &reading);
    forgetReading();
    QVERIFY(!lastReading().read && lastReading().results.isEmpty());
}

// The test class with its Q_OBJECT is declared in this .cpp, so the generated moc code is included
// below, where the class is already known.
QTEST_MAIN(tst_OnBoardTests)
#include "tst_onboardtests.moc"
