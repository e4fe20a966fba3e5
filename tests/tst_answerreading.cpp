// What the car's units sent, read as they sent it, through kelvaro-cli against the simulated
// adapters: the VIN and the lists of numbered messages joined by their number and refused when
// one is missing, doubled or damaged, a VIN of seventeen characters or none, no control character
// in any output line, headers judged line by line, negative answers said with their reason (and
// "response pending" waited out within its bound, "busy" asked again), another service's refusal
// taken for no answer, an echo that stays on for the car's requests, and no unit named by noise.
#include "Cli.h"
#include "link/ElmDataLines.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CliAdapter.h"
#include "support/CoreTestEnvironment.h"
#include "support/TestParts.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace sim;

namespace {

Fault onLine(Fault::Kind kind, int line, int times = -1)
{
    Fault fault(kind);
    fault.line = line;
    fault.times = times;
    return fault;
}

Car onProtocol(Car car, int protocol)
{
    car.protocol = protocol;
    return car;
}

// A line of output with a character below a blank (a tab aside) or a DEL.
bool controlCharacterIn(const QString &text)
{
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t') || c.unicode() == 0x7F)
            return true;
    return false;
}

using CarChange = std::function<void(Car &)>;

} // namespace

Q_DECLARE_METATYPE(sim::Car)
Q_DECLARE_METATYPE(sim::Fault)
Q_DECLARE_METATYPE(sim::ChipConfig)
Q_DECLARE_METATYPE(CarChange)

class tst_AnswerReading : public QObject
{
    Q_OBJECT
private slots:
    void vinReadWholeOrNotAtAll_data();
    void vinReadWholeOrNotAtAll();
    void calibrationIdsJoinedByMessageNumber();
    void noControlCharacterFromTheCar_data();
    void noControlCharacterFromTheCar();

    void plausibleHeaders_data();
    void plausibleHeaders();
    void aLineWithoutHeaderTellsNoUnit_data();
    void aLineWithoutHeaderTellsNoUnit();
    void codesWithoutHeaderCouldNotBeRead();
    void adapterWithoutAnyHeaderIsStillReadAsOneUnit();

    void refusalIsSaidWithItsReason_data();
    void refusalIsSaidWithItsReason();
    void responsePendingIsWaitedFor_data();
    void responsePendingIsWaitedFor();
    void blankLiveValueIsSaid_data();
    void blankLiveValueIsSaid();
    void anotherServicesRefusalIsNoAnswer_data();
    void anotherServicesRefusalIsNoAnswer();
    void answerThatNeverCameIsSaid_data();
    void answerThatNeverCameIsSaid();
    void unitThatDoesNotAnswerAgainIsMissing_data();
    void unitThatDoesNotAnswerAgainIsMissing();
    void refusedRawRequest_data();
    void refusedRawRequest();

    void echoOfTheCarsRequests_data();
    void echoOfTheCarsRequests();
    void noiseNamesNoUnit();
};

void tst_AnswerReading::vinReadWholeOrNotAtAll_data()
{
    QTest::addColumn<Car>("car");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("read");
    const Car iso = presets::iso9141();
    Car canNumbered = presets::can11();
    canNumbered.ecus[0].answers[QStringLiteral("0902")] = presets::vinInNumberedMessages();
    QTest::newRow("ISO 9141-2, messages 2 and 3 swapped") << iso << onLine(Fault::LinesSwapped, 1) << true;
    QTest::newRow("J1850 PWM, messages 4 and 5 swapped") << presets::j1850Pwm() << onLine(Fault::LinesSwapped, 3) << true;
    QTest::newRow("CAN 11 in numbered messages, 1 and 2 swapped") << canNumbered << onLine(Fault::LinesSwapped, 0) << true;
    QTest::newRow("ISO 9141-2, message 2 lost once") << iso << onLine(Fault::LineLost, 1, 1) << true;
    QTest::newRow("J1850 PWM, message 2 lost") << presets::j1850Pwm() << onLine(Fault::LineLost, 1) << false;
    QTest::newRow("KWP, the last message lost") << onProtocol(iso, KwpFast) << onLine(Fault::LineLost, 4) << false;
    QTest::newRow("J1850 VPW, message 3 twice") << presets::j1850Vpw() << onLine(Fault::LineTwice, 2) << false;
    QTest::newRow("ISO 9141-2, message 3 marked DATA ERROR") << iso << onLine(Fault::DataErrorMark, 2) << false;
    QTest::newRow("KWP, message 2 with a wrong check byte") << onProtocol(iso, KwpFast) << onLine(Fault::WrongCheckByte, 1)
                                                           << false;
    QTest::newRow("CAN 11 in numbered messages, one lost") << canNumbered << onLine(Fault::LineLost, 2) << false;
    // Seventeen characters and no other count, on either side of it.
    const auto vinAnswer = [](Car car, const QByteArray &vin) {
        car.ecus[0].answers[QStringLiteral("0902")] = {hex("49 02 01") + vin};
        return car;
    };
    const QByteArray vin = presets::kVin.toLatin1();
    Car oneShort = presets::can11();
    oneShort.ecus[0].firstFrameLengthOff = -1;
    Car oneShort29 = presets::can29();
    oneShort29.ecus[0].firstFrameLengthOff = -1;
    Car sixteenAfterFill = iso;
    sixteenAfterFill.ecus[0].answers[QStringLiteral("0902")] = presets::vinInNumberedMessages('\0' + vin.left(16));
    QTest::newRow("CAN 11, first frame one short") << oneShort << Fault() << false;
    QTest::newRow("CAN 29, first frame one short") << oneShort29 << Fault() << false;
    QTest::newRow("CAN 11, 16 characters") << vinAnswer(presets::can11(), vin.left(16)) << Fault() << false;
    QTest::newRow("CAN 11, 18 characters") << vinAnswer(presets::can11(), vin + 'X') << Fault() << false;
    QTest::newRow("ISO 9141-2, 16 characters after four fill zeros") << sixteenAfterFill << Fault() << false;
}

