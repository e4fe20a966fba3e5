// The windows against cars of several control units and against adapters that spoil answers the
// way cheap ones do: the live-data window's displays and recording hold the chosen unit's values,
// a damaged answer blanks its sample, a chip that reset itself is set up again under a running
// recording, a passing status word does not hide the codes, and a hung-up line ends a run at once.
#include "common/General.h"
#include "frame/frmControl.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "livedata/channels/Recording.h"
#include "livedata/displays/LedReadout.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "platform/FileDialog.h"
#include "platform/FlexGrid.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace sim;

Q_DECLARE_METATYPE(sim::presets::UnitsOptions)
Q_DECLARE_METATYPE(sim::Fault::Kind)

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
    void codesWindowAfterAPassingStatusWord_data();
    void codesWindowAfterAPassingStatusWord();
    void hungUpLineEndsTheRunAtOnce();

private:
    void connectTo(const ChipConfig &chip, const Car &car);
    // A logging run of channels 0C, 0D, 05 and 11 for samples; the save window is declined.
    void record(int samples);

    SimulatedLink link;
};

void tst_AdapterFaults::cleanup()
{
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    link.stop();
}

void tst_AdapterFaults::connectTo(const ChipConfig &chip, const Car &car)
{
    QVERIFY2(link.start(chip, car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    link.env().messages.clear();
}

void tst_AdapterFaults::record(int samples)
{
    pickChannel(1, QStringLiteral("0C"));
    pickChannel(2, QStringLiteral("0D"));
    pickChannel(3, QStringLiteral("05"));
    pickChannel(4, QStringLiteral("11"));
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(samples);
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    rt().cmdStart_Click(); // returns once the record length is reached
}

void tst_AdapterFaults::recordingHoldsTheChosenUnit_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<presets::UnitsOptions>("units");
    const presets::UnitsOptions two, three{3, false}, unlisted{2, true};
    QTest::newRow("CAN 11 engine and gearbox") << int(Can11_500) << two;
    QTest::newRow("CAN 11 three units") << int(Can11_500) << three;
    QTest::newRow("CAN 11 gearbox not in the list") << int(Can11_500) << unlisted;
    QTest::newRow("CAN 29 engine and gearbox") << int(Can29_500) << two;
    QTest::newRow("K-line three units") << int(Iso9141) << three;
    QTest::newRow("K-line gearbox not in the list") << int(Iso9141) << unlisted;
}

// The engine is chosen; the gearbox answers speed and coolant after it with 51 km/h and 84 °C.
void tst_AdapterFaults::recordingHoldsTheChosenUnit()
{
    QFETCH(int, protocol);
    QFETCH(presets::UnitsOptions, units);
    connectTo(presets::elm327v21(), presets::severalUnits(protocol, units));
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
}

void tst_AdapterFaults::damagedAnswerBlanksItsSample_data()
{
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("noise byte") << Fault::NoiseInLine << QByteArray("\x80");
    QTest::newRow("noise letter") << Fault::NoiseInLine << QByteArray("Z");
    QTest::newRow("frame shorter than its length") << Fault::CutLine << QByteArray();
    QTest::newRow("<RX ERROR") << Fault::RxErrorMark << QByteArray();
    QTest::newRow("<DATA ERROR") << Fault::DataErrorMark << QByteArray();
    QTest::newRow("BUFFER FULL") << Fault::BufferFull << QByteArray();
}

// The first engine speed is spoiled: its sample stays blank, as for NO DATA, and the traffic
// list shows the line as no data line; the rest of the run reads on.
void tst_AdapterFaults::damagedAnswerBlanksItsSample()
{
    QFETCH(Fault::Kind, kind);
    QFETCH(QByteArray, noise);
    connectTo(presets::elm327v21(), presets::can11());
    Fault fault = once(kind);
    fault.raw = noise;
    link.simulator().chip().setFault(QStringLiteral("010C"), fault);
    record(2);
    QCOMPARE(Rec.sampleCount, 2);
    QCOMPARE(recorded(1, 2), (QList<double>{-1, 172600}));
    QCOMPARE(recorded(2, 2), (QList<double>{5000, 5000}));
    QVERIFY(Link::instance().Comm1->isOpen());
}

void tst_AdapterFaults::recordingGoesOnAfterTheChipResetItself_data()
{
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addColumn<QString>("words");
    QTest::newRow("LV RESET") << Fault::LowVoltageReset << "LV RESET";
    QTest::newRow("ERR94") << Fault::Err94 << "ERR94";
    QTest::newRow("identification nobody asked for") << Fault::SelfReset << "ELM327v1.5";
}

// The chip falls back to its defaults in the middle of a recording (echo on, headers off, the
// protocol to search again, after ERR94 the CAN search blocked): the traffic list says so in the
// chip's words, the set-up runs again, and every sample has its values.
void tst_AdapterFaults::recordingGoesOnAfterTheChipResetItself()
{
    QFETCH(Fault::Kind, kind);
    QFETCH(QString, words);
    connectTo(presets::elm327Clone(), presets::can11());
    Fault reset(kind);
    reset.times = 1;
    link.simulator().chip().setFault(QStringLiteral("0105"), reset);
    record(3);
    QCOMPARE(Rec.sampleCount, 3);
    QCOMPARE(recorded(1, 3), (QList<double>{172600, 172600, 172600}));
    QCOMPARE(recorded(3, 3), (QList<double>{8300, 8300, 8300}));
    QVERIFY(hasTraffic(words));
    QVERIFY(!hasTraffic(words + QStringLiteral("-") + Lang[229]));
    QVERIFY(link.simulator().chip().headers() && !link.simulator().chip().echo());
    QVERIFY(Link::instance().Comm1->isOpen());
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

void tst_AdapterFaults::codesWindowAfterAPassingStatusWord_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("count");
    QTest::newRow("STOPPED on 0101") << "0101" << Fault::Stopped << 1 << "2";
    QTest::newRow("BUS BUSY on 0101") << "0101" << Fault::BusBusy << 1 << "2";
    QTest::newRow("empty answer to 0101") << "0101" << Fault::Empty << 1 << "2";
    QTest::newRow("STOPPED twice on 0101") << "0101" << Fault::Stopped << 2 << "?";
    QTest::newRow("CAN ERROR on 03") << "03" << Fault::CanError << 1 << "2";
    QTest::newRow("noise in the answer to 0101") << "0101" << Fault::NoiseInLine << 1 << "2";
    QTest::newRow("noise twice in the answer to 0101") << "0101" << Fault::NoiseInLine << 2 << "?";
}

// The car has the lamp on and two stored codes, P0133 and P0144.
void tst_AdapterFaults::codesWindowAfterAPassingStatusWord()
{
    QFETCH(QString, request);
    QFETCH(Fault::Kind, kind);
    QFETCH(int, times);
    QFETCH(QString, count);
    QVERIFY2(link.start(presets::elm327v21(), presets::can11(), 1, 0.05), qPrintable(link.errorText()));
    link.simulator().chip().setFault(request, once(kind, times));
    panel().cmdConnect_Click();
    QVERIFY2(panel().cmdConnect->text() == Lang[10], qPrintable(traffic().join("\n")));
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(panel().lblDTC->text(), count);
    const frmDTC &w = frmDTC::instance();
    QCOMPARE(w.fgdDTC->text(1, 0), QStringLiteral("P0133"));
    QCOMPARE(w.fgdDTC->text(2, 0), QStringLiteral("P0144"));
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

QTEST_MAIN(tst_AdapterFaults)
#include "tst_adapterfaults.moc"
