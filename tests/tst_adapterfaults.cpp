// The windows against cars of several control units and against adapters that spoil answers the
// way cheap ones do: the live-data window's displays and recording hold the chosen unit's values,
// a damaged answer blanks its sample, a chip that reset itself is set up again under a running
// recording, a passing status word does not hide the codes, a hung-up line ends a run at once,
// and the unit search makes no unit of a spoiled line.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/AnswerCheck.h"
#include "link/ElmLineAssembler.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "platform/FileDialog.h"
#include "platform/FlexGrid.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace sim;

Q_DECLARE_METATYPE(sim::presets::UnitsOptions)
Q_DECLARE_METATYPE(sim::Fault::Kind)
Q_DECLARE_METATYPE(sim::ChipConfig)
Q_DECLARE_METATYPE(sim::Car)

namespace {

frmRealtime &rt() { return frmRealtime::instance(); }
frmControl &panel() { return frmControl::instance(); }

Fault once(Fault::Kind kind, int times = 1)
{
    Fault f(kind);
    f.times = times;
    return f;
}

// Channel c's recorded values of samples 1 to n, times 100; -1 where none came.
QList<double> recorded(int c, int n)
{
    QList<double> values;
    for (int j = 1; j <= n; ++j)
        values << Rec.channel(c).value[j].value_or(-1);
    return values;
}

// The same as the saved file holds them: eight lines a sample after the header, time and value of
// each channel in turn; -1 for an empty value line.
QList<double> saved(const QString &path, int c, int n)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    QList<double> values;
    for (int j = 1; j <= n; ++j) {
        const QByteArray value = lines.value(1 + 8 * (j - 1) + 2 * (c - 1) + 1).trimmed();
        values << (value.isEmpty() ? -1 : value.toDouble());
    }
    return values;
}

// CAN 11/500 with the lamp on and four stored codes in two frames: P0133, P0144, P0300, P0171.
Car fourCodes()
{
    Car car = presets::can11();
    car.ecus[0].answers[QStringLiteral("0101")] = {hex("41 01 84 07 E1 00")};
    car.ecus[0].answers[QStringLiteral("03")] = {hex("43 04 01 33 01 44 03 00 01 71")};
    return car;
}

// A fault that lets the first `after` requests pass and then hits one.
Fault onceAfter(Fault::Kind kind, int after)
{
    Fault f(kind);
    f.times = 1;
    f.after = after;
    return f;
}

} // namespace

class tst_AdapterFaults : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void recordingHoldsTheChosenUnit_data();
    void recordingHoldsTheChosenUnit();
    void damagedAnswerBlanksItsSample_data();
    void damagedAnswerBlanksItsSample();
    void recordingGoesOnAfterTheChipResetItself_data();
    void recordingGoesOnAfterTheChipResetItself();
    void fastModeGoesOnAfterTheChipResetItself();
    void liveValuesGoOnAfterAProbeAtTheBootSpeed_data();
    void liveValuesGoOnAfterAProbeAtTheBootSpeed();
    void codesWindowAfterAPassingStatusWord_data();
    void codesWindowAfterAPassingStatusWord();
    void codesWindowWhenAnAnswerStaysDamaged_data();
    void codesWindowWhenAnAnswerStaysDamaged();
    void codesWindowAfterALostFrame_data();
    void codesWindowAfterALostFrame();
    void codesWindowAfterAResetOrASecondAnswer_data();
    void codesWindowAfterAResetOrASecondAnswer();
    void bytesAfterThePromptBlankNoSample_data();
    void bytesAfterThePromptBlankNoSample();
    void doubledAnswerOrPromptCostsOneSampleAtMost_data();
    void doubledAnswerOrPromptCostsOneSampleAtMost();
    void hungUpLineEndsTheRunAtOnce();
    void unitSearchMakesNoUnitOfAWrongCheckByte();
    void answersReadAsTheUnitsSentThem_data();
    void answersReadAsTheUnitsSentThem();
    void checkBytesLeftOutAreNoConnect_data();
    void checkBytesLeftOutAreNoConnect();

private:
    // prepare: what the chip does differently from the connect on.
    void connectTo(const ChipConfig &chip, const Car &car, const std::function<void(Chip &)> &prepare = {});
    // A logging run of channels 0C, 0D, 05 and 11 for samples; the save window saves to the file
    // that savedFile() names.
    void record(int samples);
    // A connect to car on which the chip answers request, the first time after `after`, with raw.
    void connectWithAnswer(const Car &car, const QString &request, const QByteArray &raw, int after = 0);
    QString savedFile() const { return link.env().file(QStringLiteral("Data/Run.obd2met")); }

    SimulatedLink link{SimulatedLink::Line::Memory};
};

void tst_AdapterFaults::cleanup()
{
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    link.stop();
}

