// PID value formulas and unit texts: the pure table over data bytes, then PIDValue and PIDUnit
// over the reply buffer, the calculator bytes, the stored units, the language and the locale.
#include "common/General.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/Settings.h"
#include "support/CoreTestEnvironment.h"

#include <QLocale>
#include <QRandomGenerator>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <QtTest>

using PIDCalcs::Units;

namespace {

// The rounding as the shortest decimal text of the double reads, with the toolkit's formatting:
// what the integer rounding and the hand-written text must give for every value.
QString textRounded(double value, int decimals, int pattern, const QString &point)
{
    // A finite double in fixed notation needs at most about 310 characters when large and under
    // 350 when tiny, so 400 always hold the text and the error code needs no check.
    char buffer[400];
    // Without a precision argument to_chars gives the fewest digits that read back as the same
    // double. 2.675 therefore arrives as "2.675", although the binary value lies slightly below
    // it, and the rounding works on what a reader sees.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string_view digits(buffer, res.ptr - buffer);
    // The sign is taken from the text, so -0.0 counts as negative here. The digits are then
    // rounded as a magnitude, and the sign is put back at the end if something is left to carry
    // it.
    const bool negative = digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    const auto dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    // Counts the value in steps of 10^-decimals, so the rounding is done in integers. 2.675 with
    // two decimals gives 267 and leaves "5" to decide the rounding.
    qint64 units = 0;
    for (const char c : whole)
        units = units * 10 + (c - '0');
    // Digits the text does not have count as zero: 3 with two decimals becomes 300.
    for (int i = 0; i < decimals; ++i)
        units = units * 10 + (i < int(fraction.size()) ? fraction[i] - '0' : 0);
    // Half to even on the cut digits. 2.675 leaves 267 and "5", and the odd 267 goes up to 268;
    // 0.125 leaves 12 and "5", and the even 12 stays.
    if (int(fraction.size()) > decimals) {
        const std::string_view rest = fraction.substr(decimals);
        // A leading 5 is above half only if a digit other than zero follows it. 2.50001 cut to
        // whole numbers leaves "50001" and goes up, where 2.5 would stay at 2.
        const bool above = rest.front() > '5' || (rest.front() == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
        if (above || (rest.front() == '5' && units % 2 != 0))
            ++units;
    }
    qint64 scale = 1;
    for (int i = 0; i < pattern; ++i)
        scale *= 10;
    // The power of ten between the two precisions. It is 1 when they are equal, and then the next
    // step changes nothing.
    qint64 shift = 1;
    for (int i = 0; i < std::abs(pattern - decimals); ++i)
        shift *= 10;
    // The second rounding, from the rounded decimals to the places shown, takes halves away from
    // zero, unlike the first. 0.245 with three decimals and two places is 245, and (245 + 5) / 10
    // gives 25, shown as 0.25. With more places than decimals it only appends zeros: 3 becomes
    // 3000, shown as 3.000.
    const qint64 magnitude = pattern >= decimals ? units * shift : (units + shift / 2) / shift;
    QString text = QString::number(magnitude / scale);
    // The remainder is padded to the full width, otherwise 1005 at two places would read 10.5
    // instead of 10.05.
    if (pattern > 0)
        text += point + QStringLiteral("%1").arg(magnitude % scale, pattern, 10, QLatin1Char('0'));
    // The minus depends on the rounded magnitude, not on the input: -0.004 at two places has
    // magnitude 0 and reads 0.00.
    if (negative && magnitude != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Turns hex text into the bytes A to D. Bytes not given stay zero and those past the fourth are
// dropped, so an empty text stands for a reply of zeros.
PIDCalcs::DataBytes bytes(const QByteArray &hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    PIDCalcs::DataBytes data{};
    for (int i = 0; i < raw.size() && i < 4; ++i)
        data[i] = quint8(raw[i]);
    return data;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once for each row.
class tst_PIDCalcs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void values_data();
    void values();
    void unlistedPidsHaveNoValueOrUnit_data();
    void unlistedPidsHaveNoValueOrUnit();
    void units_data();
    void units();
    void timeUnitsFollowTheExactLanguageName_data();
    void timeUnitsFollowTheExactLanguageName();
    void rounding_data();
    void rounding();
    void roundingAgreesWithTheDecimalTextOverManyValues();

    void freezeFrameReadsDataFromElementFour();
    void calculatorModeStoresTypedBytes();
    void unitsFollowTheStoredChoiceOnEveryCall();
    void decodeFirstValuePicksTheValue();
    void requestPidMustBeTwoUpperCaseHexDigits();
    void commaLocaleSeparator();

private:
    std::unique_ptr<CoreTestEnvironment> m_env;
};

void tst_PIDCalcs::initTestCase()
{
    // One environment serves the whole run, so settings and globals outlast a single case; init
    // has to put them back.
    m_env = std::make_unique<CoreTestEnvironment>();
}

void tst_PIDCalcs::cleanupTestCase()
{
    m_env.reset();
}

// Runs before each test function and again before each of its data rows. PIDValue and PIDUnit take
// their inputs from these globals, so a case may rely on metric units, the first value and a
// zeroed buffer unless it sets something else.
void tst_PIDCalcs::init()
{
    Settings::clearAll(); // the units an earlier case stored
    RxBuf.fill(0);
    DecodeFirstValue = true;
    CalculatorMode = false;
    Language = QStringLiteral("English");
    QLocale::setDefault(QLocale::c());
}

void tst_PIDCalcs::cleanup()
{
    // A failed comparison returns from the test function at once, so the locale is restored here,
    // where it happens whatever the outcome.
    QLocale::setDefault(QLocale::c());
}

// The data column holds the bytes A to D in hex, and first chooses between the two values of a PID
// that has two. The expected texts fix the number of places as well as the number, so -40 and
// -40.0 are different results.
void tst_PIDCalcs::values_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("us");

    QTest::newRow("04 load, full") << 0x04 << QByteArray("FF") << true << "100.00" << "100.00";
    QTest::newRow("4C throttle, half") << 0x4C << QByteArray("80") << true << "50.20" << "50.20";
    QTest::newRow("05 coolant, lowest") << 0x05 << QByteArray("00") << true << "-40" << "-40.0";
    QTest::newRow("05 coolant, highest") << 0x05 << QByteArray("FF") << true << "215" << "419.0";
    QTest::newRow("46 ambient, 1 C") << 0x46 << QByteArray("29") << true << "1" << "33.8";
    QTest::newRow("06 trim, lowest") << 0x06 << QByteArray("00") << true << "-100.0" << "-100.0";
    QTest::newRow("06 trim, zero") << 0x06 << QByteArray("80") << true << "0.00" << "0.00";
    // The trims are (A - 128) * 100 / 128. 0x84 gives 4 * 100 / 128 = 3.125, an exact tie that
    // goes to the even 3.12, while 9.375 two rows below goes up to 9.38.
    QTest::newRow("07 trim, 3.125 to even") << 0x07 << QByteArray("84") << true << "3.12" << "3.12";
    QTest::newRow("08 trim, -3.125 to even") << 0x08 << QByteArray("7C") << true << "-3.12" << "-3.12";
    QTest::newRow("09 trim, 9.375 to even") << 0x09 << QByteArray("8C") << true << "9.38" << "9.38";
    QTest::newRow("06 second bank from B") << 0x06 << QByteArray("8000") << false << "-100.0" << "-100.0";
    QTest::newRow("0A fuel pressure, highest") << 0x0A << QByteArray("FF") << true << "765" << "110.95";
    QTest::newRow("0A fuel pressure, 1.305 away from zero") << 0x0A << QByteArray("03") << true << "9" << "1.31";
    QTest::newRow("0B manifold") << 0x0B << QByteArray("64") << true << "100" << "14.50";
    QTest::newRow("33 barometric") << 0x33 << QByteArray("65") << true << "101" << "14.65";
    QTest::newRow("0C engine speed") << 0x0C << QByteArray("1AF8") << true << "1726" << "1726";
    // Engine speed is the 16-bit number divided by 4: 0x0C82 is 3202, so 800.5, which goes to the
    // even 800. 0x0C86 is 3206, so 801.5, which goes to 802.
    QTest::newRow("0C 800.5 to even") << 0x0C << QByteArray("0C82") << true << "800" << "800";
    QTest::newRow("0C 801.5 to even") << 0x0C << QByteArray("0C86") << true << "802" << "802";
    QTest::newRow("0C no data") << 0x0C << QByteArray() << true << "0" << "0";
    QTest::newRow("0D vehicle speed") << 0x0D << QByteArray("FF") << true << "255" << "158.45";
    QTest::newRow("0E timing, lowest") << 0x0E << QByteArray("00") << true << "-64.0" << "-64.0";
    QTest::newRow("0E timing, half degree") << 0x0E << QByteArray("81") << true << "0.5" << "0.5";
    QTest::newRow("10 air flow, not converted") << 0x10 << QByteArray("0100") << true << "2.56" << "2.56";
    QTest::newRow("14 sensor volt, 1.275 to even") << 0x14 << QByteArray("FF") << true << "1.28" << "1.28";
    QTest::newRow("1B sensor volt") << 0x1B << QByteArray("5A") << true << "0.45" << "0.45";
    QTest::newRow("1B sensor trim from B") << 0x1B << QByteArray("5A00") << false << "-100.0" << "-100.0";
    QTest::newRow("1F run time") << 0x1F << QByteArray("0100") << true << "256" << "256";
    QTest::newRow("21 MIL distance, km in both") << 0x21 << QByteArray("0100") << true << "256" << "256";
    QTest::newRow("4E time since clear") << 0x4E << QByteArray("FFFF") << true << "65535" << "65535";
    QTest::newRow("22 rail vacuum") << 0x22 << QByteArray("0100") << true << "20.2" << "2.93";
    QTest::newRow("23 rail pressure, US cut down") << 0x23 << QByteArray("0100") << true << "2560" << "371";
    QTest::newRow("23 rail pressure, highest") << 0x23 << QByteArray("FFFF") << true << "655350" << "95045";
    // 0x8000 must read 0.999 and not 1.000, so the factor is a little below 1/32768. Replacing it
    // with the exact fraction would change this text.
    QTest::newRow("24 equivalence ratio") << 0x24 << QByteArray("80002000") << true << "0.999" << "0.999";
    QTest::newRow("2B wide voltage from C D") << 0x2B << QByteArray("0000FFFF") << false << "7.995" << "7.995";
    QTest::newRow("2D EGR error, lowest") << 0x2D << QByteArray("00") << true << "-100.0" << "-100.0";
    QTest::newRow("30 warm-ups") << 0x30 << QByteArray("0A") << true << "10" << "10";
    QTest::newRow("31 distance, US cut down") << 0x31 << QByteArray("FFFF") << true << "65535" << "40721";
    QTest::newRow("32 vapour, zero") << 0x32 << QByteArray("0000") << true << "0" << "0.000";
    // A and B form a signed 16-bit number in quarters: 0x8000 is -32768, so -8192, and 0x7FFF is
    // 32767, so 8191.75, shown as 8192.
    QTest::newRow("32 vapour, lowest") << 0x32 << QByteArray("8000") << true << "-8192" << "-1.188";
    QTest::newRow("32 vapour, highest") << 0x32 << QByteArray("7FFF") << true << "8192" << "1.188";
    QTest::newRow("32 vapour, -0.25 shows no minus") << 0x32 << QByteArray("FFFF") << true << "0" << "0.000";
    QTest::newRow("32 vapour, 0.5 to even") << 0x32 << QByteArray("0002") << true << "0" << "0.000";
    QTest::newRow("32 vapour, 1.5 to even") << 0x32 << QByteArray("0006") << true << "2" << "0.000";
    QTest::newRow("34 ratio") << 0x34 << QByteArray("80000000") << true << "0.999" << "0.999";
    QTest::newRow("34 current, lowest") << 0x34 << QByteArray("00000000") << false << "-128.0" << "-128.0";
    QTest::newRow("34 current, zero") << 0x34 << QByteArray("00008000") << false << "0.000" << "0.000";
    // The current is the 16-bit number from C and D divided by 256, less 128. 0x8003 gives 3 / 256
    // = 0.0117, which is rounded to two decimals but shown with three places, hence 0.010.
    QTest::newRow("34 current, 0.0117 to 0.010") << 0x34 << QByteArray("00008003") << false << "0.010" << "0.010";
    // The number of places changes at -99: 0x1C80 is 28.5 - 128 = -99.5 and shows one place, while
    // 0x1D00 is exactly -99 and still shows three.
    QTest::newRow("3B current, -99.5 below -99") << 0x3B << QByteArray("00001C80") << false << "-99.5" << "-99.5";
    QTest::newRow("3B current, -99 not below") << 0x3B << QByteArray("00001D00") << false << "-99.000" << "-99.000";
    QTest::newRow("3C catalyst, 0 C") << 0x3C << QByteArray("0190") << true << "0.0" << "32.0";
    QTest::newRow("3F catalyst, highest") << 0x3F << QByteArray("FFFF") << true << "6513.5" << "11756.3";
    QTest::newRow("42 module voltage") << 0x42 << QByteArray("3039") << true << "12.345" << "12.345";
    QTest::newRow("43 absolute load") << 0x43 << QByteArray("0100") << true << "100" << "100";
    QTest::newRow("44 commanded ratio") << 0x44 << QByteArray("8000") << true << "0.999" << "0.999";
}

// The table function gets units, value choice and decimal point as arguments, so these rows depend
// on neither the reply buffer nor the settings.
void tst_PIDCalcs::values()
{
    QFETCH(int, pid);
    QFETCH(QByteArray, data);
    QFETCH(bool, first);
    QFETCH(QString, metric);
    QFETCH(QString, us);
    const QString point = QStringLiteral(".");
    QCOMPARE(PIDCalcs::valueText(quint8(pid), bytes(data), Units::Metric, first, point), metric);
    QCOMPARE(PIDCalcs::valueText(quint8(pid), bytes(data), Units::US, first, point), us);
}

void tst_PIDCalcs::unlistedPidsHaveNoValueOrUnit_data()
{
    QTest::addColumn<int>("pid");
    // FF is left out on purpose: it has no value, but it does have a unit.
    for (const int pid : {0x00, 0x01, 0x03, 0x12, 0x13, 0x1C, 0x1D, 0x1E, 0x20, 0x40, 0x41, 0x4F, 0xFE})
        QTest::newRow(qPrintable(ByteToHex(quint8(pid)))) << pid;
}

void tst_PIDCalcs::unlistedPidsHaveNoValueOrUnit()
{
    QFETCH(int, pid);
    for (const Units units : {Units::Metric, Units::US}) {
        // The data bytes are not zero, so an empty text comes from the PID and not from empty
        // data. QString comparison treats null and empty as equal, so either passes.
        QCOMPARE(PIDCalcs::valueText(quint8(pid), bytes("12345678"), units, true, "."), QString());
        QCOMPARE(PIDCalcs::unitText(quint8(pid), units, true, false), QString());
    }
}

void tst_PIDCalcs::units_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("us");

    QTest::newRow("04") << 0x04 << true << "%" << "%";
    QTest::newRow("2D") << 0x2D << true << "%" << "%";
    QTest::newRow("43") << 0x43 << true << "%" << "%";
    QTest::newRow("08 second bank") << 0x08 << false << "%" << "%";
    QTest::newRow("0F") << 0x0F << true << "°C" << "°F";
    QTest::newRow("3E catalyst, converted in US") << 0x3E << true << "°C" << "°F";
    QTest::newRow("0A") << 0x0A << true << "kPa" << "PSI";
    QTest::newRow("23") << 0x23 << true << "kPa" << "PSI";
    QTest::newRow("0C") << 0x0C << true << "U/min" << "RPM";
    QTest::newRow("0D") << 0x0D << true << "km/h" << "Mph";
    QTest::newRow("0E") << 0x0E << true << "°" << "°";
    QTest::newRow("10") << 0x10 << true << "g/s" << "gps";
    QTest::newRow("14 first") << 0x14 << true << "Volt" << "Volt";
    QTest::newRow("1B second") << 0x1B << false << "%" << "%";
    QTest::newRow("42") << 0x42 << true << "Volt" << "Volt";
    QTest::newRow("FF battery") << 0xFF << true << "Volt" << "Volt";
    QTest::newRow("1F") << 0x1F << true << "Seconds" << "Seconds";
    // The distance of 21 stays in km for US units, matching its unconverted value, while 31
    // changes to miles in both value and unit.
    QTest::newRow("21") << 0x21 << true << "km" << "km";
    QTest::newRow("30") << 0x30 << true << "Times" << "Times";
    QTest::newRow("31") << 0x31 << true << "km" << "Mi";
    QTest::newRow("32") << 0x32 << true << "Pa" << "PSI";
    QTest::newRow("24 first") << 0x24 << true << "Lambda" << "Lambda";
    QTest::newRow("2B second") << 0x2B << false << "Volt" << "Volt";
    QTest::newRow("34 first") << 0x34 << true << "Lambda" << "Lambda";
    QTest::newRow("3B second") << 0x3B << false << "mA" << "mA";
    QTest::newRow("44") << 0x44 << true << "Lambda" << "Lambda";
    QTest::newRow("4D") << 0x4D << true << "Minutes" << "Minutes";
}

void tst_PIDCalcs::units()
{
    QFETCH(int, pid);
    QFETCH(bool, first);
    QFETCH(QString, metric);
    QFETCH(QString, us);
    QCOMPARE(PIDCalcs::unitText(quint8(pid), Units::Metric, first, false), metric);
    QCOMPARE(PIDCalcs::unitText(quint8(pid), Units::US, first, false), us);
}

void tst_PIDCalcs::timeUnitsFollowTheExactLanguageName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("German") << "German" << "Sekunden" << "Minuten";
    QTest::newRow("English") << "English" << "Seconds" << "Minutes";
    QTest::newRow("French") << "French" << "Seconds" << "Minutes";
    // The language name is compared with its case, so this spelling falls back to the English
    // words.
    QTest::newRow("german in lower case") << "german" << "Seconds" << "Minutes";
}

void tst_PIDCalcs::timeUnitsFollowTheExactLanguageName()
{
    QFETCH(QString, language);
    QFETCH(QString, seconds);
    QFETCH(QString, minutes);
    Language = language;
    // The choice of units must not affect the time words, so each language is checked under both
    // settings.
    for (const QString &units : {QStringLiteral("metric"), QStringLiteral("us")}) {
        Settings::save("US_METRIC", units);
        QCOMPARE(PIDUnit("011F"), seconds);
        QCOMPARE(PIDUnit("014D"), minutes);
        QCOMPARE(PIDUnit("014E"), minutes);
        // Only the times have German words.
        QCOMPARE(PIDUnit("010C"), units == "metric" ? QStringLiteral("U/min") : QStringLiteral("RPM"));
    }
}

void tst_PIDCalcs::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("half to even, down") << 0.125 << 2 << 2 << "0.12";
    QTest::newRow("half to even, up") << 0.375 << 2 << 2 << "0.38";
    // The nearest double to 2.675 is slightly smaller, so rounding the binary value would give
    // 2.67. The expected 2.68 comes from the decimal text.
    QTest::newRow("decimal half not exact in binary") << 2.675 << 2 << 2 << "2.68";
    QTest::newRow("negative half to even") << -2.5 << 0 << 0 << "-2";
    QTest::newRow("just above half") << 2.50001 << 0 << 0 << "3";
    QTest::newRow("pattern pads") << 3.0 << 0 << 3 << "3.000";
    // Two roundings in a row: three decimals keep 0.245, then two places take the half away from
    // zero to 0.25. Half to even would give 0.24.
    QTest::newRow("pattern half away from zero") << 0.245 << 3 << 2 << "0.25";
    QTest::newRow("pattern negative half away") << -0.245 << 3 << 2 << "-0.25";
    QTest::newRow("rounded negative zero") << -0.004 << 2 << 2 << "0.00";
}

