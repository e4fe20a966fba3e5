// The code table's source: well formed, in code order, and every title on its own code. A run of
// titles that slipped by one code keeps every line well formed, so the checks below look at what
// the titles say: known titles at the ends of the runs, numbers and letters that advance with the
// code, the bus and module families that repeat one pattern, and no title twice. The German,
// French, Italian, Czech and Romanian titles keep the numbers, letters and fault of their English
// ones, and every title reads back from the built table exactly as written, umlauts, accents and
// the Czech and Romanian letters of its Windows-1250 records included.
#include "common/General.h"
#include "obd/DTCText.h"
#include "support/CoreTestEnvironment.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// One row of the code source. readSource() fills it by position from the line number and the five
// tab-separated cells, so the order of the fields has to follow the order of the cells: code,
// language, maker, fuel, title.
struct CodeRecord
{
    // Counted from 1 over all lines of the file, skipped ones included, so a failure message gives
    // the number an editor shows.
    int line = 0;
    QString code;
    QString language;
    QString maker;
    QString fuel;
    QString title;
};

// The outcome of reading the source. A non-empty error means that reading stopped early and the
// records hold at most the rows before the bad line, so the error has to be looked at before the
// records; initTestCase() does that for the whole run.
struct CodeSource
{
    QList<CodeRecord> records;
    QString error;
};