void tst_AdapterFaults::connectTo(const ChipConfig &chip, const Car &car, const std::function<void(Chip &)> &prepare)
{
    QVERIFY2(link.start(chip, car, 1, 0.05), qPrintable(link.errorText()));
    if (prepare)
        prepare(link.simulator().chip());
    frmUtil::instance().chkShowReply->setChecked(false);
    panel().cmdConnect_Click();
    QVERIFY2(panel().cmdConnect->text() == Lang[10], qPrintable(traffic().join('\n')));
    link.env().messages.clear();
}

void tst_AdapterFaults::connectWithAnswer(const Car &car, const QString &request, const QByteArray &raw, int after)
{
    QVERIFY2(link.start(presets::elm327v21(), car, 1, 0.05), qPrintable(link.errorText()));
    Fault fault(Fault::Raw);
    fault.raw = raw;
    fault.times = 1;
    fault.after = after;
    link.simulator().chip().setFault(request, fault);
    panel().cmdConnect_Click();
    QVERIFY2(panel().cmdConnect->text() == Lang[10], qPrintable(traffic().join("\n")));
}

void tst_AdapterFaults::record(int samples)
{
    pickChannel(1, QStringLiteral("0C"));
    pickChannel(2, QStringLiteral("0D"));
    pickChannel(3, QStringLiteral("05"));
    pickChannel(4, QStringLiteral("11"));
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(samples);
    FileDialog::setInterceptor([this](const FileDialog::Request &) { return FileDialog::Result{savedFile()}; });
    rt().cmdStart_Click(); // returns once the record length is reached
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
}

void tst_AdapterFaults::recordingHoldsTheChosenUnit_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<presets::UnitsOptions>("units");
    QTest::addColumn<Fault::Kind>("searchNoise"); // in the engine's answer to the last unit search
    const presets::UnitsOptions one{1, false}, two, three{3, false}, unlisted{2, true};
    QTest::newRow("CAN 11 engine and gearbox") << int(Can11_500) << two << Fault::None;
    QTest::newRow("CAN 11 three units") << int(Can11_500) << three << Fault::None;
    QTest::newRow("CAN 11 gearbox not in the list") << int(Can11_500) << unlisted << Fault::None;
    QTest::newRow("CAN 29 engine and gearbox") << int(Can29_500) << two << Fault::None;
    QTest::newRow("K-line three units") << int(Iso9141) << three << Fault::None;
    QTest::newRow("K-line gearbox not in the list") << int(Iso9141) << unlisted << Fault::None;
    QTest::newRow("CAN 11 noise in the engine's search answer") << int(Can11_500) << two << Fault::NoiseInLine;
    QTest::newRow("CAN 29 noise in the engine's search answer") << int(Can29_500) << two << Fault::NoiseInLine;
    QTest::newRow("K-line noise in the engine's search answer") << int(Iso9141) << three << Fault::NoiseInLine;
    QTest::newRow("CAN 11 engine alone, noise first in its search answer") << int(Can11_500) << one << Fault::NoiseAtStart;
}

// The engine is chosen; the gearbox answers speed and coolant after it with 51 km/h and 84 °C.
// Noise spoils the engine's line in the unit search's last pass (its first follows the protocol's
// search): that pass is asked again, not left with the gearbox alone or no unit at all.
void tst_AdapterFaults::recordingHoldsTheChosenUnit()
{
    QFETCH(int, protocol);
    QFETCH(presets::UnitsOptions, units);
    QFETCH(Fault::Kind, searchNoise);
    connectTo(presets::elm327v21(), presets::severalUnits(protocol, units), [&](Chip &chip) {
        if (searchNoise != Fault::None)
            chip.setFault(QStringLiteral("0100"), onceAfter(searchNoise, 1));
    });
    QCOMPARE(ECUEntries.size(), units.unlisted ? 1 : units.units);
    QString speedShown;
    QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (fromProgram && bytes.startsWith("0105"))
                             speedShown = rt().display(2)->shown(); // the speed of this cycle is in
                     });
    record(3);
    QCOMPARE(Rec.sampleCount, 3);
    QCOMPARE(recorded(1, 3), (QList<double>{172600, 172600, 172600}));
    QCOMPARE(recorded(2, 3), (QList<double>{5000, 5000, 5000}));
    QCOMPARE(recorded(3, 3), (QList<double>{8300, 8300, 8300}));
    QCOMPARE(speedShown, QStringLiteral("XXXX50"));
    QCOMPARE(saved(savedFile(), 2, 3), (QList<double>{5000, 5000, 5000}));
    QCOMPARE(saved(savedFile(), 3, 3), (QList<double>{8300, 8300, 8300}));
}