void tst_PIDCalcs::rounding()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, pattern);
    QFETCH(QString, text);
    QCOMPARE(PIDCalcs::roundedText(value, decimals, pattern, "."), text);
}

void tst_PIDCalcs::roundingAgreesWithTheDecimalTextOverManyValues()
{
    // Every (decimals, pattern) pair the formulas and the statistics use, each decimal point kind.
    const std::pair<int, int> formats[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {3, 3}, {2, 1}, {2, 3}};
    const QString points[] = {QStringLiteral("."), QStringLiteral(","), QStringLiteral("::")};
    // A fixed seed gives the same values on each run, so a mismatch can be reproduced.
    QRandomGenerator random(25);
    // Compares the two implementations for one value in each format and with each decimal point.
    // The two-character point shows that the separator may be longer than one character.
    auto check = [&](double value) {
        for (const auto &[decimals, pattern] : formats)
            for (const QString &point : points)
                QCOMPARE(PIDCalcs::roundedText(value, decimals, pattern, point),
                         textRounded(value, decimals, pattern, point));
    };
    for (int i = 0; i < 20000; ++i) {
        // The range goes past 65535 on both sides of zero, beyond what two data bytes can hold.
        const double count = double(random.bounded(-70000, 70000));
        check(count);
        // Dividing by 2, 4, 8 and 16 is exact in binary, so these four lines produce true ties,
        // such as 0.125 at two decimals.
        check(count / 2);
        check(count / 4);
        check(count / 8);
        check(count / 16);
        check(count * 100 / 255); // the percentage formulas
        // Thousandths bring decimal ties that binary cannot hold exactly, such as 2.675.
        check(count / 1000);
        // The subtraction and addition can leave an error in the last bits, so a result may lie
        // just beside a tie, and both sides must see it on the same side.
        check(count / 200 - 1.28 + 0.005);
        // Spreads the magnitudes from below a millionth up to 5 * 10^12. Even with three more
        // digits that stays far inside qint64, which both the counting and the scaling in
        // textRounded need.
        check((random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-6, 14)));
    }
    // The large values lie around 2^40. 0.9995 at three decimals is 999 and a tie, so it goes to
    // 1000 and the carry must reach the whole part: 1.000. -0.0 must show no minus.
    for (const double edge : {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.0625, -0.0625, 1099511627775.875, 1099511627776.0,
                              -1099511627776.5, 0.0005, 0.0015, 0.9995, -0.9995})
        check(edge);
}