// Reads the source as plain text, line by line, and gives up at the first line that does not have
// five cells. It checks the shape of a line only; what the cells say is left to
// recordsWellFormed().
CodeSource readSource()
{
    CodeSource source;
    QFile file(QStringLiteral(KELVARO_CODES_SOURCE));
    // Text mode turns CR LF into a single line feed. Without it a file with Windows line ends
    // would leave a carriage return at the end of each title.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        source.error = file.errorString();
        return source;
    }
    // A file that ends with a line feed yields one more, empty string here; the blank test in the
    // loop drops it.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        // Blank lines are recognised after trimming, but # and @ count only in the first column. A
        // comment line indented by a blank is therefore taken for a record and normally ends the
        // reading with a cell count error.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('@')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // The split keeps empty cells, so a record without a fuel still has five cells and passes
        // here, to be caught by recordsWellFormed(). A tab too many at the end of a line makes a
        // sixth cell and is an error.
        if (cells.size() != 5) {
            source.error = QStringLiteral("line %1 has %2 cells").arg(n + 1).arg(cells.size());
            return source;
        }
        // The cells are stored as they stand, untrimmed, so that a stray blank reaches the checks
        // instead of being hidden by the reader.
        source.records.append({n + 1, cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return source;
}

// The file is read at the first call and kept for the rest of the run, also when reading failed.
// The list does not change after that, which lets eachKeyOnceInCodeOrder() keep pointers to its
// records.
const CodeSource &source()
{
    static const CodeSource s = readSource();
    return s;
}

// The generic title of every code in one language.
QHash<QString, QString> readTitles(const QString &language)
{
    QHash<QString, QString> t;
    for (const CodeRecord &r : source().records) {
        // Only records for the maker GENERIC and the fuel UNKNOWN count; titles for one maker or
        // one fuel stay out of everything built on titlesIn(). The first record of a code wins, so
        // a repeated code goes unnoticed here and is reported by eachKeyOnceInCodeOrder().
        if (r.language == language && r.maker == QLatin1String("GENERIC")
            && r.fuel == QLatin1String("UNKNOWN") && !t.contains(r.code))
            t.insert(r.code, r.title);
    }
    return t;
}

// Builds the titles of a language at the first request and hands out the same object from then on.
// A language without records gives an empty hash and no error, so a test that loops over the
// result needs a check of its own that there was something to loop over.
const QHash<QString, QString> &titlesIn(const QString &language)
{
    // A node-based map: a reference handed out stays valid while other languages are read.
    static std::map<QString, QHash<QString, QString>> byLanguage;
    // The lookup comes first because the argument of emplace() is evaluated even when the key is
    // already there: without this test each call would go through all records again, and the tests
    // call this inside their loops.
    auto it = byLanguage.find(language);
    if (it == byLanguage.end())
        it = byLanguage.emplace(language, readTitles(language)).first;
    return it->second;
}

// The English titles are the reference for the translated ones. Loops take cbegin() and cend()
// from two separate calls, which works only because both calls return the same cached hash.
const QHash<QString, QString> &englishTitles()
{
    return titlesIn(QStringLiteral("ENGLISH"));
}

// The cylinder, bank, sensor and gear numbers and the quoted letters of a title, in sorted order.
QStringList numbersAndLetters(const QString &title)
{
    // A number counts only when no letter, digit, underscore or hyphen touches it. "O2 Sensor
    // Circuit Range/Performance (Bank 2 Sensor 3)" gives 2 and 3 but not the 2 of O2. "9 to 15.5
    // Volts" gives 9, 15 and 5, and a translation that writes 15,5 gives the same three.
    static const QRegularExpression token(QStringLiteral("(?<![\\w-])\\d+(?![\\w-])|\"[A-L]\""));
    QStringList found;
    for (auto it = token.globalMatch(title); it.hasNext();)
        found << it.next().captured();
    // A translation may name the sensor before the bank, so the order in the title must not
    // matter. Repeated values stay in the list: "Bank 1 Sensor 1" has to give 1 twice in both
    // languages. The order is that of text, which is enough for comparing two lists.
    found.sort();
    return found;
}

// Joins the letter and the number, padded to four decimal digits: U and 1 give U0001, P and 201
// give P0201. Codes with a hexadecimal letter, such as P0A10, cannot be made this way, so the runs
// checked with it have to be decimal ones.
QString code(QChar letter, int number)
{
    return QStringLiteral("%1%2").arg(letter).arg(number, 4, 10, QLatin1Char('0'));
}

// One row for each language the generic titles are translated into.
void addTranslatedLanguages()
{
    // The values are the exact language cells of the source, ITALIANO and RUMANIAN among them; the
    // row names are only labels. English is left out because it is what the others are compared
    // with. A further language also needs its entry in recordsWellFormed() and rows in the fault,
    // part and wheel tables.
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "GERMAN";
    QTest::newRow("French") << "FRENCH";
    QTest::newRow("Italian") << "ITALIANO";
    QTest::newRow("Czech") << "CZECH";
    QTest::newRow("Romanian") << "RUMANIAN";
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase() first, and
// calls a slot ending in _data to supply the rows of the test it is named after. Most tests look
// at the parsed source alone; the two at the end fetch titles through GetDTCText() and compare
// them with it.
class tst_CodeTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordsWellFormed();
    void eachKeyOnceInCodeOrder();
    void everyRangeIsFilled_data();
    void everyRangeIsFilled();
    void noTitleOnTwoCodes();
    void anchorTitles_data();
    void anchorTitles();
    void numberedRunsAdvanceWithTheCode_data();
    void numberedRunsAdvanceWithTheCode();
    void busFamiliesRepeatOnePattern();
    void softwareAndDataFaultsNameTheSameModules_data();
    void softwareAndDataFaultsNameTheSameModules();
    void everyGenericCodeIsTranslated_data();
    void everyGenericCodeIsTranslated();
    void translatedTitlesKeepNumbersAndLetters_data();
    void translatedTitlesKeepNumbersAndLetters();
    void translatedTitlesNameTheEnglishFault_data();
    void translatedTitlesNameTheEnglishFault();
    void translatedTitlesNameTheEnglishPart_data();
    void translatedTitlesNameTheEnglishPart();
    void translatedTitlesNameTheEnglishWheel_data();
    void translatedTitlesNameTheEnglishWheel();
    void translatedTitlesReachTheLookup_data();
    void translatedTitlesReachTheLookup();
    void everyTitleReadsBackExactly_data();
    void everyTitleReadsBackExactly();

private:
    // One environment serves the whole run. It is made in initTestCase() once the source has
    // proved readable, and goes away with the test object.
    std::unique_ptr<CoreTestEnvironment> m_env; // the built table is only read
};

// A failure here makes Qt Test skip the other tests, so they can rely on a source that was read to
// its end and holds records.
void tst_CodeTable::initTestCase()
{
    // The error is checked before the count because its text says which line is wrong, or why the
    // file could not be opened. The count check then stops an empty source, over which the loops
    // of the other tests would pass without checking anything.
    QVERIFY2(source().error.isEmpty(), qPrintable(source().error));
    QVERIFY(!source().records.isEmpty());
    m_env = std::make_unique<CoreTestEnvironment>();
}

// Checks each record on its own: the spelling of its cells and, for the maker GENERIC, the range
// of its code. Relations between records are left to the tests that follow.
void tst_CodeTable::recordsWellFormed()
{
    // One system letter and exactly four hexadecimal digits in capitals. The equal length and the
    // single case are what make the plain text comparison in eachKeyOnceInCodeOrder() a comparison
    // of codes.
    const QRegularExpression wellFormed(QStringLiteral("^[PCBU][0-9A-F]{4}$"));
    // The generic titles belong to the ranges the standard keeps for itself.
    const QRegularExpression genericRange(QStringLiteral("^(P[02]|P3[4-9]|[BCU]0)"));
    // The cells are compared exactly, so "German" or "Diesel" fails. Such a record would otherwise
    // drop out of titlesIn() without a word, since that selects by the same spellings.
    const QStringList languages{"ENGLISH", "GERMAN", "FRENCH", "ITALIANO", "CZECH", "RUMANIAN"};
    const QStringList fuels{"DIESEL", "GASOLINE", "UNKNOWN"};
    for (const CodeRecord &r : source().records) {
        // The message is built for each record, before it is known whether a check fails. Holding
        // it in a named QByteArray keeps its bytes alive for all the checks below, which take a
        // plain character pointer.
        const QByteArray where = QStringLiteral("line %1 (%2)").arg(r.line).arg(r.code).toUtf8();
        QVERIFY2(wellFormed.match(r.code).hasMatch(), where);
        QVERIFY2(languages.contains(r.language), where);
        QVERIFY2(fuels.contains(r.fuel), where);
        // The entries of the code finder read like "P0100-VW Fuel=DIESEL", with a blank right
        // after the maker, so a maker must not contain one itself.
        QVERIFY2(!r.maker.isEmpty() && !r.maker.contains(QLatin1Char(' ')), where);
        // Only generic titles are bound to the ranges: GENERIC on P0300, P2100 or P3400 passes,
        // GENERIC on P1300 or P3300 does not. A maker's own record may use any well-formed code.
        if (r.maker == QLatin1String("GENERIC"))
            QVERIFY2(genericRange.match(r.code).hasMatch(), where);
        // simplified() trims the ends and turns each run of white space into one blank, so a title
        // equal to its simplified form has no leading, trailing or double blanks. Titles are
        // compared letter by letter further down, where such a blank would be hard to see.
        QVERIFY2(!r.title.isEmpty() && r.title == r.title.simplified(), where);
    }
}

// One strict comparison with the record before it in the same group covers both rules: a code that
// is smaller is out of order, and a code that is equal is there twice.
void tst_CodeTable::eachKeyOnceInCodeOrder()
{
    // Within one language, maker and fuel the codes rise strictly; hexadecimal digits sort
    // after the decimal ones, as the letters of the code do.
    QHash<QString, const CodeRecord *> previous;
    for (const CodeRecord &r : source().records) {
        // Each group keeps its own last record, so groups may alternate in the file. P0100 for VW
        // may follow P0300 for GENERIC, as only records that share language, maker and fuel are
        // compared.
        const QString group = r.language + QLatin1Char('/') + r.maker + QLatin1Char('/') + r.fuel;
        // value() gives a null pointer for the first record of a group, which has nothing to be
        // compared with.
        if (const CodeRecord *before = previous.value(group)) {
            // Text order is code order here because the codes are equally long and the digits 0 to
            // 9 come before A to F in the character set: P0999 comes before P0A0F, and P009F
            // before P0100.
            QVERIFY2(before->code < r.code,
                     qPrintable(QStringLiteral("line %1: %2 after %3 (line %4) in %5")
                                    .arg(r.line).arg(r.code, before->code).arg(before->line).arg(group)));
        }
        // The address of the list element is stored, not a copy. It stays valid because the loop
        // variable is a reference into the list that source() keeps unchanged.
        previous.insert(group, &r);
    }
}

void tst_CodeTable::everyRangeIsFilled_data()
{
    // The generic codes of each range a scan tool reads, at least as many as the table holds now:
    // a run lost in an edit of the source shows here even when its neighbours stay in order.
    QTest::addColumn<QString>("range");
    // The numbers are lower limits, so added codes need no change here; a limit goes down only
    // when codes are taken out on purpose. P3 shows how one comes about: P3400, the 96 codes P3401
    // to P3496 for twelve cylinders, and P3497 make 98.
    QTest::addColumn<int>("atLeast");
    QTest::newRow("P0") << "P0" << 1182;
    QTest::newRow("P2") << "P2" << 696;
    QTest::newRow("P3") << "P3" << 98;
    QTest::newRow("B0") << "B0" << 125;
    QTest::newRow("C0") << "C0" << 129;
    QTest::newRow("U0") << "U0" << 275;
}

// Counts the English generic codes that start with the range's two characters. Records for a maker
// or for one fuel do not help to reach the limit, as englishTitles() leaves them out.
void tst_CodeTable::everyRangeIsFilled()
{
    QFETCH(QString, range);
    QFETCH(int, atLeast);
    int count = 0;
    for (auto it = englishTitles().cbegin(); it != englishTitles().cend(); ++it)
        count += it.key().startsWith(range) ? 1 : 0;
    // The message is the count that was found, which tells at once how many codes are short of the
    // limit.
    QVERIFY2(count >= atLeast, qPrintable(QString::number(count)));
}

// Goes over all records, not only the generic ones, and remembers the code under which each title
// was first seen.
void tst_CodeTable::noTitleOnTwoCodes()
{
    // A title copied onto its neighbour leaves the same title on two codes.
    QHash<QString, QString> codeOfTitle;
    for (const CodeRecord &r : source().records) {
        // Language, maker and fuel are part of the key, so two makers may use the same title, and
        // a title may read the same in two languages. Only a repetition within one such group is a
        // fault.
        const QString key = r.language + QLatin1Char('/') + r.maker + QLatin1Char('/') + r.fuel
                            + QLatin1Char('/') + r.title;
        // An empty string stands for a title not seen before. That is unambiguous because the code
        // of a well-formed record is not empty.
        const QString other = codeOfTitle.value(key);
        QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("%1 and %2: %3").arg(other, r.code, r.title)));
        codeOfTitle.insert(key, r.code);
    }
}