void tst_AdapterFaults::damagedAnswerBlanksItsSample_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addColumn<QByteArray>("noise");
    const int can11 = Can11_500, can29 = Can29_500, kLine = Iso9141, vpw = J1850Vpw;
    QTest::newRow("noise byte") << can11 << Fault::NoiseInLine << QByteArray("\x80");
    QTest::newRow("noise letter") << can11 << Fault::NoiseInLine << QByteArray("Z");
    QTest::newRow("frame shorter than its length") << can11 << Fault::CutLine << QByteArray();
    QTest::newRow("<RX ERROR") << can11 << Fault::RxErrorMark << QByteArray();
    QTest::newRow("<DATA ERROR") << can11 << Fault::DataErrorMark << QByteArray();
    QTest::newRow("BUFFER FULL") << can11 << Fault::BufferFull << QByteArray();
    QTest::newRow("CAN 29 noise byte") << can29 << Fault::NoiseInLine << QByteArray("\x80");
    QTest::newRow("CAN 29 frame shorter than its length") << can29 << Fault::CutLine << QByteArray();
    QTest::newRow("CAN 29 <DATA ERROR") << can29 << Fault::DataErrorMark << QByteArray();
    QTest::newRow("K-line noise byte") << kLine << Fault::NoiseInLine << QByteArray("\x80");
    QTest::newRow("K-line line without its check byte") << kLine << Fault::CutLine << QByteArray();
    QTest::newRow("K-line <RX ERROR") << kLine << Fault::RxErrorMark << QByteArray();
    QTest::newRow("K-line <DATA ERROR") << kLine << Fault::DataErrorMark << QByteArray();
    QTest::newRow("K-line BUFFER FULL") << kLine << Fault::BufferFull << QByteArray();
    QTest::newRow("J1850 line without its check byte") << vpw << Fault::CutLine << QByteArray();
    // Whole frames from a unit that sends one byte of the two its PID has.
    QTest::newRow("answer short of its PID") << can11 << Fault::Raw << QByteArray("7E8 03 41 0C 1A\r\r>");
    QTest::newRow("K-line answer short of its PID") << kLine << Fault::Raw << QByteArray("48 6B 10 41 0C 1A 2A\r\r>");
    // The answer to another PID, alone: no value of this one, whatever its bytes.
    QTest::newRow("answer to another PID") << can11 << Fault::Raw << QByteArray("7E8 03 41 0D 32\r\r>");
    // The chip says the answer it passed on was incomplete or wrong.
    QTest::newRow("whole frame, then DATA ERROR") << can11 << Fault::Raw << QByteArray("7E8 04 41 0C 1A F8\rDATA ERROR\r\r>");
    QTest::newRow("K-line whole line, then DATA ERROR") << kLine << Fault::Raw << QByteArray("48 6B 10 41 0C 1A F8 22\rDATA ERROR\r\r>");
    // The answer comes just after the request's time-out: the next request has its own.
    QTest::newRow("answer after the time-out") << can11 << Fault::None << QByteArray();
    // A line longer than any answer's is dropped, which the traffic list says.
    const QByteArray overlong = "7E8 06 41 0C " + QByteArray(ElmLineAssembler::kMaxLine, 'F');
    QTest::newRow("overlong line, then the prompt") << can11 << Fault::Raw << overlong + "\r>";
    QTest::newRow("overlong line cut by the prompt") << can11 << Fault::Raw << overlong + ">";
}

// The first engine speed is spoiled: its sample stays blank, as for NO DATA, in the recording and
// its file, and the traffic list shows the line as no data line; the rest of the run reads on.
void tst_AdapterFaults::damagedAnswerBlanksItsSample()
{
    QFETCH(int, protocol);
    QFETCH(Fault::Kind, kind);
    QFETCH(QByteArray, noise);
    connectTo(presets::elm327v21(), protocol == Iso9141     ? presets::iso9141()
                                    : protocol == J1850Vpw  ? presets::j1850Vpw()
                                    : protocol == Can29_500 ? presets::can29()
                                                            : presets::can11());
    Fault fault = once(kind);
    fault.raw = noise;
    if (kind == Fault::None) {
        TimeoutScale = 0.2; // a time-out of 2.4 s, the late answer 100 ms after it
        fault.delayMs = 2500;
    }
    link.simulator().chip().setFault(QStringLiteral("010C"), fault);
    record(2);
    QCOMPARE(Rec.sampleCount, 2);
    QCOMPARE(recorded(1, 2), (QList<double>{-1, 172600}));
    QCOMPARE(recorded(2, 2), (QList<double>{5000, 5000}));
    QCOMPARE(saved(savedFile(), 1, 2), (QList<double>{-1, 172600}));
    QVERIFY(Link::instance().Comm1->isOpen());
    if (noise.size() > ElmLineAssembler::kMaxLine)
        QVERIFY(hasTraffic(QStringLiteral("010C: ") + kOverlongLineNotice));
}