// The VIN of five numbered messages is the messages joined by their number: one lost, doubled or
// damaged on both tries makes no shorter or reordered VIN, but one that could not be read; and on
// any bus a VIN of another length than seventeen characters could not be read either.
void tst_AnswerReading::vinReadWholeOrNotAtAll()
{
    QFETCH(Car, car);
    QFETCH(Fault, fault);
    QFETCH(bool, read);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    adapter.simulator->chip().setFault(QStringLiteral("0902"), fault);
    const CliRun run = runCli({"info"});
    const QStringList vin = lines(run.out).filter(QRegularExpression("^VIN: "));
    QCOMPARE(vin.size(), 1);
    if (read) {
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(vin.first(), "VIN: " + presets::kVin);
        return;
    }
    QCOMPARE(run.status, 2);
    QCOMPARE(vin.first(), QStringLiteral("VIN: could not be read"));
    QCOMPARE(adapter.sent(QStringLiteral("0902")), 2);
    QVERIFY2(lines(run.err).filter(QRegularExpression("^kelvaro-cli: the VIN of [0-9A-F]+ could not be read")).size() == 1,
             qPrintable(run.err));
}

// The lists in numbered messages as well: a calibration ID whose message is lost is no shorter ID.
void tst_AnswerReading::calibrationIdsJoinedByMessageNumber()
{
    CoreTestEnvironment env;
    Car car = presets::fullIso9141();
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    adapter.simulator->chip().setFault(QStringLiteral("0904"), onLine(Fault::LinesSwapped, 4));
    adapter.simulator->chip().setFault(QStringLiteral("0906"), onLine(Fault::LineLost, 0));
    const CliRun run = runCli({"info"});
    QVERIFY2(run.status == 2, qPrintable(run.out + run.err));
    const QStringList out = lines(run.out);
    QVERIFY2(out.contains("Calibration IDs: #1: JM6A1234AB, #2: XYZ0000000000001"), qPrintable(run.out));
    QVERIFY2(out.contains("Calibration verification numbers: could not be read"), qPrintable(run.out));
    QVERIFY2(run.err.contains("the calibration verification numbers of 10 could not be read"), qPrintable(run.err));
}

void tst_AnswerReading::noControlCharacterFromTheCar_data()
{
    QTest::addColumn<CarChange>("change");
    QTest::addColumn<QString>("line"); // the line that says it could not be read
    const QByteArray bell("WF0XXXGC\x07X1A23012");
    const QByteArray lineBreak("WF0XXXGC\rX1A23012");
    QTest::newRow("a bell in a VIN of numbered messages") << CarChange([bell](Car &car) {
        car = presets::iso9141();
        car.ecus[0].answers[QStringLiteral("0902")] = presets::vinInNumberedMessages(bell);
    }) << "VIN: could not be read";
    QTest::newRow("a carriage return in a CAN VIN") << CarChange([lineBreak](Car &car) {
        car.ecus[0].answers[QStringLiteral("0902")] = {hex("49 02 01") + lineBreak};
    }) << "VIN: could not be read";
    QTest::newRow("an escape in a calibration ID") << CarChange([](Car &car) {
        car = presets::fullCan11();
        car.ecus[0].answers[QStringLiteral("0904")] = {hex("49 04 01") + QByteArray("KV\x1B[2J").leftJustified(16, '\0')};
    }) << "Calibration IDs: could not be read";
}