void tst_CodeTable::anchorTitles_data()
{
    // Only the title is a column; the code travels as the name of the row and is read back in
    // anchorTitles(). A row name that is not a code would therefore be reported as a missing code.
    QTest::addColumn<QString>("title");
    // The ends of the runs in every range, where a title slipping to its neighbour shows first.
    const QList<std::pair<const char *, const char *>> anchors{
        {"B0001", "Driver Frontal Stage 1 Deployment Control"},
        {"B0004", "Driver Knee Bolster Deployment Control"},
        {"B0012", "Passenger Frontal Stage 3 Deployment Control"},
        {"B002A", "Right Curtain Deployment Control 2"},
        {"B004B", "Third Row Right Frontal Stage 3 Deployment Control"},
        {"B0052", "Passenger Seatbelt Sensor"},
        {"B0058", "Third Row Right Seatbelt Sensor"},
        {"B007F", "Passenger Seatbelt Pretensioner \"C\" Deployment Control"},
        {"B0088", "Third Row Right Seatbelt Load Limiter Deployment Control"},
        {"B009F", "Right Side Restraints Sensor 6"},
        {"B00BB", "Driver Seat Occupant Position Sensor \"E\""},
        {"B00CB", "Passenger Seat Occupant Position Sensor \"E\""},
        {"B00DF", "Passenger Restraints Disable Switch"},
        {"B00E8", "Third Row Center Seatbelt Pretensioner \"C\" Deployment Control"},
        {"C0031", "Left Front Wheel Speed Sensor"},
        {"C003A", "Right Rear Wheel Speed Sensor"},
        {"C0035", "Left Front Wheel Speed Sensor Circuit"},
        {"C0036", "Left Front Wheel Speed Sensor Circuit Range/Performance"},
        {"C0050", "Right Rear Wheel Speed Sensor Circuit"},
        {"C0051", "Right Rear Wheel Speed Sensor Circuit Range/Performance"},
        {"C0095", "Right Rear ABS Solenoid #2 Circuit Malfunction"},
        {"C0265", "EBCM Relay Circuit Open"},
        {"C0266", "EBCM Relay Circuit Shorted"},
        {"C0267", "Pump Motor Circuit Open"},
        {"C0268", "Pump Motor Circuit Shorted"},
        {"C0269", "Excessive Dump Time"},
        {"C0274", "Excessive Isolation Time"},
        {"C0290", "Lost Communication With PCM"},
        {"C0292", "Lost Communication With Engine Control System (PCM)"},
        {"C0594", "Right Rear Solenoid Circuit Open"},
        {"C0750", "Left Front Tire Pressure Sensor Not Transmitting"},
        {"C0765", "Right Rear Tire Pressure Sensor Not Transmitting"},
        {"C0896", "Electronic Suspension Control Voltage Outside 9 to 15.5 Volts"},
        {"P0001", "Fuel Volume Regulator Control Circuit/Open"},
        {"P000F", "Fuel System Over Pressure Relief Valve Activated"},
        {"P001A", "\"A\" Camshaft Profile Control Circuit/Open (Bank 1)"},
        {"P002F", "\"B\" Camshaft Profile Control Circuit High (Bank 2)"},
        {"P003F", "\"A\" Camshaft Profile Control Stuck On (Bank 2)"},
        {"P005F", "Turbo/Super Charger Boost Control \"B\" Supply Voltage Circuit High"},
        {"P007F", "Charge Air Cooler Temperature Sensor Bank 1 / Bank 2 Correlation"},
        {"P009F", "Fuel Pressure Relief Control Stuck On"},
        {"P00BF", "Mass or Volume Air Flow \"B\" Circuit Range/Performance - Air Flow Too High"},
        {"P0099", "Intake Air Temperature Sensor 2 Circuit Intermittent/Erratic"},
        {"P0100", "Mass or Volume Air Flow Circuit Malfunction"},
        {"P0171", "System Too Lean (Bank 1)"},
        {"P0199", "Engine Oil Temperature Sensor Intermittent"},
        {"P0299", "Turbo/Super Charger Underboost"},
        {"P0300", "Random/Multiple Cylinder Misfire Detected"},
        {"P0319", "Rough Road Sensor \"B\" Signal Circuit"},
        {"P0394", "Camshaft Position Sensor \"B\" Circuit Intermittent (Bank 2)"},
        {"P0420", "Catalyst System Efficiency Below Threshold (Bank 1)"},
        {"P0499", "Evaporative Emission System Vent Valve Control Circuit High"},
        {"P0500", "Vehicle Speed Sensor Malfunction"},
        {"P0599", "Thermostat Heater Control Circuit High"},
        {"P0600", "Serial Communication Link Malfunction"},
        {"P0699", "Sensor Reference Voltage \"C\" Circuit High"},
        {"P0700", "Transmission Control System Malfunction"},
        {"P0799", "Pressure Control Solenoid \"C\" Intermittent"},
        {"P0800", "Transfer Case Control System (MIL Request)"},
        {"P0801", "Reverse Inhibit Control Circuit Malfunction"},
        {"P0899", "Transmission Control System MIL Request Circuit High"},
        {"P0900", "Clutch Actuator Circuit/Open"},
        {"P0999", "Shift Solenoid \"F\" Control Circuit High"},
        {"P0A0F", "Engine Failed to Start"},
        {"P0A10", "DC/DC Converter Status Circuit High"},
        {"P0A11", "DC/DC Converter Enable Circuit/Open"},
        {"P0A17", "Motor Torque Sensor Circuit"},
        {"P0A1C", "Drive Motor \"B\" Control Module"},
        {"P0A1F", "Battery Energy Control Module"},
        {"P0A21", "Motor Torque Sensor Circuit Intermittent"},
        {"P0A29", "Battery Power Off Circuit High"},
        {"P0AA6", "Hybrid Battery Voltage System Isolation Fault"},
        {"P2000", "NOx Trap Efficiency Below Threshold (Bank 1)"},
        {"P203F", "Reductant Level Too Low"},
        {"P2099", "Post Catalyst Fuel Trim System Too Rich (Bank 2)"},
        {"P20EE", "SCR NOx Catalyst Efficiency Below Threshold (Bank 1)"},
        {"P2100", "Throttle Actuator Control Motor Circuit/Open"},
        {"P2199", "Intake Air Temperature Sensor 1 / 2 Correlation"},
        {"P219B", "Bank 2 Air-Fuel Ratio Imbalance"},
        {"P2200", "NOx Sensor Circuit (Bank 1)"},
        {"P2299", "Brake Pedal Position / Accelerator Pedal Position Incompatible"},
        {"P2347", "Cylinder 12 Above Knock Threshold"},
        {"P2400", "Evaporative Emission System Leak Detection Pump Control Circuit/Open"},
        {"P242F", "Diesel Particulate Filter Restriction - Ash Accumulation"},
        {"P2459", "Diesel Particulate Filter Regeneration Frequency"},
        {"P2463", "Diesel Particulate Filter Restriction - Soot Accumulation"},
        {"P247F", "Exhaust Gas Temperature Out of Range (Bank 2 Sensor 4)"},
        {"P2500", "Generator Lamp/L-Terminal Circuit Low"},
        {"P253F", "Engine Oil Deteriorated"},
        {"P2577", "Direct Ozone Reduction Catalyst Efficiency Below Threshold"},
        {"P2600", "Coolant Pump Control Circuit/Open"},
        {"P2605", "Intake Air Heater \"B\" Circuit/Open"},
        {"P2649", "\"A\" Rocker Arm Actuator Control Circuit High (Bank 1)"},
        {"P2664", "\"B\" Rocker Arm Actuator Control Circuit High (Bank 2)"},
        {"P2668", "Fuel Mode Indicator Lamp Control Circuit"},
        {"P2669", "Actuator Supply Voltage \"B\" Circuit/Open"},
        {"P2671", "Actuator Supply Voltage \"B\" Circuit High"},
        {"P2700", "Transmission Friction Element \"A\" Apply Time Range/Performance"},
        {"P2795", "Gear Shift Direction Circuit High"},
        {"P2805", "Transmission Range Sensor \"A\"/\"B\" Correlation"},
        {"P2A05", "O2 Sensor Circuit Range/Performance (Bank 2 Sensor 3)"},
        {"P3400", "Cylinder Deactivation System (Bank 1)"},
        {"P3497", "Cylinder Deactivation System (Bank 2)"},
        {"U0001", "High Speed CAN Communication Bus"},
        {"U0009", "High Speed CAN Communication Bus (-) shorted to Bus (+)"},
        {"U0010", "Medium Speed CAN Communication Bus"},
        {"U0018", "Medium Speed CAN Communication Bus (-) shorted to Bus (+)"},
        {"U0019", "Low Speed CAN Communication Bus"},
        {"U0027", "Low Speed CAN Communication Bus (-) shorted to Bus (+)"},
        {"U0028", "Vehicle Communication Bus A"},
        {"U0072", "Vehicle Communication Bus E (-) shorted to Bus E (+)"},
        {"U0073", "Control Module Communication Bus \"A\" Off"},
        {"U0100", "Lost Communication With ECM/PCM \"A\""},
        {"U0120", "Lost Communication With Starter / Generator Control Module"},
        {"U0121", "Lost Communication With Anti-Lock Brake System (ABS) Control Module"},
        {"U0140", "Lost Communication With Body Control Module"},
        {"U0150", "Lost Communication With Gateway \"E\""},
        {"U0155", "Lost Communication With Instrument Panel Cluster (IPC) Control Module"},
        {"U0216", "Lost Communication With Door Switch \"B\""},
        {"U0229", "Lost Communication With Heated Steering Wheel Module"},
        {"U0238", "Lost Communication With Digital Audio Control Module \"D\""},
        {"U0300", "Internal Control Module Software Incompatibility"},
        {"U0331", "Software Incompatibility With Body Control Module \"A\""},
        {"U0400", "Invalid Data Received"},
        {"U0401", "Invalid Data Received From ECM/PCM \"A\""},
        {"U0431", "Invalid Data Received From Body Control Module \"A\""},
    };
    // With the code as its name a row can be run alone, and a failure shows the code without any
    // further message.
    for (const auto &[dtc, title] : anchors)
        QTest::newRow(dtc) << QString::fromUtf8(title);
}