void tst_AdapterFaults::recordingGoesOnAfterTheChipResetItself_data()
{
    QTest::addColumn<ChipConfig>("chip");
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("allComData"); // "Show all COM data"
    const ChipConfig clone = presets::elm327Clone(), raised = presets::elm327v21();
    const QString backToBoot; // the link's own words, read once the texts are loaded
    QTest::newRow("LV RESET") << clone << Fault::LowVoltageReset << "LV RESET" << false;
    QTest::newRow("ERR94") << clone << Fault::Err94 << "ERR94" << false;
    QTest::newRow("identification nobody asked for") << clone << Fault::SelfReset << "ELM327 v1.5" << false;
    // At 500000 the chip's words after its reset are noise: the reset shows as the boot speed.
    QTest::newRow("LV RESET after the speed switch") << raised << Fault::LowVoltageReset << backToBoot << false;
    QTest::newRow("ERR94 after the speed switch") << raised << Fault::Err94 << backToBoot << false;
    QTest::newRow("identification after the speed switch") << raised << Fault::SelfReset << backToBoot << false;
    QTest::newRow("LV RESET, all COM data shown") << clone << Fault::LowVoltageReset << "LV RESET" << true;
    QTest::newRow("ERR94, all COM data shown") << clone << Fault::Err94 << "ERR94" << true;
    QTest::newRow("after the speed switch, all COM data shown") << raised << Fault::LowVoltageReset << backToBoot << true;
}

// The chip falls back to its defaults in the middle of a recording (echo on, headers off, the
// protocol to search again, after ERR94 the CAN search blocked, the boot speed): the traffic list
// says so in the chip's words, the set-up runs again, and every sample has its values.
void tst_AdapterFaults::recordingGoesOnAfterTheChipResetItself()
{
    QFETCH(ChipConfig, chip);
    QFETCH(Fault::Kind, kind);
    QFETCH(QString, words);
    QFETCH(bool, allComData);
    connectTo(chip, presets::can11());
    frmUtil::instance().chkShowReply->setChecked(allComData);
    Fault reset(kind);
    reset.times = 1;
    link.simulator().chip().setFault(QStringLiteral("0105"), reset);
    record(3);
    QCOMPARE(Rec.sampleCount, 3);
    QCOMPARE(recorded(1, 3), (QList<double>{172600, 172600, 172600}));
    QCOMPARE(recorded(3, 3), (QList<double>{8300, 8300, 8300}));
    if (words.isEmpty())
        words = QStringLiteral("ELM327: ") + Lang[823] + QStringLiteral(" 38400");
    QVERIFY2(hasTraffic(words), qPrintable(traffic().filter(words).join(QLatin1Char(124))));
    QVERIFY(!hasTraffic(words + QStringLiteral("-") + Lang[229]));
    for (const QString &line : traffic()) // as the chip's own words, not as a unit's data
        QVERIFY2(!(line.startsWith(QLatin1String("Data ECU-")) && line.endsWith(words)), qPrintable(line));
    QVERIFY(link.simulator().chip().headers() && !link.simulator().chip().echo());
    QCOMPARE(link.simulator().receivedLines().count(QStringLiteral("ATE0")), 2); // the connect's and one after the reset
    QVERIFY(Link::instance().Comm1->isOpen());
    QVERIFY(sameRate(link.simulator().chip().baud(), speedOf(Link::instance().Comm1->settings()).toInt()));
}

// In fast mode the chip repeats its last request on a bare carriage return; after its reset it
// has none: the request goes in full once, then the bare returns go on.
void tst_AdapterFaults::fastModeGoesOnAfterTheChipResetItself()
{
    connectTo(presets::elm327Clone(), presets::can11());
    pickChannel(1, QStringLiteral("0C"));
    rt().chkFastMode->setChecked(true);
    const qsizetype mark = link.simulator().receivedLines().size();
    int requests = 0;
    QStringList shown;
    QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (!fromProgram || !bytes.endsWith('\r'))
                             return;
                         ++requests;
                         if (requests == 3) // a bare return: the reset comes instead of its answer
                             link.simulator().chip().setFault(QStringLiteral("010C"), once(Fault::LowVoltageReset));
                         if (requests > 3)
                             shown << rt().display(1)->shown();
                         if (requests == 12)
                             QTimer::singleShot(0, [] { rt().cmdStop_Click(); });
                     });
    rt().cmdStart_Click();
    const QStringList sent = link.simulator().receivedLines().mid(mark);
    QCOMPARE(sent.mid(0, 3), (QStringList{"010C", "", ""}));
    const qsizetype again = sent.indexOf(QStringLiteral("010C"), 3);
    QVERIFY2(again > 3 && sent.mid(3, again - 3).contains(QStringLiteral("ATH1")), qPrintable(sent.join('|')));
    QCOMPARE(sent.value(again + 1), QString());
    QCOMPARE(shown.last(), QStringLiteral("XX1726"));
}

void tst_AdapterFaults::liveValuesGoOnAfterAProbeAtTheBootSpeed_data()
{
    QTest::addColumn<bool>("fast");
    QTest::newRow("every request in full") << false;
    QTest::newRow("fast mode") << true;
}