// A byte that is no printable character makes the text unreadable: it never reaches an output
// line, where a line break would split it and an escape would drive the terminal.
void tst_AnswerReading::noControlCharacterFromTheCar()
{
    QFETCH(CarChange, change);
    QFETCH(QString, line);
    CoreTestEnvironment env;
    Car car = presets::can11();
    change(car);
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun run = runCli({"info"});
    QCOMPARE(run.status, 2);
    QVERIFY2(lines(run.out).contains(line), qPrintable(run.out));
    QVERIFY(!controlCharacterIn(run.out));
    QVERIFY(!controlCharacterIn(run.err));
    QCOMPARE(run.err.count('\n'), lines(run.err).size());
}

void tst_AnswerReading::plausibleHeaders_data()
{
    QTest::addColumn<QString>("protocolClass");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("CAN 11, engine") << "CAN11" << "7E8064100BE3FA813" << true;
    QTest::newRow("CAN 11, the last answer identifier") << "CAN11" << "7EF064100BE3FA813" << true;
    QTest::newRow("CAN 11, a request identifier") << "CAN11" << "7E0064100BE3FA813" << false;
    QTest::newRow("CAN 29, engine") << "CAN29" << "18DAF110064100BE3FA813" << true;
    QTest::newRow("CAN 29, to another address") << "CAN29" << "18DA10F1064100BE3FA813" << false;
    QTest::newRow("ISO 9141-2") << "NOCAN" << "486B104100BE3FA81352" << true;
    QTest::newRow("KWP") << "NOCAN" << "86F1104100BE3FA81352" << true;
    // A CAN line read by the other buses' layout: its unit would be "64".
    QTest::newRow("CAN 11 line read as NOCAN") << "NOCAN" << "7E8064100BE3FA813" << false;
}

void tst_AnswerReading::plausibleHeaders()
{
    QFETCH(QString, protocolClass);
    QFETCH(QString, line);
    QFETCH(bool, plausible);
    const std::optional<ElmDataLines::Fields> fields = ElmDataLines::fields(line, protocolClass);
    QVERIFY(fields);
    QCOMPARE(ElmDataLines::plausibleHeader(*fields, protocolClass), plausible);
}

void tst_AnswerReading::aLineWithoutHeaderTellsNoUnit_data()
{
    QTest::addColumn<ChipConfig>("chip");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    ChipConfig oneRequest = presets::elm327v21();
    oneRequest.headerlessRequests << QStringLiteral("010D");
    ChipConfig gearbox = presets::elm327v21();
    gearbox.headerlessUnits << QStringLiteral("7E9") << QStringLiteral("18");
    const QString blank = "010D: the answer came without a header among lines with headers and tells no control unit: "
                          "the value is left blank";
    const QString leftOut = "010D: a line without a header among lines with headers tells no control unit and is left out";
    QTest::newRow("CAN 11, one PID without header") << oneRequest << int(Can11_500) << QStringList{"1726", "", "83"} << 2
                                                    << blank;
    QTest::newRow("ISO 9141-2, one PID without header") << oneRequest << int(Iso9141) << QStringList{"1726", "", "83"}
                                                        << 2 << blank;
    QTest::newRow("CAN 11, the gearbox without headers") << gearbox << int(Can11_500) << QStringList{"1726", "50", "83"}
                                                         << 0 << leftOut;
    QTest::newRow("CAN 29, the gearbox without headers") << gearbox << int(Can29_500) << QStringList{"1726", "50", "83"}
                                                         << 0 << leftOut;
    // The gearbox is the one unit found, and its values are read: said, and the engine's RPM,
    // which came only without a header, is blank.
    ChipConfig engine = presets::elm327v21();
    engine.headerlessUnits << QStringLiteral("7E8") << QStringLiteral("10");
    QTest::newRow("CAN 11, the engine without headers") << engine << int(Can11_500) << QStringList{"", "51", "84"} << 2
                                                        << "1 control unit answered: reading 7E9 (TCM), not the engine unit (7E8)";
    QTest::newRow("K-line, the engine without headers") << engine << int(Iso9141) << QStringList{"", "51", "84"} << 2
                                                        << "1 control unit answered: reading 18 (TCM), not the engine unit (10)";
}