void tst_PIDCalcs::freezeFrameReadsDataFromElementFour()
{
    RxBuf[1] = 0x42;
    RxBuf[2] = 0x23;
    RxBuf[3] = 0x00; // frame number
    RxBuf[4] = 0x01;
    RxBuf[5] = 0x00;
    // Service 02 has the frame number in element 3, so the data starts at 4: 0x0100 is 256, times
    // 10 is 2560.
    QCOMPARE(PIDValue("022300"), QStringLiteral("2560"));
    // The same buffer read as service 01 starts at element 3 and finds 0x0001, so 10. The two
    // results differ only through the service in the request.
    QCOMPARE(PIDValue("0123"), QStringLiteral("10"));
    // The unit ignores the service.
    QCOMPARE(PIDUnit("020C00"), PIDUnit("010C"));
}

void tst_PIDCalcs::calculatorModeStoresTypedBytes()
{
    // Filled with something other than zero, so the checks below show that bytes not typed are
    // cleared rather than left over.
    RxBuf[5] = 0x77;
    RxBuf[6] = 0x77;
    CalculatorMode = true;
    QCOMPARE(PIDValue("010C1AF8"), QStringLiteral("1726"));
    QCOMPARE(int(RxBuf[3]), 0x1A);
    QCOMPARE(int(RxBuf[4]), 0xF8);
    QCOMPARE(int(RxBuf[5]), 0);
    QCOMPARE(int(RxBuf[6]), 0);
    // No data typed means A is zero, so -40. The 0x1A left by the call before would have given
    // -14.
    QCOMPARE(PIDValue("0105"), QStringLiteral("-40"));
    QCOMPARE(PIDValue("01348000"), QStringLiteral("0.999")); // C and D not typed

    // Outside calculator mode the request's extra characters are not data.
    CalculatorMode = false;
    // 0x0C86 in the buffer gives 802, while the typed 1AF8 would give 1726, so the result shows
    // which source was read.
    RxBuf[3] = 0x0C;
    RxBuf[4] = 0x86;
    QCOMPARE(PIDValue("010C1AF8"), QStringLiteral("802"));
}