// Line noise in place of an answer at 500000 makes the program look for a chip back at its boot
// speed. This one is still at 500000 and hears that probe as noise: the next request must not
// meet it, nor repeat what the chip made of it.
void tst_AdapterFaults::liveValuesGoOnAfterAProbeAtTheBootSpeed()
{
    QFETCH(bool, fast);
    connectTo(presets::elm327v21(), presets::can11());
    QCOMPARE(link.simulator().chip().baud(), 500000);
    link.simulator().chip().config().hearsOtherRatesAsNoise = true;
    link.simulator().chip().setFault(QStringLiteral("010C"), once(Fault::Garbage));
    pickChannel(1, QStringLiteral("0C"));
    rt().chkFastMode->setChecked(fast);
    link.simulator().clearRecord();
    int requests = 0;
    QStringList shown; // the value of the request before, as each request goes
    QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (!fromProgram || (bytes != "010C\r" && bytes != "\r"))
                             return;
                         if (++requests > 2)
                             shown << rt().display(1)->shown();
                         if (requests == 5)
                             QTimer::singleShot(0, [] { rt().cmdStop_Click(); });
                     });
    rt().cmdStart_Click();
    QCOMPARE(shown, (QStringList{"XX1726", "XX1726", "XX1726"}));
    const QStringList wire = link.simulator().receivedLines();
    const qsizetype probe = wire.indexOf(QStringLiteral("ATE0"));
    QVERIFY2(probe > 0 && link.simulator().lines().value(probe).baud == 38400, qPrintable(wire.join('|')));
    QCOMPARE(link.simulator().chip().baud(), 500000);
    // The chip's input ended by a command of no effect, then the request in full; in fast mode
    // lone returns again after it.
    QCOMPARE(wire.mid(probe + 1, 2), (QStringList{"ATI", "010C"}));
    QCOMPARE(wire.mid(probe + 1).contains(QString()), fast);
    QVERIFY(Link::instance().Comm1->isOpen());
}

void tst_AdapterFaults::codesWindowAfterAPassingStatusWord_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("codes"); // 2, or 4 that take two frames
    QTest::newRow("STOPPED on 0101") << "0101" << Fault::Stopped << 1 << "2" << 2;
    QTest::newRow("BUS BUSY on 0101") << "0101" << Fault::BusBusy << 1 << "2" << 2;
    QTest::newRow("empty answer to 0101") << "0101" << Fault::Empty << 1 << "2" << 2;
    QTest::newRow("STOPPED twice on 0101") << "0101" << Fault::Stopped << 2 << "?" << 2;
    QTest::newRow("CAN ERROR on 03") << "03" << Fault::CanError << 1 << "2" << 2;
    QTest::newRow("noise in the answer to 0101") << "0101" << Fault::NoiseInLine << 1 << "2" << 2;
    QTest::newRow("noise twice in the answer to 0101") << "0101" << Fault::NoiseInLine << 2 << "?" << 2;
    QTest::newRow("noise in the first frame of 03") << "03" << Fault::NoiseInLine << 1 << "4" << 4;
}

// The car has the lamp on and two stored codes, P0133 and P0144, or four, P0300 and P0171 after them.
void tst_AdapterFaults::codesWindowAfterAPassingStatusWord()
{
    QFETCH(QString, request);
    QFETCH(Fault::Kind, kind);
    QFETCH(int, times);
    QFETCH(QString, count);
    QFETCH(int, codes);
    QVERIFY2(link.start(presets::elm327v21(), codes == 4 ? fourCodes() : presets::can11(), 1, 0.05),
             qPrintable(link.errorText()));
    link.simulator().chip().setFault(request, once(kind, times));
    panel().cmdConnect_Click();
    QVERIFY2(panel().cmdConnect->text() == Lang[10], qPrintable(traffic().join("\n")));
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(panel().lblDTC->text(), count);
    const frmDTC &w = frmDTC::instance();
    QCOMPARE(w.fgdDTC->text(1, 0), QStringLiteral("P0133"));
    QCOMPARE(w.fgdDTC->text(2, 0), QStringLiteral("P0144"));
    if (codes == 4) {
        QCOMPARE(w.fgdDTC->text(3, 0), QStringLiteral("P0300"));
        QCOMPARE(w.fgdDTC->text(4, 0), QStringLiteral("P0171"));
    }
}

void tst_AdapterFaults::codesWindowWhenAnAnswerStaysDamaged_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("noise in both answers to 03") << "03";
    QTest::newRow("noise in both answers to 0101") << "0101";
}