// Headers are judged line by line: the engine's values come from its lines with headers, a line
// without one is no unit's value, and only the value that came in none is blank, said once.
void tst_AnswerReading::aLineWithoutHeaderTellsNoUnit()
{
    QFETCH(ChipConfig, chip);
    QFETCH(int, protocol);
    QFETCH(QStringList, row);
    QFETCH(int, status);
    QFETCH(QString, said);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(chip, presets::severalUnits(protocol, {2}));
    QVERIFY(adapter.started);
    const CliRun run = runCli({"live", "010C", "010D", "0105", "--count", "3", "--csv", "-"});
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    const QStringList rows = lines(run.out).filter(QRegularExpression("^[0-9.]+,"));
    QVERIFY2(rows.size() == 3, qPrintable(run.out));
    for (const QString &r : rows)
        QVERIFY2(r.split(',').mid(1) == row, qPrintable(run.out + run.err));
    QVERIFY2(lines(run.err).filter(said).size() == 1, qPrintable(run.err));
    QVERIFY2(!run.err.contains("shows no headers"), qPrintable(run.err));
}

// A clean answer to 03 without a header, among lines with headers: it tells no unit, so the
// engine's codes could not be read, which is not the same as none and not a damaged answer.
void tst_AnswerReading::codesWithoutHeaderCouldNotBeRead()
{
    CoreTestEnvironment env;
    ChipConfig chip = presets::elm327v21();
    chip.headerlessRequests << QStringLiteral("03");
    SimulatedAdapter adapter(chip, presets::can11());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"codes"});
    QCOMPARE(run.status, 2);
    QVERIFY2(!run.out.contains("stored\t"), qPrintable(run.out));
    QVERIFY2(run.err.contains("the stored codes of 7E8 could not be read: its answer came without a header"), qPrintable(run.err));
    QVERIFY2(!run.err.contains("damaged"), qPrintable(run.err));
}

// Only an adapter that shows a header on no line at all is read as one without headers.
void tst_AnswerReading::adapterWithoutAnyHeaderIsStillReadAsOneUnit()
{
    CoreTestEnvironment env;
    ChipConfig chip = presets::elm327v21();
    chip.headersIgnored = true;
    SimulatedAdapter adapter(chip, presets::can11());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"info"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(lines(run.out).contains("Control units: ? (the adapter shows no headers)"), qPrintable(run.out));
    QVERIFY2(lines(run.out).contains("VIN: " + presets::kVin), qPrintable(run.out));
}

void tst_AnswerReading::refusalIsSaidWithItsReason_data()
{
    QTest::addColumn<Car>("car");
    QTest::addColumn<int>("unit"); // of the car's units, the one that refuses
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown"); // a line of standard output, or none
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("asked"); // how often the request went to the car
    const Car can11 = presets::can11();
    QTest::newRow("codes, 7F 03 22") << can11 << 0 << "codes" << "03" << 0x22 << ""
                                     << "control unit 7E8 refused the stored codes (7F 03 22): conditions not correct" << 0 << 1;
    QTest::newRow("codes, 7F 03 11") << can11 << 0 << "codes" << "03" << 0x11 << ""
                                     << "control unit 7E8 refused the stored codes (7F 03 11): service not supported" << 0 << 1;
    QTest::newRow("info, 7F 09 12") << can11 << 0 << "info" << "0902" << 0x12
                                    << "VIN: refused: sub-function not supported or invalid format"
                                    << "control unit 7E8 refused the VIN (7F 09 12): sub-function not supported or invalid format"
                                    << 0 << 1;
    QTest::newRow("info, 7F 01 31") << can11 << 0 << "info" << "0101" << 0x31 << "MIL: refused: request out of range"
                                    << "refused the monitor status (MIL and stored-code count) (7F 01 31): request out of range"
                                    << 0 << 1;
    QTest::newRow("info, 7F 01 33") << can11 << 0 << "info" << "0101" << 0x33 << "Stored codes: refused: security access denied"
                                    << "(7F 01 33): security access denied" << 0 << 1;
    QTest::newRow("info, a code without a name") << can11 << 0 << "info" << "0902" << 0x5A << "VIN: refused: reason code 5A"
                                                 << "(7F 09 5A): reason code 5A" << 0 << 1;
    // Busy when asked again: the codes are there and did not come.
    QTest::newRow("codes, 7F 03 21 twice") << can11 << 0 << "codes" << "03" << 0x21 << ""
                                           << "control unit 7E8 refused the stored codes (7F 03 21): busy, repeat the request"
                                           << 2 << 2;
    // A second unit's refusal beside the engine's whole results; the request goes to each unit.
    QTest::newRow("codes, the gearbox refuses its pending codes")
        << presets::can11WithCodes() << 1 << "codes" << "07" << 0x11 << ""
        << "control unit 7E9 refused the pending codes (7F 07 11): service not supported" << 0 << 2;
    QTest::newRow("info, the gearbox refuses the verification numbers")
        << presets::fullCan11() << 1 << "info" << "0906" << 0x31 << "Calibration verification numbers: refused: request out of range"
        << "control unit 7E9 refused the calibration verification numbers (7F 09 31): request out of range" << 0 << 2;
    QTest::newRow("info, the gearbox busy at the VIN twice")
        << presets::fullCan11() << 1 << "info" << "0902" << 0x21 << "VIN: refused: busy, repeat the request"
        << "control unit 7E9 refused the VIN (7F 09 21): busy, repeat the request" << 2 << 3;
}