void tst_CodeTable::anchorTitles()
{
    QFETCH(QString, title);
    const QString dtc = QString::fromLatin1(QTest::currentDataTag());
    // value() returns an empty string for an unknown code, so without this line a lost record
    // would look like a wrong title.
    QVERIFY2(englishTitles().contains(dtc), "code missing");
    QCOMPARE(englishTitles().value(dtc), title);
}

void tst_CodeTable::numberedRunsAdvanceWithTheCode_data()
{
    // A run of decimal codes whose titles name a number (or a letter, A = 1) that steps by one
    // every `perStep` codes; a title one code off names its neighbour's number.
    QTest::addColumn<QString>("first");
    // Both ends belong to the run and have to share their letter, since the test takes the letter
    // from the first code alone. Both need decimal digits too: toInt() would turn the digits of
    // P0A10 into 0.
    QTest::addColumn<QString>("last");
    // The first group of the pattern has to capture the number or the letter. Later groups, such
    // as the one around Injector and Contribution, only hold alternatives and are not read.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("perStep");
    QTest::newRow("second row frontal stages") << "B0031" << "B0033" << "Frontal Stage (\\d) Deployment" << 1;
    QTest::newRow("third row frontal stages") << "B0041" << "B0043" << "Frontal Stage (\\d) Deployment" << 1;
    QTest::newRow("left side restraints sensors") << "B0091" << "B0093" << "^Left Side Restraints Sensor (\\d)$" << 1;
    QTest::newRow("injector circuits") << "P0201" << "P0212" << "Malfunction - Cylinder (\\d+)$" << 1;
    // Three codes for each of twelve cylinders: P0261 to P0263 belong to cylinder 1 and P0294 to
    // P0296 to cylinder 12, which makes 36 codes in a row.
    QTest::newRow("injector low, high, balance") << "P0261" << "P0296" << "^Cylinder (\\d+) (Injector|Contribution)" << 3;
    QTest::newRow("misfires") << "P0301" << "P0312" << "^Cylinder (\\d+) Misfire Detected$" << 1;
    QTest::newRow("ignition coils") << "P0351" << "P0362" << "^Ignition Coil ([A-L]) Primary" << 1;
    QTest::newRow("glow plugs") << "P0671" << "P0682" << "^Cylinder (\\d+) Glow Plug Circuit$" << 1;
    QTest::newRow("gear ratios") << "P0731" << "P0735" << "^Gear (\\d) Incorrect Ratio$" << 1;
    // Five codes for each of the solenoids A to E: P0750 to P0754 name A, P0755 starts B, and
    // P0770 to P0774 name E.
    QTest::newRow("shift solenoids") << "P0750" << "P0774" << "^Shift Solenoid ([A-E]) " << 5;
    QTest::newRow("coil control circuits") << "P2300" << "P2335" << "^Ignition Coil \"([A-L])\" " << 3;
    QTest::newRow("knock thresholds") << "P2336" << "P2347" << "^Cylinder (\\d+) Above Knock Threshold$" << 1;
    QTest::newRow("cylinder deactivation") << "P3401" << "P3496" << "^Cylinder (\\d+) (Deactivation|Exhaust)" << 8;
    // The step of nine is the size of one bus family, the same as in
    // busFamiliesRepeatOnePattern(): U0028 starts bus A, U0037 bus B and U0064 bus E.
    QTest::newRow("vehicle buses") << "U0028" << "U0072" << "^Vehicle Communication Bus ([A-E])" << 9;
    QTest::newRow("buses off") << "U0073" << "U0077" << "^Control Module Communication Bus \"([A-E])\" Off$" << 1;
    QTest::newRow("body control modules") << "U0141" << "U0145" << "Body Control Module \"([A-E])\"$" << 1;
    QTest::newRow("restraints sensors") << "U0170" << "U0179" << "Restraints System Sensor \"([A-J])\"$" << 1;
    QTest::newRow("door control modules") << "U0199" << "U0205" << "Door Control Module \"([A-G])\"$" << 1;
    QTest::newRow("door switches") << "U0215" << "U0221" << "Door Switch \"([A-G])\"$" << 1;
    QTest::newRow("door window motors") << "U0222" << "U0228" << "Door Window Motor \"([A-G])\"$" << 1;
}

// Walks through each code of the run and works out from its distance to the first one which number
// its title has to name. The whole run is checked, not only the places where the number changes.
void tst_CodeTable::numberedRunsAdvanceWithTheCode()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, pattern);
    QFETCH(int, perStep);
    const QRegularExpression named(pattern);
    QVERIFY(named.isValid());
    const QChar letter = first.at(0);
    const int from = first.mid(1).toInt();
    const int to = last.mid(1).toInt();
    for (int n = from; n <= to; ++n) {
        const QString dtc = code(letter, n);
        const QString title = englishTitles().value(dtc);
        const QRegularExpressionMatch m = named.match(title);
        // A code missing from the run has an empty title, which does not match any of the
        // patterns, so a gap fails here as well.
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("%1: %2").arg(dtc, title)));
        const QString name = m.captured(1);
        // Letters are put on the same scale as numbers: A is 1, C is 3, L is 12. A captured "12"
        // is simply converted.
        const int number = name.at(0).isLetter() ? name.at(0).unicode() - 'A' + 1 : name.toInt();
        // The division drops the remainder, so the codes of one step share a number. For P0265 in
        // the run from P0261 with three codes a step, 265 - 261 is 4, 4 / 3 is 1, and the title
        // has to name cylinder 2.
        QVERIFY2(number == 1 + (n - from) / perStep, qPrintable(QStringLiteral("%1: %2").arg(dtc, title)));
    }
}