void tst_PIDCalcs::unitsFollowTheStoredChoiceOnEveryCall()
{
    RxBuf[3] = 0xFF;
    QCOMPARE(PIDValue("0105"), QStringLiteral("215")); // nothing stored: metric
    // The choice is read from the settings on each call, so saving it is enough and nothing has to
    // be reloaded. The buffer stays the same throughout, and only the texts change.
    Settings::save("US_METRIC", "us");
    QCOMPARE(PIDValue("0105"), QStringLiteral("419.0"));
    QCOMPARE(PIDUnit("0105"), QStringLiteral("°F"));
    Settings::save("US_METRIC", "Metric"); // only exactly "metric" is metric
    QCOMPARE(PIDValue("0105"), QStringLiteral("419.0"));
    Settings::save("US_METRIC", "metric");
    QCOMPARE(PIDValue("0105"), QStringLiteral("215"));
    QCOMPARE(PIDUnit("0105"), QStringLiteral("°C"));
}

void tst_PIDCalcs::decodeFirstValuePicksTheValue()
{
    // One reply carries both values: A is 90 / 200 = 0.45 volts, and B at 0x80 is the trim's zero
    // point.
    RxBuf[3] = 0x5A;
    RxBuf[4] = 0x80;
    QCOMPARE(PIDValue("0114"), QStringLiteral("0.45"));
    QCOMPARE(PIDUnit("0114"), QStringLiteral("Volt"));
    DecodeFirstValue = false;
    QCOMPARE(PIDValue("0114"), QStringLiteral("0.00"));
    QCOMPARE(PIDUnit("0114"), QStringLiteral("%"));
    // Single-value PIDs ignore the flag.
    QCOMPARE(PIDValue("0105"), QStringLiteral("50"));
    QCOMPARE(PIDUnit("0105"), QStringLiteral("°C"));
}