// A refused request is no empty result: its reason in words on standard output where the result
// would be, and on standard error. A unit that says no has answered; one that was busy when asked
// again gave no result, and the run is no success.
void tst_AnswerReading::refusalIsSaidWithItsReason()
{
    QFETCH(Car, car);
    QFETCH(int, unit);
    QFETCH(QString, command);
    QFETCH(QString, request);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    QFETCH(int, status);
    QFETCH(int, asked);
    CoreTestEnvironment env;
    car.ecus[unit].answers[request] = {QByteArray(1, char(0x7F)) + char(request.left(2).toInt(nullptr, 16)) + char(code)};
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun run = runCli({command});
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    if (request == QLatin1String("03"))
        QVERIFY2(!run.out.contains("stored\t"), qPrintable(run.out));
    if (!shown.isEmpty())
        QVERIFY2(lines(run.out).contains(shown), qPrintable(run.out));
    QVERIFY2(lines(run.err).filter(said).size() == 1, qPrintable(run.err));
    QVERIFY2(lines(run.err).size() == 1, qPrintable(run.err));
    QVERIFY2(adapter.sent(request) == asked, qPrintable(adapter.simulator->receivedLines().join(' ')));
}

void tst_AnswerReading::responsePendingIsWaitedFor_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("pendingMs");
    QTest::addColumn<int>("status");
    // The link waits 5 s from the unit's "78", 250 ms at the tests' time-outs.
    QTest::newRow("codes, the answer after 150 ms") << "codes" << 150 << 0;
    QTest::newRow("codes, 78 for ever") << "codes" << kPendingForever << 2;
    QTest::newRow("clear, the answer after 150 ms") << "clear" << 150 << 0;
    QTest::newRow("clear, 78 for ever") << "clear" << kPendingForever << 1;
}

// "Response pending" is no answer: the answer it announces is waited for, within the 5 s the
// standard gives; a unit that never sends it refused the request, and the adapter is stopped, so
// the requests after it are answered.
void tst_AnswerReading::responsePendingIsWaitedFor()
{
    QFETCH(QString, command);
    QFETCH(int, pendingMs);
    QFETCH(int, status);
    CoreTestEnvironment env;
    Car car = presets::can11();
    const QString request = command == QLatin1String("codes") ? QStringLiteral("03") : QStringLiteral("04");
    car.ecus[0].pendingFirst.insert(request, pendingMs);
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun run = runCli(command == QLatin1String("codes") ? QStringList{"codes"} : QStringList{"clear", "--yes"});
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(run.ms < 8000, qPrintable(QString::number(run.ms)));
    const QStringList rows = lines(run.out);
    if (command == QLatin1String("clear")) {
        QCOMPARE(rows.contains("Codes cleared."), status == 0);
        if (status != 0)
            QVERIFY2(run.err.contains("the car refused the clear (7F 04 78): response pending, and no answer within 5 s"),
                     qPrintable(run.err));
        return;
    }
    if (status == 0) {
        QVERIFY2(rows.filter(QRegularExpression("^7E8\tstored\tP01(33|44)\t")).size() == 2, qPrintable(run.out));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        return;
    }
    QVERIFY2(rows.filter("stored\t").isEmpty(), qPrintable(run.out));
    QVERIFY2(run.err.contains("control unit 7E8 refused the stored codes (7F 03 78): response pending, and no answer within 5 s"),
             qPrintable(run.err));
    QVERIFY2(rows.filter("pending\t").isEmpty() && !run.err.contains("pending codes"), qPrintable(run.out + run.err));
    QVERIFY2(adapter.sent(QStringLiteral("07")) == 1, qPrintable(adapter.simulator->receivedLines().join(' ')));
}