// The car has the lamp on and two stored codes: an answer damaged on both tries could not be read,
// in the traffic list and in the grid, and is never an answer without codes or a lamp.
void tst_AdapterFaults::codesWindowWhenAnAnswerStaysDamaged()
{
    QFETCH(QString, request);
    QVERIFY2(link.start(presets::elm327v21(), presets::can11(), 1, 0.05), qPrintable(link.errorText()));
    link.simulator().chip().setFault(request, Fault(Fault::NoiseInLine));
    panel().cmdConnect_Click();
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(link.simulator().receivedLines().count(request), 2);
    QVERIFY2(traffic().contains(request + " - " + Lang[897]), qPrintable(traffic().join('\n')));
    const frmDTC &w = frmDTC::instance();
    if (request == QLatin1String("03")) {
        QCOMPARE(panel().lblDTC->text(), QStringLiteral("2"));
        QCOMPARE(w.fgdDTC->text(1, 0), QString());
        QCOMPARE(w.fgdDTC->text(1, 1), Lang[897]);
    } else {
        QCOMPARE(panel().lblDTC->text(), QStringLiteral("?"));
        QCOMPARE(w.fgdFFData->text(1, 3), Lang[897]);
        QCOMPARE(w.fgdDTC->text(1, 0), QStringLiteral("P0133")); // the codes are read all the same
    }
}

void tst_AdapterFaults::codesWindowAfterALostFrame_data()
{
    QTest::addColumn<QByteArray>("first"); // the chip's first answer to 03
    const QByteArray firstFrame("7E8 10 0A 43 04 01 33 01 44\r");
    QTest::newRow("consecutive frame cut short") << firstFrame + "7E8 21 03 00\r\r>";
    QTest::newRow("consecutive frame lost, the next one came") << firstFrame + "7E8 22 03 00 01 71 00 00 00\r\r>";
    QTest::newRow("last frame not come by the prompt") << firstFrame + "\r>";
}

// Four codes take two frames: a frame lost or cut is a damaged answer, asked again, not an answer
// without codes.
void tst_AdapterFaults::codesWindowAfterALostFrame()
{
    QFETCH(QByteArray, first);
    connectWithAnswer(fourCodes(), QStringLiteral("03"), first);
    QCOMPARE(link.simulator().receivedLines().count(QStringLiteral("03")), 2);
    const frmDTC &w = frmDTC::instance();
    const QStringList codes{"P0133", "P0144", "P0300", "P0171"};
    for (int row = 1; row <= 4; ++row)
        QCOMPARE(w.fgdDTC->text(row, 0), codes[row - 1]);
}

void tst_AdapterFaults::codesWindowAfterAResetOrASecondAnswer_data()
{
    QTest::addColumn<QByteArray>("first"); // the chip's first answer to 03
    QTest::addColumn<int>("requests");     // of 03
    QTest::newRow("the chip resets itself after the codes") << QByteArray("7E8 06 43 02 01 33 01 44\rLV RESET\r\r>") << 1;
    // Four codes and a spoiled line of another unit: asked again, the second answer has two.
    QTest::newRow("four codes, then two")
        << QByteArray("7E8 10 0A 43 04 01 33 01 44\r7E8 21 03 00 01 71 00 00 00\r7E9 0\xF3 43\r\r>") << 2;
}

// The car has two stored codes, P0133 and P0144: they are listed once, and nothing after them.
void tst_AdapterFaults::codesWindowAfterAResetOrASecondAnswer()
{
    QFETCH(QByteArray, first);
    QFETCH(int, requests);
    connectWithAnswer(presets::can11(), QStringLiteral("03"), first);
    QCOMPARE(link.simulator().receivedLines().count(QStringLiteral("03")), requests);
    const frmDTC &w = frmDTC::instance();
    QCOMPARE((QStringList{w.fgdDTC->text(1, 0), w.fgdDTC->text(2, 0), w.fgdDTC->text(3, 0), w.fgdDTC->text(4, 0)}),
             (QStringList{"P0133", "P0144", "", ""}));
    QCOMPARE(w.fgdDTC->text(3, 1), QString());
}

void tst_AdapterFaults::bytesAfterThePromptBlankNoSample_data()
{
    QTest::addColumn<QByteArray>("again"); // after the first answer's prompt; empty: that answer again
    QTest::newRow("an answer twice") << QByteArray();
    QTest::newRow("an answer nobody asked for") << QByteArray("7E9 03 41 0F 33 \r\r>");
}

// Bytes after the first answer's prompt come while the next request waits for its answer: each
// sample holds its own request's value, and the traffic list says once that they were dropped.
void tst_AdapterFaults::bytesAfterThePromptBlankNoSample()
{
    QFETCH(QByteArray, again);
    connectTo(presets::elm327v21(), presets::can11());
    link.simulator().chip().config().answerDelayMs = 40;
    LineQuirks late;
    late.againAfter = 0;
    late.again = again;
    late.againMs = 15;
    link.simulator().setLineQuirks(late);
    record(3);
    QCOMPARE(recorded(1, 3), (QList<double>{172600, 172600, 172600}));
    QCOMPARE(recorded(2, 3), (QList<double>{5000, 5000, 5000}));
    QCOMPARE(recorded(3, 3), (QList<double>{8300, 8300, 8300}));
    QVERIFY(!recorded(4, 3).contains(-1));
    QCOMPARE(traffic().count(kStrayBytesNotice), 1);
}