// Takes the first title of each family as its base, builds the other eight from it, and compares
// all nine with the table, so the name of the bus itself is not fixed here.
void tst_CodeTable::busFamiliesRepeatOnePattern()
{
    // Each bus has nine codes: the bus, its performance, then its two wires open, low and high,
    // and the wires shorted together.
    static const QStringList wireFaults{"(+) Open", "(+) Low", "(+) High", "(-) Open", "(-) Low", "(-) High"};
    // The pattern is tied to the end of the title and so accepts only the plain name of a bus,
    // with or without a letter. The second group is the letter alone; it is empty for the CAN
    // buses.
    const QRegularExpression busName(QStringLiteral("Communication Bus( ([A-E]))?$"));
    int families = 0;
    // The loop has no limit of its own. It ends at the first base code whose title is not a plain
    // bus name: after eight families the base is 1 + 8 * 9 = 73, and the title of U0073 ends in
    // "Off". A missing code gives an empty title and ends it too.
    for (int base = 1;; base += 9, ++families) {
        const QString bus = englishTitles().value(code(QLatin1Char('U'), base));
        const QRegularExpressionMatch m = busName.match(bus);
        if (!m.hasMatch())
            break;
        // The last title of a family repeats the letter of a lettered bus but not the speed of a
        // CAN bus: "shorted to Bus E (+)" at U0072, but "shorted to Bus (+)" at U0009.
        const QString shortedTo = m.captured(2).isEmpty() ? QStringLiteral("Bus (+)") : QStringLiteral("Bus %1 (+)").arg(m.captured(2));
        QStringList expected{bus, bus + QLatin1String(" Performance")};
        for (const QString &fault : wireFaults)
            expected << bus + QLatin1Char(' ') + fault;
        expected << bus + QLatin1String(" (-) shorted to ") + shortedTo;
        for (int k = 0; k < expected.size(); ++k)
            QCOMPARE(englishTitles().value(code(QLatin1Char('U'), base + k)), expected.at(k));
    }
    // A wrong title on a base code would end the loop early and leave the families after it
    // unchecked, so the number of completed families has to be tested as well. The family at which
    // the loop breaks off is not counted.
    QVERIFY2(families >= 8, qPrintable(QString::number(families))); // high, medium, low speed CAN, buses A to E
}

void tst_CodeTable::softwareAndDataFaultsNameTheSameModules_data()
{
    // What follows the two prefixes has to be the bare name of the module, so each prefix includes
    // its last blank and, where the language needs it, a dash, a colon or an article.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("software");
    QTest::addColumn<QString>("data");
    QTest::newRow("English") << "ENGLISH" << "Software Incompatibility With " << "Invalid Data Received From ";
    QTest::newRow("German") << "GERMAN" << "Software inkompatibel mit " << "Ungültige Daten empfangen von ";
    // The French article belongs to the prefix because it merges with the preposition: "avec le"
    // on one side, "du" for "de le" on the other. Only without it are the names on both sides the
    // same.
    QTest::newRow("French") << "FRENCH" << "Incompatibilité logicielle avec le " << "Données invalides reçues du ";
    QTest::newRow("Italian") << "ITALIANO" << "Software incompatibile con " << "Dati non validi ricevuti da ";
    QTest::newRow("Czech") << "CZECH" << "Nekompatibilita softwaru - " << "Neplatná data přijatá od: ";
    QTest::newRow("Romanian") << "RUMANIAN" << "Software incompatibil cu " << "Date invalide primite de la ";
}

void tst_CodeTable::softwareAndDataFaultsNameTheSameModules()
{
    // U03nn and U04nn name one module each for the same nn.
    QFETCH(QString, language);
    QFETCH(QString, software);
    QFETCH(QString, data);
    const QHash<QString, QString> &titles = titlesIn(language);
    // Covers U0301 to U0331 and U0401 to U0431. It starts at 1 because U0300 and U0400 are general
    // titles that name no module.
    for (int nn = 1; nn <= 31; ++nn) {
        const QString u3 = titles.value(code(QLatin1Char('U'), 300 + nn));
        const QString u4 = titles.value(code(QLatin1Char('U'), 400 + nn));
        // Both prefixes are checked before anything is cut off, as mid() below goes by length
        // alone and would cut a title with another beginning at a meaningless place. A missing
        // title is empty and fails here.
        QVERIFY2(u3.startsWith(software) && u4.startsWith(data), qPrintable(u3 + " / " + u4));
        QCOMPARE(u4.mid(data.size()), u3.mid(software.size()));
    }
}

void tst_CodeTable::everyGenericCodeIsTranslated_data()
{
    addTranslatedLanguages();
}

void tst_CodeTable::everyGenericCodeIsTranslated()
{
    // The trouble-code window looks every code up in its user's language, each translated one.
    QFETCH(QString, language);
    const QHash<QString, QString> &translated = titlesIn(language);
    QStringList missing;
    // Looks in one direction only, from English to the translation. A translated code without an
    // English title is found by translatedTitlesKeepNumbersAndLetters().
    for (auto it = englishTitles().cbegin(); it != englishTitles().cend(); ++it) {
        if (!translated.contains(it.key()))
            missing << it.key();
    }
    // All missing codes are collected and shown in one message. They are sorted because a hash
    // hands out its keys in no useful order, which would make two failures hard to compare.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void tst_CodeTable::translatedTitlesKeepNumbersAndLetters_data()
{
    addTranslatedLanguages();
}

void tst_CodeTable::translatedTitlesKeepNumbersAndLetters()
{
    // A translated title on its neighbour's code, or a mistyped cylinder, bank, sensor or letter,
    // names other numbers than the English title of the code.
    QFETCH(QString, language);
    const QHash<QString, QString> &titles = titlesIn(language);
    // The loop would pass over an empty set of titles without a single check.
    QVERIFY(!titles.isEmpty());
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        const QString english = englishTitles().value(it.key());
        // An unknown code would give an empty English title, and a translated title without
        // numbers would then count as equal to it. The check rules that out and names the real
        // cause.
        QVERIFY2(!english.isEmpty(), qPrintable(it.key() + QLatin1String(" has no English title")));
        QVERIFY2(numbersAndLetters(it.value()) == numbersAndLetters(english),
                 qPrintable(QStringLiteral("%1: %2 / %3").arg(it.key(), english, it.value())));
    }
}