void tst_AnswerReading::blankLiveValueIsSaid_data()
{
    QTest::addColumn<QByteArray>("always"); // the unit's answer to 010C all run; empty: its value
    QTest::addColumn<QByteArray>("raw");    // the adapter's answer to the first 010C requests
    QTest::addColumn<int>("times");
    QTest::addColumn<QStringList>("column"); // 010C's values, row by row
    QTest::addColumn<QString>("said");       // on standard error, once; empty: nothing there
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("asked"); // 010C requests on the wire
    const QString busy = "010C: refused by the unit (7F 01 21): busy, repeat the request; the value is left blank";
    QTest::newRow("busy once") << QByteArray() << QByteArray("7E8 03 7F 01 21\r\r>") << 1
                               << QStringList{"1726", "1726", "1726"} << QString() << 0 << 4;
    QTest::newRow("busy when asked again") << QByteArray() << QByteArray("7E8 03 7F 01 21\r\r>") << 2
                                           << QStringList{"", "1726", "1726"} << busy << 0 << 4;
    QTest::newRow("busy all run") << hex("7F 01 21") << QByteArray() << 0 << QStringList{"", "", ""} << busy << 2 << 6;
    QTest::newRow("refused all run") << hex("7F 01 12") << QByteArray() << 0 << QStringList{"", "", ""}
                                     << "010C: refused by the unit (7F 01 12): sub-function not supported or invalid format; "
                                        "the value is left blank"
                                     << 0 << 3;
    const QString stray = "010C: the unit answered with a refusal of service 09 (7F 09 22): conditions not correct, which is "
                          "no answer to 010C; the value is left blank";
    QTest::newRow("another service's refusal") << QByteArray() << QByteArray("7E8 03 7F 09 22\r\r>") << 1
                                               << QStringList{"", "1726", "1726"} << stray << 0 << 3;
    QTest::newRow("another service's refusal all run") << hex("7F 09 22") << QByteArray() << 0 << QStringList{"", "", ""}
                                                       << stray << 2 << 3;
    // A value that could not be read in one cycle is read in the next; one never read is missing.
    const QByteArray cut("7E8 04 41 0C 1A\r\r>"); // a frame a byte short of its length
    const QString damaged = "010C: the answer came damaged; the value is left blank";
    QTest::newRow("damaged once") << QByteArray() << cut << 1 << QStringList{"", "1726", "1726"} << damaged << 0 << 3;
    QTest::newRow("damaged all run") << QByteArray() << cut << -1 << QStringList{"", "", ""} << damaged << 2 << 3;
    // Whole frames with one byte of the two the PID has: the answer is no value.
    QTest::newRow("short of its PID all run") << QByteArray() << QByteArray("7E8 03 41 0C 1A\r\r>") << -1
                                              << QStringList{"", "", ""} << damaged << 2 << 3;
    // The unit's refusal is whole: a cut line beside it is another unit's.
    // The chip's word that it could not read the bus, once and every time.
    QTest::newRow("BUS BUSY once") << QByteArray() << QByteArray("BUS BUSY\r\r>") << 1 << QStringList{"", "1726", "1726"}
                                   << "010C: the adapter said BUS BUSY; the value is left blank" << 0 << 3;
    QTest::newRow("CAN ERROR all run") << QByteArray() << QByteArray("CAN ERROR\r\r>") << -1 << QStringList{"", "", ""}
                                       << "010C: the adapter said CAN ERROR; the value is left blank" << 2 << 3;
    // A prompt and nothing else is as much no answer as none: it waits out the time-out.
    QTest::newRow("a prompt alone all run") << QByteArray() << QByteArray(">") << -1 << QStringList{"", "", ""}
                                            << "010C: no answer within 0.6 s; the value is left blank" << 2 << 3;
    QTest::newRow("refused beside another unit's damaged line")
        << QByteArray() << QByteArray("7E8 03 7F 01 31\r7E9 04 41 0C 1A\r\r>") << -1 << QStringList{"", "", ""}
        << "010C: refused by the unit (7F 01 31): request out of range; the value is left blank" << 0 << 3;
}

// A live value the unit refuses, or that cannot be read, is blank and said once: a unit that says
// no has answered, one that is busy is asked again at once, and only a value never read in the
// run, busy every time or unreadable every time, is missing from it. Another service's refusal, a
// word of the chip's in place of the answer and a prompt alone are no answer, and are said.
void tst_AnswerReading::blankLiveValueIsSaid()
{
    QFETCH(QByteArray, always);
    QFETCH(QByteArray, raw);
    QFETCH(int, times);
    QFETCH(QStringList, column);
    QFETCH(QString, said);
    QFETCH(int, status);
    QFETCH(int, asked);
    CoreTestEnvironment env;
    Car car = presets::can11();
    if (!always.isEmpty())
        car.ecus[0].answers[QStringLiteral("010C")] = {always};
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    if (!raw.isEmpty()) {
        Fault fault(Fault::Raw);
        fault.raw = raw;
        fault.times = times;
        adapter.simulator->chip().setFault(QStringLiteral("010C"), fault);
    }
    const CliRun live = runCli({"live", "010C", "010D", "--count", "3", "--csv", "-"});
    QVERIFY2(live.status == status, qPrintable(QString::number(live.status) + ": " + live.err));
    const QStringList rows = lines(live.out).filter(QRegularExpression("^[0-9.]+,"));
    QCOMPARE(rows.size(), column.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].split(',').mid(1), (QStringList{column[i], "50"}));
    QCOMPARE(live.err, said.isEmpty() ? QString() : "kelvaro-cli: " + said + "\n");
    QCOMPARE(adapter.sent(QStringLiteral("010C")), asked);
}