void tst_AdapterFaults::doubledAnswerOrPromptCostsOneSampleAtMost_data()
{
    QTest::addColumn<bool>("promptTwice"); // every prompt comes twice from the connect on; else one answer does
    QTest::newRow("an answer twice") << false;
    QTest::newRow("prompts twice") << true;
}

// The car takes 30 ms for each answer, and at the program's own time-outs the line sends every
// prompt twice from the connect on, the copy 20 ms late, or one answer of a recording of the
// engine speed twice: a write into an answer stops the chip, which answers the rest of the cut
// line a moment later. The connect finds the unit's headers and its VIN; one sample at most is
// blank, and said; the rest are the car's.
void tst_AdapterFaults::doubledAnswerOrPromptCostsOneSampleAtMost()
{
    QFETCH(bool, promptTwice);
    QVERIFY2(link.start(presets::elm327v21(), presets::can11(), 1, 1.0), qPrintable(link.errorText()));
    link.simulator().chip().config().answerDelayMs = 30;
    link.simulator().chip().config().questionDelayMs = 5;
    LineQuirks quirks;
    quirks.promptTwiceMs = 20;
    quirks.againMs = 10;
    if (promptTwice) {
        quirks.promptTwiceAfter = 0;
        link.simulator().setLineQuirks(quirks);
    }
    frmUtil::instance().chkShowReply->setChecked(false);
    panel().cmdConnect_Click();
    QVERIFY2(panel().cmdConnect->text() == Lang[10], qPrintable(traffic().join('\n')));
    QVERIFY2(!hasTraffic(kNoHeadersNotice), qPrintable(traffic().join('\n')));
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin);
    int requests = 0;
    QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (promptTwice || !fromProgram || !bytes.startsWith("010C") || ++requests != 3)
                             return;
                         quirks.againAfter = 0;
                         link.simulator().setLineQuirks(quirks);
                     });
    // A recording takes every channel; each asks the engine speed, so that a copy of one answer
    // reads as the next request's.
    for (int channel = 1; channel <= 4; ++channel)
        pickChannel(channel, QStringLiteral("0C"));
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(12);
    FileDialog::setInterceptor([this](const FileDialog::Request &) { return FileDialog::Result{savedFile()}; });
    QElapsedTimer clock;
    clock.start();
    rt().cmdStart_Click(); // returns once the record length is reached
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Rec.sampleCount, 12);
    QList<double> values;
    for (int channel = 1; channel <= 4; ++channel) {
        values << recorded(channel, 12);
        QCOMPARE(saved(savedFile(), channel, 12), recorded(channel, 12));
    }
    const qsizetype blank = values.count(-1);
    QVERIFY2(blank <= 1 && values.count(172600) == values.size() - blank, qPrintable(traffic().join('\n')));
    QCOMPARE(traffic().count(QStringLiteral("010C - the adapter said STOPPED: the value is left blank")), int(blank));
}

// The other end closes the line under a recording: the run ends within a request, as for a
// pulled adapter, and keeps the samples it has.
void tst_AdapterFaults::hungUpLineEndsTheRunAtOnce()
{
    connectTo(presets::elm327v21(), presets::can11());
    TimeoutScale = 1.0; // no time-out may end it
    int requests = 0;
    QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (fromProgram && bytes.startsWith("010D") && ++requests == 3)
                             QTimer::singleShot(0, [this] { link.simulator().hangUp(); });
                     });
    QElapsedTimer clock;
    clock.start();
    record(100);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(Rec.sampleCount >= 2 && Rec.sampleCount <= 3);
    for (int j = 1; j < Rec.sampleCount; ++j) // the samples before the one cut short are whole
        QVERIFY(Rec.channel(1).value[j] && Rec.channel(2).value[j] && Rec.channel(3).value[j]);
    QCOMPARE(link.env().messages.value(0).title, Lang[254]);
}

// On ISO 9141-2 a line whose check byte is wrong has a byte changed somewhere, perhaps in its
// header: the engine 10 is found, no unit 11 is made of the same line with one bit flipped.
void tst_AdapterFaults::unitSearchMakesNoUnitOfAWrongCheckByte()
{
    // The second search, once the chip named the protocol.
    connectWithAnswer(presets::iso9141(), QStringLiteral("0100"),
                      "48 6B 10 41 00 BE 3E B8 11 C9\r48 6B 11 41 00 BE 3E B8 11 C9\r\r>", 1);
    const QStringList found = traffic().filter(QRegularExpression(QStringLiteral("^Found: ")));
    QVERIFY2(found.size() == 1, qPrintable(found.join(QLatin1Char(124))));
    QVERIFY2(found.first().startsWith(QLatin1String("Found: &H10")), qPrintable(found.first()));
    // Another protocol's frames are not judged by this one's check byte until the chip names it.
    QCOMPARE(NoCanFrameCheck, FrameCheck::Sum);
    SendCommand(true, QStringLiteral("ATSP1"));
    QCOMPARE(NoCanFrameCheck, FrameCheck::Either);
}