void tst_CodeTable::translatedTitlesNameTheEnglishFault_data()
{
    // How an English title ends (before its bank and sensor), and what its translated title then says.
    QTest::addColumn<QString>("language");
    // Both this column and the next hold regular expressions. The first picks the English titles a
    // row is about, the second has to be found somewhere in their translations, not necessarily at
    // the end, because word order differs between the languages.
    QTest::addColumn<QString>("englishEnd");
    QTest::addColumn<QString>("translated");
    const QString low = QStringLiteral("(Low|Low Input|Low Voltage|Too Low)$");
    const QString high = QStringLiteral("(High|High Input|High Voltage|Too High)$");
    // Takes "Circuit/Open" and "Circuit Open" but leaves out "Stuck Open", which means a jammed
    // part and not a broken wire and has rows of its own.
    const QString open = QStringLiteral("(?<!Stuck)[ /]Open$");
    const QString intermittent = QStringLiteral("Intermittent(/Erratic)?$");
    const QString range = QStringLiteral("Range/Performance$");
    QTest::newRow("German low") << "GERMAN" << low << "zu niedrig";
    QTest::newRow("German high") << "GERMAN" << high << "zu hoch";
    QTest::newRow("German open") << "GERMAN" << open << "Unterbrechung";
    QTest::newRow("German intermittent") << "GERMAN" << intermittent << "sporadisch";
    QTest::newRow("German range") << "GERMAN" << range << "Bereich/Funktion";
    QTest::newRow("German stuck on") << "GERMAN" << "Stuck On$" << "klemmt eingeschaltet";
    QTest::newRow("German stuck off") << "GERMAN" << "Stuck Off$" << "klemmt ausgeschaltet";
    QTest::newRow("German stuck open") << "GERMAN" << "Stuck Open$" << "klemmt offen";
    QTest::newRow("German stuck closed") << "GERMAN" << "Stuck Closed$" << "klemmt geschlossen";
    QTest::newRow("German lean") << "GERMAN" << "Lean$" << "mager";
    QTest::newRow("German rich") << "GERMAN" << "Rich$" << "fett";
    // The word boundaries keep "bas" from being found inside a longer word such as "base", and the
    // optional ending allows for the feminine form.
    QTest::newRow("French low") << "FRENCH" << low << "\\bbas(se)?\\b";
    QTest::newRow("French high") << "FRENCH" << high << "\\bhaute?\\b|\\bélevée?\\b";
    QTest::newRow("French open") << "FRENCH" << open << "\\bouvert\\b";
    QTest::newRow("French intermittent") << "FRENCH" << intermittent << "intermittent";
    QTest::newRow("French range") << "FRENCH" << range << "plage/performance";
    QTest::newRow("French stuck on") << "FRENCH" << "Stuck On$" << "position marche";
    QTest::newRow("French stuck off") << "FRENCH" << "Stuck Off$" << "position arrêt";
    QTest::newRow("French stuck open") << "FRENCH" << "Stuck Open$" << "position ouverte";
    QTest::newRow("French stuck closed") << "FRENCH" << "Stuck Closed$" << "position fermée";
    QTest::newRow("French lean") << "FRENCH" << "Lean$" << "pauvre";
    QTest::newRow("French rich") << "FRENCH" << "Rich$" << "riche";
    QTest::newRow("Italian low") << "ITALIANO" << low << "\\bbass[oa]\\b";
    QTest::newRow("Italian high") << "ITALIANO" << high << "\\balt[oa]\\b";
    QTest::newRow("Italian open") << "ITALIANO" << open << "\\baperto\\b";
    QTest::newRow("Italian intermittent") << "ITALIANO" << intermittent << "\\bintermittente\\b";
    QTest::newRow("Italian range") << "ITALIANO" << range << "campo/prestazioni";
    QTest::newRow("Italian stuck on") << "ITALIANO" << "Stuck On$" << "bloccat[oa] in posizione inserita";
    QTest::newRow("Italian stuck off") << "ITALIANO" << "Stuck Off$" << "bloccat[oa] in posizione disinserita";
    QTest::newRow("Italian stuck open") << "ITALIANO" << "Stuck Open$" << "bloccat[oa] in posizione aperta";
    QTest::newRow("Italian stuck closed") << "ITALIANO" << "Stuck Closed$" << "bloccat[oa] in posizione chiusa";
    QTest::newRow("Italian lean") << "ITALIANO" << "Lean$" << "\\bmagr[oa]\\b";
    QTest::newRow("Italian rich") << "ITALIANO" << "Rich$" << "\\bricc[oa]\\b";
    QTest::newRow("Italian malfunction") << "ITALIANO" << "Malfunction$" << "[Mm]alfunzionamento";
    QTest::newRow("Italian shorted") << "ITALIANO" << "Circuit Shorted$" << "cortocircuito";
    QTest::newRow("Italian no signal") << "ITALIANO" << "No Signal$" << "nessun segnale";
    QTest::newRow("Italian electrical") << "ITALIANO" << "Electrical$" << "guasto elettrico";
    QTest::newRow("Italian correlation") << "ITALIANO" << "Correlation$" << "[Cc]orrelazione";
    // The ending of a Czech adjective follows gender and case, so the pattern fixes the stem and
    // lists the endings.
    QTest::newRow("Czech low") << "CZECH" << low << "[Nn]ízk[ýéáo]";
    QTest::newRow("Czech high") << "CZECH" << high << "[Vv]ysok[ýéáo]";
    QTest::newRow("Czech open") << "CZECH" << open << "přerušení";
    QTest::newRow("Czech intermittent") << "CZECH" << intermittent << "občasná porucha";
    QTest::newRow("Czech range") << "CZECH" << range << "chyba rozsahu/funkce";
    QTest::newRow("Czech stuck on") << "CZECH" << "Stuck On$" << "zaseknutí.* v zapnutém stavu";
    QTest::newRow("Czech stuck off") << "CZECH" << "Stuck Off$" << "zaseknutí.* ve vypnutém stavu";
    QTest::newRow("Czech stuck open") << "CZECH" << "Stuck Open$" << "zaseknutí v otevřené poloze";
    QTest::newRow("Czech stuck closed") << "CZECH" << "Stuck Closed$" << "zaseknutí v zavřené poloze";
    QTest::newRow("Czech lean") << "CZECH" << "Lean$" << "chud[áéou]+ směs";
    QTest::newRow("Czech rich") << "CZECH" << "Rich$" << "bohat[áéou]+ směs";
    // Leaves out titles ending in "Range/Performance", whose translation has other wording and is
    // covered by the range row.
    QTest::newRow("Czech performance") << "CZECH" << "(?<!Range/)Performance$" << "chyba funkce";
    QTest::newRow("Czech shorted") << "CZECH" << "Shorted$" << "zkrat";
    QTest::newRow("Czech electrical") << "CZECH" << "Electrical$" << "elektrická porucha";
    QTest::newRow("Czech no signal") << "CZECH" << "No Signal$" << "žádný signál";
    QTest::newRow("Czech correlation") << "CZECH" << "Correlation$" << "[Kk]orelace";
    QTest::newRow("Romanian low") << "RUMANIAN" << low << "scăzut";
    QTest::newRow("Romanian high") << "RUMANIAN" << high << "ridicat";
    QTest::newRow("Romanian open") << "RUMANIAN" << open << "întrerupere";
    QTest::newRow("Romanian intermittent") << "RUMANIAN" << intermittent << "intermitent";
    QTest::newRow("Romanian range") << "RUMANIAN" << range << "domeniu/performanţă";
    QTest::newRow("Romanian stuck on") << "RUMANIAN" << "Stuck On$" << "blocaj în stare activă";
    QTest::newRow("Romanian stuck off") << "RUMANIAN" << "Stuck Off$" << "blocaj în stare inactivă";
    QTest::newRow("Romanian stuck open") << "RUMANIAN" << "Stuck Open$" << "blocaj în poziţie deschisă";
    QTest::newRow("Romanian stuck closed") << "RUMANIAN" << "Stuck Closed$" << "blocaj în poziţie închisă";
    QTest::newRow("Romanian lean") << "RUMANIAN" << "Lean$" << "sărac";
    QTest::newRow("Romanian rich") << "RUMANIAN" << "Rich$" << "bogat";
    QTest::newRow("Romanian malfunction") << "RUMANIAN" << "Malfunction$" << "[Dd]efecţiune";
    QTest::newRow("Romanian performance") << "RUMANIAN" << "(?<!Range/)Performance$" << "performanţă";
    QTest::newRow("Romanian electrical") << "RUMANIAN" << "Electrical$" << "defect electric";
    QTest::newRow("Romanian no signal") << "RUMANIAN" << "No Signal$" << "lipsă semnal";
    QTest::newRow("Romanian shorted") << "RUMANIAN" << "Shorted$" << "scurtcircuit";
}