void tst_PIDCalcs::requestPidMustBeTwoUpperCaseHexDigits()
{
    // The buffer holds a valid engine speed, so the empty results below can only come from the
    // request text.
    RxBuf[3] = 0x1A;
    RxBuf[4] = 0xF8;
    QCOMPARE(PIDValue("010C"), QStringLiteral("1726"));
    // A lower-case digit, a PID without a formula, two requests too short to hold a PID, and a
    // space in place of a digit. None of them may fall back to another PID.
    for (const char *request : {"010c", "0112", "01", "", "01 C"}) {
        QCOMPARE(PIDValue(request), QString());
        QCOMPARE(PIDUnit(request), QString());
    }
    // FF passes the check on the digits and has a unit, but no formula, so only its value is
    // empty.
    QCOMPARE(PIDValue("01FF"), QString());
    QCOMPARE(PIDUnit("01FF"), QStringLiteral("Volt"));
}

void tst_PIDCalcs::commaLocaleSeparator()
{
    // PIDValue takes the decimal point from the default locale when called, unlike the table
    // function, which is given one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RxBuf[3] = 0x01;
    RxBuf[4] = 0x00;
    QCOMPARE(PIDValue("0110"), QStringLiteral("2,56"));
    QCOMPARE(PIDValue("0123"), QStringLiteral("2560")); // whole numbers: no separator, no grouping
    // Only A is cleared: the trim's lowest value shows that a minus and the comma work together.
    RxBuf[3] = 0x00;
    QCOMPARE(PIDValue("0106"), QStringLiteral("-100,0"));
}

QTEST_MAIN(tst_PIDCalcs)
#include "tst_pidcalcs.moc"