void tst_AnswerReading::anotherServicesRefusalIsNoAnswer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("times"); // the requests answered "7F 09 22"; -1: all
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("said"); // on standard error; empty: nothing there
    QTest::addColumn<int>("status");
    QTest::newRow("codes, once") << "codes" << "03" << 1 << "7E8\tstored\tP0133\t" << "" << 0;
    QTest::newRow("codes, twice") << "codes" << "03" << -1 << ""
                                  << "the stored codes of 7E8 could not be read: the unit answered twice with a refusal of "
                                     "service 09 (7F 09 22): conditions not correct, which is no answer to it"
                                  << 2;
    QTest::newRow("info, the lamp twice") << "info" << "0101" << -1 << "MIL: could not be read"
                                          << "the monitor status (MIL and stored-code count) of 7E8 could not be read: the "
                                             "unit answered twice with a refusal of service 09"
                                          << 2;
}

// A refusal of service 09 in place of another request's answer (a late one of the VIN, say) is
// no answer to it: the request is asked again, and what two of them leave could not be read.
void tst_AnswerReading::anotherServicesRefusalIsNoAnswer()
{
    QFETCH(QString, command);
    QFETCH(QString, request);
    QFETCH(int, times);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    QFETCH(int, status);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(presets::elm327v21(), presets::can11());
    QVERIFY(adapter.started);
    Fault fault(Fault::Raw);
    fault.raw = "7E8 03 7F 09 22\r\r>";
    fault.times = times;
    adapter.simulator->chip().setFault(request, fault);
    const CliRun run = runCli({command});
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(run.out.contains(shown), qPrintable(run.out));
    if (said.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(run.err.startsWith("kelvaro-cli: " + said) && run.err.count('\n') == 1, qPrintable(run.err));
    QCOMPARE(adapter.sent(request), 2);
}

void tst_AnswerReading::answerThatNeverCameIsSaid_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("times"); // requests that lose their prompt
    const QString noAnswer = ": no answer within 0.6 s";
    // codes asks for the stored codes once more: both requests go unanswered.
    QTest::newRow("codes, stored codes") << "codes" << "03" << "7E9\tstored\tP0700\t"
                                         << "the stored codes of 7E8 could not be read" + noAnswer << 2;
    QTest::newRow("codes, pending codes") << "codes" << "07" << "7E8\tstored\tP0133\t"
                                          << "the pending codes of 7E8 could not be read" + noAnswer << 1;
    QTest::newRow("codes, freeze frame") << "codes" << "020200" << "7E8\tstored\tP0133\t"
                                         << "the freeze frame of 7E8 could not be read" + noAnswer << 1;
    QTest::newRow("codes, a freeze-frame value") << "codes" << "020C00" << "7E8\tfreeze-frame\tP0133\t"
                                                 << "the freeze frame of 7E8 could not be read" + noAnswer << 1;
    QTest::newRow("info, VIN") << "info" << "0902" << "\nVIN: could not be read\n"
                               << "the VIN of 7E8 could not be read" + noAnswer << 1;
}

// The adapter loses its prompt to one request of the engine unit's discovery: what that request
// reads is missing, not empty (no codes, no VIN), which is said and makes the command's status.
void tst_AnswerReading::answerThatNeverCameIsSaid()
{
    QFETCH(QString, command);
    QFETCH(QString, request);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    QFETCH(int, times);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(presets::elm327v21(), presets::can11WithCodes());
    QVERIFY(adapter.started);
    Fault silence(Fault::Silence);
    silence.times = times;
    adapter.simulator->chip().setFault(request, silence);
    const CliRun run = runCli({command});
    QVERIFY2(run.status == 2, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(run.out.contains(shown), qPrintable(run.out));
    QVERIFY2(lines(run.err).contains("kelvaro-cli: " + said), qPrintable(run.err));
}

void tst_AnswerReading::unitThatDoesNotAnswerAgainIsMissing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("codes") << "codes";
    QTest::newRow("info") << "info";
}