// For each row, finds the English titles with a certain ending and requires the matching wording
// in the translation of the same code. Titles whose ending has no row are passed over.
void tst_CodeTable::translatedTitlesNameTheEnglishFault()
{
    // Low and high, or open and stuck, swapped between two neighbouring translated rows keep every
    // number; the fault word tells them apart.
    QFETCH(QString, language);
    QFETCH(QString, englishEnd);
    QFETCH(QString, translated);
    // The bank and sensor are cut off so that the fault stands at the end, where the patterns look
    // for it: "O2 Sensor Circuit Range/Performance (Bank 2 Sensor 3)" becomes "O2 Sensor Circuit
    // Range/Performance". Other brackets, such as "(MIL Request)", stay.
    const QRegularExpression location(QStringLiteral("\\s*\\(Bank [^)]*\\)$"));
    const QRegularExpression end(englishEnd);
    // Without the Unicode option \b and \w know only ASCII letters. There would then be no word
    // boundary before the first letter of "élevée", and the pattern for the French word would miss
    // it.
    const QRegularExpression fault(translated, QRegularExpression::UseUnicodePropertiesOption);
    QVERIFY(end.isValid() && fault.isValid());
    const QHash<QString, QString> &titles = titlesIn(language);
    int checked = 0;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        // value() returns a copy, so remove() shortens only that and leaves the cached English
        // title whole.
        const QString english = englishTitles().value(it.key()).remove(location);
        if (!end.match(english).hasMatch())
            continue;
        ++checked;
        QVERIFY2(fault.match(it.value()).hasMatch(),
                 qPrintable(QStringLiteral("%1: %2 / %3").arg(it.key(), english, it.value())));
    }
    // A pattern that fits no English title, through a typing error for instance, would otherwise
    // pass without having compared anything.
    QVERIFY(checked > 0);
}

void tst_CodeTable::translatedTitlesNameTheEnglishPart_data()
{
    // Which part an English title names, and what its translated title then says and never says.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("says");
    // The wording that must not appear. It catches a translation that contains the expected words
    // but still names another part or puts the letter in the wrong place.
    QTest::addColumn<QString>("never");
    // The manual mode of an automatic gearbox, not an automated manual gearbox.
    const QString manualMode = QStringLiteral("^Auto Shift Manual Mode");
    QTest::newRow("German manual mode") << "GERMAN" << manualMode << "^Automatikgetriebe manueller" << "Automatisiert";
    QTest::newRow("French manual mode") << "FRENCH" << manualMode << "^Mode manuel de la boîte automatique" << "robotisée";
    QTest::newRow("Italian manual mode") << "ITALIANO" << manualMode << "^Modalità manuale cambio automatico" << "automatizzato";
    QTest::newRow("Czech manual mode") << "CZECH" << manualMode << "^Manuální režim automatické převodovky" << "automatizovan";
    QTest::newRow("Romanian manual mode") << "RUMANIAN" << manualMode << "mod manual cutie automată" << "manuală automatizată";
    // The letter names the pretensioner, not the seat row or the seat.
    const QString pretensioner = QStringLiteral("Pretensioner \"[A-Z]\"");
    // The letter has to follow the word for the pretensioner at the start of the title. A letter
    // just before the dash would belong to what precedes it, so that position is ruled out.
    QTest::newRow("Czech pretensioner") << "CZECH" << pretensioner << "^Předpínač \"[A-Z]\" " << "\"[A-Z]\" - ";
    QTest::newRow("Romanian pretensioner") << "RUMANIAN" << pretensioner << "pretensionator \"[A-Z]\" " << "\"[A-Z]\"$";
    // An end stop of the throttle or pedal, not a limiter.
    QTest::newRow("Romanian end stop") << "RUMANIAN" << "(Minimum|Maximum) Stop" << "^Opritor (inferior|superior) " << "[Ll]imitator";
}

void tst_CodeTable::translatedTitlesNameTheEnglishPart()
{
    QFETCH(QString, language);
    QFETCH(QString, english);
    QFETCH(QString, says);
    QFETCH(QString, never);
    const QRegularExpression part(english), said(says, QRegularExpression::UseUnicodePropertiesOption),
        wrong(never, QRegularExpression::UseUnicodePropertiesOption);
    QVERIFY(part.isValid() && said.isValid() && wrong.isValid());
    QStringList found;
    int checked = 0;
    for (auto it = titlesIn(language).cbegin(); it != titlesIn(language).cend(); ++it) {
        // The pattern is applied to the whole English title, bank and sensor included, unlike in
        // the fault test, since it looks for the part and not for the ending.
        if (!part.match(englishTitles().value(it.key())).hasMatch())
            continue;
        ++checked;
        // Two ways to fail: the required wording is missing, or the excluded wording is there,
        // even beside the required one.
        if (!said.match(it.value()).hasMatch() || wrong.match(it.value()).hasMatch())
            found << QStringLiteral("%1: %2").arg(it.key(), it.value());
    }
    found.sort();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    // At least five titles have to fit each row, so a pattern that has lost most of its titles
    // shows up and not only one that has lost all.
    QVERIFY(checked >= 5);
}

void tst_CodeTable::translatedTitlesNameTheEnglishWheel_data()
{
    // A language's words for left, right, front and rear, as its titles write them.
    QTest::addColumn<QString>("language");
    // The four entries have to stand in the order left, right, front, rear, because the test pairs
    // them by index with its English words. Each entry is a regular expression and may list
    // several forms, separated by bars.
    QTest::addColumn<QStringList>("words");
    QTest::newRow("German") << "GERMAN" << QStringList{"links", "rechts", "vorn|vorder\\w*", "hinten|hinter\\w*"};
    QTest::newRow("French") << "FRENCH" << QStringList{"gauche", "droite?", "avant", "arrière"};
    QTest::newRow("Italian") << "ITALIANO" << QStringList{"sinistr[aoie]", "destr[aoie]", "anterior[ei]", "posterior[ei]"};
    // Czech adjectives change with gender and case, and the adverbs "vlevo", "vpravo", "vpředu"
    // and "vzadu" are different words, so each entry lists the endings together with the adverb.
    QTest::newRow("Czech") << "CZECH"
                           << QStringList{"lev(ý|á|é|ého|ém|ých)|vlevo", "prav(ý|á|é|ého|ém|ých)|vpravo",
                                          "předn(í|ího|ích|ím)|vpředu", "zadn(í|ího|ích|ím)|vzadu"};
    QTest::newRow("Romanian") << "RUMANIAN" << QStringList{"stânga", "dreapta", "faţă", "spate"};
}