void tst_AdapterFaults::answersReadAsTheUnitsSentThem_data()
{
    QTest::addColumn<Car>("car");
    QTest::addColumn<QString>("request"); // whose answer loses a line end; empty: none
    QTest::addColumn<int>("line");        // the data line that loses it
    QTest::addColumn<int>("after");       // requests it lets pass first
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("codes");
    const QStringList engine{"&H10-ECM"};
    const QStringList twoCodes{"P0133", "P0144"};
    Car fourCodes = presets::can29();
    fourCodes.ecus[0].answers[QStringLiteral("0101")] = {hex("41 01 84 07 E1 00")};
    fourCodes.ecus[0].answers[QStringLiteral("03")] = {hex("43 04 01 33 03 00 01 71 01 72")};
    Car sevenCodes = presets::can29(); // in three frames
    sevenCodes.ecus[0].answers[QStringLiteral("0101")] = {hex("41 01 87 07 E1 00")};
    sevenCodes.ecus[0].answers[QStringLiteral("03")] = {hex("43 07 01 33 03 00 01 71 01 72 04 20 04 30 01 44")};
    // A CAN 29 line longer than a frame holds the next frame's header as data: asked again.
    QTest::newRow("single frames of two units in the search")
        << presets::can29TwoUnits() << "0100" << 0 << 1 << QStringList{"&H10-ECM", "&H18-TCM"} << twoCodes;
    QTest::newRow("first frame and its consecutive frame") << fourCodes << "03" << 0 << 0 << engine
                                                           << QStringList{"P0133", "P0300", "P0171", "P0172"};
    QTest::newRow("two consecutive frames")
        << sevenCodes << "03" << 1 << 0 << engine
        << QStringList{"P0133", "P0300", "P0171", "P0172", "P0420", "P0430", "P0144"};
    QTest::newRow("consecutive frames of the VIN") << presets::can29() << "0902" << 1 << 0 << engine << twoCodes;
    // The VIN's fill bytes are no characters on CAN either.
    Car numberedVin = presets::can11();
    numberedVin.ecus[0].answers[QStringLiteral("0902")] = presets::vinInNumberedMessages();
    QTest::newRow("VIN in numbered messages from a CAN unit")
        << numberedVin << "" << 0 << 0 << QStringList{"&H7E8-ECM"} << twoCodes;
}

// The units, codes and VIN are the car's, whatever the adapter did to the lines that carried them.
void tst_AdapterFaults::answersReadAsTheUnitsSentThem()
{
    QFETCH(Car, car);
    QFETCH(QString, request);
    QFETCH(int, line);
    QFETCH(int, after);
    QFETCH(QStringList, units);
    QFETCH(QStringList, codes);
    connectTo(presets::elm327v21(), car, [&](Chip &chip) {
        if (request.isEmpty())
            return;
        Fault fault = onceAfter(Fault::LostLineEnd, after);
        fault.line = line;
        chip.setFault(request, fault);
    });
    QStringList found;
    for (const QString &text : traffic())
        if (text.startsWith(QLatin1String("Found: ")))
            found << text.mid(7);
    QCOMPARE(found, units);
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin);
    const frmDTC &w = frmDTC::instance();
    QStringList listed;
    for (int row = 1; row <= codes.size() + 1; ++row)
        listed << w.fgdDTC->text(row, 0);
    QCOMPARE(listed, codes + QStringList{QString()});
}

void tst_AdapterFaults::checkBytesLeftOutAreNoConnect_data()
{
    QTest::addColumn<ChipConfig>("chip");
    QTest::addColumn<int>("selIf");
    QTest::addColumn<Car>("car");
    QTest::newRow("ELM327 on ISO 9141-2") << presets::elm327v21() << 1 << presets::iso9141();
    QTest::newRow("ELM327 on J1850 VPW") << presets::elm327v21() << 1 << presets::j1850Vpw();
    QTest::newRow("ELM323") << presets::elm323() << 0 << presets::iso9141();
}

// A clone that shows the headers of K-line and J1850 frames without their check byte: every line
// fails its check and is dropped. The connect says so and ends, not "Ready for diagnostics !" with
// every value blank.
void tst_AdapterFaults::checkBytesLeftOutAreNoConnect()
{
    QFETCH(ChipConfig, chip);
    QFETCH(int, selIf);
    QFETCH(Car, car);
    chip.noCheckByte = true;
    QVERIFY2(link.start(chip, car, selIf, 0.05), qPrintable(link.errorText()));
    panel().cmdConnect_Click();
    const QStringList lines = traffic();
    QVERIFY2(panel().cmdConnect->text() != Lang[10], qPrintable(lines.join('\n')));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY2(!lines.contains(Lang[797]) && lines.count(Lang[898]) == 1, qPrintable(lines.join('\n')));
    QCOMPARE(int(link.env().messages.size()), 1);
    QCOMPARE(link.env().messages[0].text, Lang[898]);
}

QTEST_MAIN(tst_AdapterFaults)
#include "tst_adapterfaults.moc"