// The gearbox answered the unit search, and not the search of its own discovery: its results are
// missing, which is said, and the command misses them.
void tst_AnswerReading::unitThatDoesNotAnswerAgainIsMissing()
{
    QFETCH(QString, command);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(presets::elm327v21(), presets::can11WithCodes());
    QVERIFY(adapter.started);
    Fault engineAlone(Fault::Raw);
    engineAlone.raw = "7E8 06 41 00 BE 1F A8 13 \r\r>";
    engineAlone.after = 3; // the engine's search and discovery, then the gearbox's search
    engineAlone.times = 1;
    adapter.simulator->chip().setFault(QStringLiteral("0100"), engineAlone);
    const CliRun run = runCli({command});
    QVERIFY2(run.status == 2, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(!run.out.contains("7E9\t") && !run.out.contains("Control unit: 7E9"), qPrintable(run.out));
    QCOMPARE(lines(run.err), QStringList{"kelvaro-cli: control unit 7E9 did not answer again; its results are left out"});
}

void tst_AnswerReading::refusedRawRequest_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("status");
    // A unit that says no has answered; one that is busy has only put the answer off.
    QTest::newRow("says no") << "12" << "sub-function not supported" << 0;
    QTest::newRow("busy") << "21" << "busy, repeat the request" << 2;
}

// Raw shows the refusal and says it.
void tst_AnswerReading::refusedRawRequest()
{
    QFETCH(QString, code);
    QFETCH(QString, reason);
    QFETCH(int, status);
    CoreTestEnvironment env;
    Car car = presets::can11();
    car.ecus[0].answers[QStringLiteral("0110")] = {hex(("7F 01 " + code).toLatin1().constData())};
    SimulatedAdapter adapter(presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun raw = runCli({"raw", "0110", "ATRV"});
    QVERIFY2(raw.status == status, qPrintable(QString::number(raw.status) + ": " + raw.err));
    const QString words = "7F 01 " + code;
    QVERIFY2(lines(raw.out).filter(words).size() >= 1, qPrintable(raw.out));
    QVERIFY2(lines(raw.out).filter("0110 - Refused by the control unit (" + words + "): " + reason).size() == 1,
             qPrintable(raw.out));
    QVERIFY2(lines(raw.out).contains("12.6V"), qPrintable(raw.out));
    QVERIFY2(raw.err.contains("0110 was refused by the unit (" + words + ")"), qPrintable(raw.err));
}

void tst_AnswerReading::echoOfTheCarsRequests_data()
{
    QTest::addColumn<int>("protocol");
    QTest::newRow("CAN 11") << int(Can11_500);
    QTest::newRow("ISO 9141-2") << int(Iso9141);
}

// A clone that keeps its echo on for the car's requests: the echoed request is no answer line, so
// the freeze frame and the codes read as without the echo.
void tst_AnswerReading::echoOfTheCarsRequests()
{
    QFETCH(int, protocol);
    CoreTestEnvironment env;
    ChipConfig chip = presets::elm327v21();
    chip.requestEchoStaysOn = true;
    const Car car = protocol == Iso9141 ? presets::iso9141WithCodes() : presets::can11WithCodes();
    SimulatedAdapter adapter(chip, car);
    QVERIFY(adapter.started);
    const CliRun run = runCli({"codes"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString unit = protocol == Can11_500 ? QStringLiteral("7E8") : QStringLiteral("10");
    const QStringList rows = lines(run.out);
    QVERIFY2(rows.filter(unit + "\tstored\tP0133\t").size() == 1, qPrintable(run.out));
    QVERIFY2(rows.filter(unit + "\tfreeze-frame\tP0133\t").size() == 1, qPrintable(run.out));
    QVERIFY2(rows.filter(unit + "\tfreeze-frame\t0C\t").size() == 1, qPrintable(run.out));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

// Noise before every answer from the first request on: nothing can be read, no unit is made of a
// CAN line read by another bus's layout or of noise, and the car is not called silent.
void tst_AnswerReading::noiseNamesNoUnit()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(presets::elm327v21(), presets::can11());
    QVERIFY(adapter.started);
    adapter.simulator->chip().setServiceFault(Fault(Fault::NoiseAtStart));
    const CliRun run = runCli({"info"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("answers, and so does the car, but no answer could be read"), qPrintable(run.err));
    QVERIFY2(!run.out.contains("Control unit"), qPrintable(run.out));
    QVERIFY2(!run.out.contains("64") && !run.err.contains(" 64 "), qPrintable(run.out + run.err));
}

KELVARO_TEST_MAIN_IN_PARTS(tst_AnswerReading)
#include "tst_answerreading.moc"