// Turns each title into four yes or no answers, for left, right, front and rear, and compares
// those of the English title with those of its translation. A side that is added fails just like
// one that is missing.
void tst_CodeTable::translatedTitlesNameTheEnglishWheel()
{
    // A translated title on the wrong wheel keeps every number and fault word: it names the side
    // of its English title, and of a wheel's corner the end too ("Right Rear", not left front).
    QFETCH(QString, language);
    QFETCH(QStringList, words);
    // The brackets around the word make the boundaries apply to each alternative. In
    // "vorn|vorder\w*" without them, the first boundary would belong to "vorn" and the last one to
    // the other form only.
    const auto patterns = [](const QStringList &words, QRegularExpression::PatternOptions options) {
        QList<QRegularExpression> all;
        for (const QString &word : words)
            all << QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(word), options);
        return all;
    };
    // Whole words in the capitalised form of the English titles. "Frontal" does not count as
    // "Front", so "Third Row Right Frontal Stage 3 Deployment Control" names a side but no wheel
    // corner.
    const QList<QRegularExpression> english = patterns({"Left", "Right", "Front", "Rear"}, {});
    // Case is ignored for the translations because the word may open the title or stand in the
    // middle of it. The Unicode option lets the boundaries work next to accented letters, as at
    // the end of "faţă".
    const QList<QRegularExpression> translated = patterns(
        words, QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    const auto says = [](const QList<QRegularExpression> &words, const QString &title) {
        QList<bool> named;
        for (const QRegularExpression &word : words)
            named << word.match(title).hasMatch();
        return named;
    };
    const QHash<QString, QString> &titles = titlesIn(language);
    int corners = 0;
    QStringList wrong;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        const QString title = englishTitles().value(it.key());
        const QList<bool> expected = says(english, title), named = says(translated, it.value());
        if (!expected[0] && !expected[1])
            continue; // no side; front and rear alone are no wheel ("Rear Gate Module")
        // Reached only by titles that name a side, so front or rear in addition makes it a corner.
        // "Right Rear Wheel Speed Sensor" gives no, yes, no, yes.
        const bool corner = expected[2] || expected[3];
        corners += corner;
        // For a corner all four answers have to agree. For a side alone, as in "Left Side
        // Restraints Sensor 1", only left and right are compared, so a translation may use a word
        // for front or rear there without failing.
        const qsizetype compared = corner ? 4 : 2;
        if (named.mid(0, compared) != expected.mid(0, compared))
            wrong << QStringLiteral("%1: %2 / %3").arg(it.key(), title, it.value());
    }
    wrong.sort();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    // Guards the four-way comparison: if the English words stopped matching, the loop would skip
    // the titles and report nothing wrong.
    QVERIFY2(corners >= 40, qPrintable(QString::number(corners)));
}

void tst_CodeTable::translatedTitlesReachTheLookup_data()
{
    // A sample with the expected text written out, independent of the parsed source. The rows
    // favour titles with umlauts, accents, quotes and brackets.
    QTest::addColumn<QString>("dtc");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("P0300 German") << "P0300" << "GERMAN" << "Zufällige/mehrfache Zündaussetzer erkannt";
    QTest::newRow("P0420 German") << "P0420" << "GERMAN" << "Katalysatorsystem Wirkungsgrad unter Schwellenwert (Bank 1)";
    QTest::newRow("P0198 German") << "P0198" << "GERMAN" << "Motoröltemperatursensor Signal zu hoch";
    QTest::newRow("P0300 French") << "P0300" << "FRENCH" << "Ratés d'allumage aléatoires/multiples détectés";
    QTest::newRow("P0420 French") << "P0420" << "FRENCH" << "Rendement du système de catalyseur inférieur au seuil (Banc 1)";
    QTest::newRow("P0131 French") << "P0131" << "FRENCH" << "Sonde lambda - tension basse du circuit (Banc 1 Capteur 1)";
    QTest::newRow("P2196 French") << "P2196" << "FRENCH" << "Sonde lambda - signal bloqué en mélange riche (Banc 1 Capteur 1)";
    QTest::newRow("U0401 French") << "U0401" << "FRENCH" << "Données invalides reçues du calculateur moteur \"A\"";
    QTest::newRow("P0300 Italian") << "P0300" << "ITALIANO" << "Rilevata mancata accensione casuale/multipla dei cilindri";
    QTest::newRow("P0171 Italian") << "P0171" << "ITALIANO" << "Miscela troppo magra (Banco 1)";
    QTest::newRow("C0036 Italian") << "C0036" << "ITALIANO" << "Sensore velocità ruota anteriore sinistra - campo/prestazioni del circuito";
    QTest::newRow("P0300 Czech") << "P0300" << "CZECH" << "Zjištěno náhodné/vícenásobné vynechávání zapalování";
    QTest::newRow("P0420 Czech") << "P0420" << "CZECH" << "Účinnost systému katalyzátoru pod prahovou hodnotou (řada 1)";
    QTest::newRow("U0401 Czech") << "U0401" << "CZECH" << "Neplatná data přijatá od: řídicí jednotka motoru ECM/PCM \"A\"";
    QTest::newRow("C0051 Czech") << "C0051" << "CZECH" << "Snímač otáček pravého zadního kola - chyba rozsahu/funkce obvodu";
    QTest::newRow("P0300 Romanian") << "P0300" << "RUMANIAN" << "Rateuri de aprindere aleatorii/la mai mulţi cilindri detectate";
    QTest::newRow("P0128 Romanian") << "P0128" << "RUMANIAN" << "Termostat lichid de răcire (temperatură lichid de răcire sub temperatura de reglare a termostatului)";
    QTest::newRow("C0036 Romanian") << "C0036" << "RUMANIAN" << "Circuit senzor viteză roată stânga faţă - domeniu/performanţă";
}

void tst_CodeTable::translatedTitlesReachTheLookup()
{
    // Through the built table: umlauts and accents survive its single-byte text and the scrambling.
    QFETCH(QString, dtc);
    QFETCH(QString, language);
    QFETCH(QString, text);
    // The reset is needed at the start as well as at the end: a failing comparison leaves the
    // function at once, so an earlier test may not have reached its closing reset. The flag is set
    // before the first lookup because the built table holds its texts scrambled.
    ResetDTCTexts();
    DTCTextsScrambled = true;
    QCOMPARE(GetDTCText(dtc, "GENERIC", language, "UNKNOWN"), text);
    // The English title of the same code is fetched as well, which shows that the language takes
    // part in the lookup and the translation has not replaced the English record.
    QCOMPARE(GetDTCText(dtc, "GENERIC", "ENGLISH", "UNKNOWN"), englishTitles().value(dtc));
    ResetDTCTexts();
}

void tst_CodeTable::everyTitleReadsBackExactly_data()
{
    addTranslatedLanguages();
    // English is added to the shared rows here because its titles go through the table too, though
    // it needs no comparison with itself.
    QTest::newRow("English") << "ENGLISH";
}

void tst_CodeTable::everyTitleReadsBackExactly()
{
    // A letter the table's code page for the language lacks, or bytes read in the other code
    // page, change the title on its way through the built table.
    QFETCH(QString, language);
    ResetDTCTexts();
    DTCTextsScrambled = true;
    const QHash<QString, QString> &titles = titlesIn(language);
    // Requires at least as many titles as there are in English, so that an empty or shortened
    // language cannot pass by having little to read back.
    QVERIFY(titles.size() >= englishTitles().size());
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        // The lookup uses the same maker and fuel by which readTitles() chose the records, so both
        // sides speak of the same row. The message shows the title as written first and then as
        // read, which makes a changed letter easy to find.
        const QString read = GetDTCText(it.key(), "GENERIC", language, "UNKNOWN");
        QVERIFY2(read == it.value(), qPrintable(QStringLiteral("%1: %2 / %3").arg(it.key(), it.value(), read)));
    }
    ResetDTCTexts();
}

// Supplies main() with an application object and runs the test class. The moc file has to be
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_CodeTable)
#include "tst_codetable.moc"
