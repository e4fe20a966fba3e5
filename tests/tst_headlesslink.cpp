// The link, the decoder and discovery without windows: the connect runs to its end against the
// simulator with a view that shows only what is presented and the decoded results, and the core
// makes the unit and interface choices the windows would have made.
#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/SendCommand.h"
#include "obd/Connect.h"
#include "obd/DecodeAnswer.h"
#include "obd/ObdState.h"
#include "obd/Views.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/HeadlessConnection.h"

#include <QtTest>
#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(sim::ChipConfig)
Q_DECLARE_METATYPE(sim::Car)
Q_DECLARE_METATYPE(ConnectOutcome::Failure)

namespace {

struct RecordingView : Presenter, DecodedResults
{
    QStringList lines, storedCodes;
    QString vin;
    int monitorCodes = -1;
    void trafficLineAdded(const QString &text) override { lines << text; }
    void vehicleIdFrame(bool first, const QString &characters) override { vin = (first ? QString() : vin) + characters; }
    void troubleCode(bool pending, int, const QString &code) override
    {
        if (!pending)
            storedCodes << code;
    }
    void monitorStatus(const MonitorReport &report) override { monitorCodes = report.codes; }
};

} // namespace

class tst_HeadlessLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void discoveryRunsToItsEndWithoutWindows();
    void silentCarEndsTheConnectWithThePortClosed();
    void elm327ForAnElm32xIsChosenAndStored();
    void discoveryCountsItsStepsOfTheTotal();
    void removingAViewKeepsOneInstalledAfterIt();
    void answerIsTheCallersAfterTheChipResetItself();
    void requestThatLosesASilentAdapterIsItsTimeOut();
    void connectOutcomeWithAViewOfNothing_data();
    void connectOutcomeWithAViewOfNothing();

private:
    void connect(const sim::Car &car, const QString &interfaceType = QStringLiteral("1"),
                 const sim::ChipConfig &chip = sim::presets::elm327v21());

    HeadlessConnection m_link;
    RecordingView m_view;
};

void tst_HeadlessLink::init()
{
    m_view = RecordingView();
    Views::installRoles(&m_view);
}

void tst_HeadlessLink::cleanup()
{
    m_link.end();
    Views::removeRoles(&m_view);
}

void tst_HeadlessLink::connect(const sim::Car &car, const QString &interfaceType, const sim::ChipConfig &chip)
{
    QVERIFY2(m_link.connect(chip, car, interfaceType), qPrintable(m_link.errorText()));
}

void tst_HeadlessLink::discoveryRunsToItsEndWithoutWindows()
{
    // The gearbox answers before the engine: the core sorts the units all the same.
    sim::Car car = sim::presets::fullCan11();
    std::reverse(car.ecus.begin(), car.ecus.end());
    connect(car);
    Link &link = Link::instance();
    QVERIFY(LinkConnected);
    QVERIFY(link.Comm1->isOpen());
    QVERIFY(ChipIdReply.startsWith(QLatin1String("ELM327")));
    QCOMPARE(ProtocolClass, QStringLiteral("CAN11"));
    QCOMPARE(ECUHeader2[1], QStringLiteral("E9"));
    // Both units listed in the unit list's order, the first one chosen.
    QCOMPARE(ECUEntries, (QStringList{QStringLiteral("&H7E8-ECM"), QStringLiteral("&H7E9-TCM")}));
    QCOMPARE(ECUChoice, QStringLiteral("&H7E8-ECM"));
    const qsizetype engine = m_view.lines.indexOf(QStringLiteral("Found: &H7E8-ECM"));
    QVERIFY(engine >= 0);
    QCOMPARE(m_view.lines.value(engine + 1), QStringLiteral("Found: &H7E9-TCM"));
    QVERIFY(m_view.lines.contains(Lang[797]));
    QVERIFY(PIDSupported[0x0C]);
    QCOMPARE(m_view.vin, sim::presets::kVin);
    QCOMPARE(m_view.monitorCodes, StoredCodeCount);
    QCOMPARE(m_view.storedCodes.size(), StoredCodeCount);

    SendCommand(true, QStringLiteral("010C"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.last().lastCommand, QStringLiteral("010C"));

    link.ClosePort();
    QVERIFY(!link.Comm1->isOpen());
    QVERIFY(!LinkConnected);
    QCOMPARE(link.panelText(Link::stbChip), Lang[169] + QStringLiteral(": ?"));
}

void tst_HeadlessLink::silentCarEndsTheConnectWithThePortClosed()
{
    // No protocol answers: the headless protocol choice closes, as the dialog's close box does.
    connect(sim::presets::noCar());
    QVERIFY(m_view.lines.contains(QStringLiteral("No valid protocol found !")));
    QVERIFY(!ChipIdReply.isEmpty());
    QVERIFY(!LinkConnected);
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_HeadlessLink::elm327ForAnElm32xIsChosenAndStored()
{
    // The first start's default interface meets an ELM327: the core takes the chip's family at
    // 9600 Baud and stores it, as the utilities window's options would.
    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.bootBaud = 9600;
    connect(sim::presets::fullCan11(), QStringLiteral("0"), chip);
    QVERIFY(m_view.lines.contains(ChipIdReply + QStringLiteral(" ") + Lang[798] + QStringLiteral(" = ELM327 !")));
    QCOMPARE(SelIF, quint8(1));
    QVERIFY(!MobyChip);
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), QStringLiteral("9600"));
    QCOMPARE(ELM327Baud, QStringLiteral("9600"));
    QVERIFY(LinkConnected);
    QCOMPARE(ECUChoice, ECUEntries.value(0));
    Link::instance().ClosePort();
}

void tst_HeadlessLink::discoveryCountsItsStepsOfTheTotal()
{
    struct Progress : DiscoveryEvents
    {
        QList<QPair<int, int>> steps; // done, total
        void discoveryStarted() override { steps.clear(); }
        void discoveryProgressed(int done, int total) override { steps.append({done, total}); }
    } progress;
    Views::install(&progress);
    const auto removed = qScopeGuard([&progress] { Views::remove(&progress); });
    connect(sim::presets::fullCan11());
    QVERIFY(LinkConnected);
    QVERIFY(progress.steps.size() > 2);
    QCOMPARE(progress.steps.first(), qMakePair(1, 19));
    QCOMPARE(progress.steps.last(), qMakePair(19, 19));
    for (qsizetype i = 1; i < progress.steps.size(); ++i) {
        QCOMPARE(progress.steps[i].second, 19);
        QVERIFY(progress.steps[i].first >= progress.steps[i - 1].first);
    }
}

void tst_HeadlessLink::removingAViewKeepsOneInstalledAfterIt()
{
    // A view that goes after another took one of its roles leaves that role to the other and
    // gives back only the roles it still holds.
    struct LaterPresenter : Presenter
    {
        QStringList lines;
        void trafficLineAdded(const QString &text) override { lines << text; }
    } later;
    Views::installRoles(&later);
    const auto gone = qScopeGuard([&later] { Views::removeRoles(&later); });
    Views::removeRoles(&m_view);
    AddTraffic(QStringLiteral("to the later view"));
    QCOMPARE(later.lines, QStringList{QStringLiteral("to the later view")});
    QVERIFY(m_view.lines.isEmpty());
    QVERIFY(&Views::results() != static_cast<DecodedResults *>(&m_view));

    Views::removeRoles(&m_view); // removed twice: still the later one
    QCOMPARE(&Views::presenter(), static_cast<Presenter *>(&later));
    Views::removeRoles(&later);
    AddTraffic(QStringLiteral("to the default"));
    QCOMPARE(later.lines.size(), 1);
    QVERIFY(&Views::presenter() != static_cast<Presenter *>(&later));
}

void tst_HeadlessLink::answerIsTheCallersAfterTheChipResetItself()
{
    connect(sim::presets::fullCan11());
    QVERIFY(LinkConnected);
    // Both units' lines are in the answer; the chosen one's bytes are what the view shows.
    const Answer both = SendCommand(true, QStringLiteral("0100"));
    QVERIFY(!both.timedOut);
    QCOMPARE(both.command, QStringLiteral("0100"));
    QCOMPARE(both.dataLines, 2);
    QCOMPARE(both.unitLines.size(), 2);
    QCOMPARE(both.unitLines.at(0).unit, QStringLiteral("7E8"));
    QVERIFY(both.unitLines.at(0).data.startsWith(QLatin1String("4100")));
    QCOMPARE(both.unitLines.at(1), (Answer::UnitLine{QStringLiteral("7E9"), QStringLiteral("4100C0000000")}));
    QCOMPARE(both.data, both.unitLines.at(0).data);
    QCOMPARE(both.lines.size(), 2);
    QCOMPARE(RxString, both.text);

    // The chip resets instead of answering: the link sets it up and asks again, and what the
    // caller gets, and the view of it, is the answer to its own request, not to the set-up's.
    sim::Fault reset(sim::Fault::SelfReset);
    reset.times = 1;
    m_link.simulator().chip().setFault(QStringLiteral("010C"), reset);
    m_view.lines.clear();
    const Answer answer = SendCommand(true, QStringLiteral("010C"));
    QVERIFY(m_view.lines.contains(QStringLiteral("ELM-Chip Header ON !")));
    QVERIFY(!answer.timedOut);
    QVERIFY(!answer.damaged);
    QCOMPARE(answer.command, QStringLiteral("010C"));
    QCOMPARE(answer.unitLines, (QList<Answer::UnitLine>{{QStringLiteral("7E8"), QStringLiteral("410C1AF8")}}));
    QCOMPARE(answer.bytes[1], quint8(0x41));
    QCOMPARE(answer.bytes[2], quint8(0x0C));
    QCOMPARE(LastCommand, answer.command);
    QCOMPARE(RxString, answer.text);
    QVERIFY(RxBuf == answer.bytes);
    QCOMPARE(AnswerData, answer.data);
    QCOMPARE(TimeoutFlag, false);
    QCOMPARE(DecodedAnswers.last().lastCommand, QStringLiteral("010C"));
}

void tst_HeadlessLink::requestThatLosesASilentAdapterIsItsTimeOut()
{
    // At its boot speed: a silence on a raised one would end the run in the link's own probe.
    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.refused << QStringLiteral("ATBRD");
    connect(sim::presets::fullCan11(), QStringLiteral("1"), chip);
    QVERIFY(LinkConnected);
    TimeoutScale = 0.01;
    sim::LineQuirks quiet;
    quiet.silentAfter = 0;
    m_link.simulator().setLineQuirks(quiet);
    // The close that ends the run after the last silent request sends its own reset: the caller
    // still gets, and the view still shows, that request's time-out. (The supply voltage a run
    // reads goes without the answer wait's own requests, which would be the last ones.)
    const LiveRunScope live;
    Answer answer;
    for (int k = 0; k < kSilentRequestsEndingARun && Link::instance().Comm1->isOpen(); ++k)
        answer = SendCommand(true, QStringLiteral("ATRV"));
    QVERIFY(Link::instance().endedSilent());
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(answer.timedOut);
    QCOMPARE(answer.command, QStringLiteral("ATRV"));
    QVERIFY(TimeoutFlag);
    QCOMPARE(LastCommand, answer.command);
}

void tst_HeadlessLink::connectOutcomeWithAViewOfNothing_data()
{
    using Failure = ConnectOutcome::Failure;
    QTest::addColumn<sim::ChipConfig>("chip");
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<QString>("interfaceType");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("protocolClass");
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<bool>("headersShown");
    QTest::addColumn<QString>("speed"); // empty: the top of the speed climb
    const sim::ChipConfig elm327 = sim::presets::elm327v21();
    QTest::newRow("CAN 11, two units") << elm327 << sim::presets::fullCan11() << QStringLiteral("1") << Failure::None
                                       << QStringLiteral("CAN11")
                                       << QStringList{QStringLiteral("&H7E8-ECM"), QStringLiteral("&H7E9-TCM")} << true << QString();
    QTest::newRow("ISO 9141, one unit") << elm327 << sim::presets::fullIso9141() << QStringLiteral("1") << Failure::None
                                        << QStringLiteral("NOCAN") << QStringList{QStringLiteral("&H10-ECM")} << true << QString();
    sim::ChipConfig at9600 = elm327;
    at9600.bootBaud = 9600;
    QTest::newRow("an ELM327 where an ELM32x was stored")
        << at9600 << sim::presets::fullCan11() << QStringLiteral("0") << Failure::None << QStringLiteral("CAN11")
        << QStringList{QStringLiteral("&H7E8-ECM"), QStringLiteral("&H7E9-TCM")} << true << QStringLiteral("9600");
    sim::ChipConfig noHeaders = elm327;
    noHeaders.headersIgnored = true;
    QTest::newRow("a clone without headers") << noHeaders << sim::presets::fullCan11() << QStringLiteral("1")
                                             << Failure::None << QStringLiteral("CAN11") << QStringList() << false << QString();
    QTest::newRow("ignition off") << elm327 << sim::presets::noCar() << QStringLiteral("1") << Failure::CarSilent
                                  << QString() << QStringList() << true << QString();
}

void tst_HeadlessLink::connectOutcomeWithAViewOfNothing()
{
    // No observer for any role: the outcome alone says what the windows would have shown.
    QFETCH(sim::ChipConfig, chip);
    QFETCH(sim::Car, car);
    QFETCH(QString, interfaceType);
    QFETCH(ConnectOutcome::Failure, failure);
    QFETCH(QString, protocolClass);
    QFETCH(QStringList, units);
    QFETCH(bool, headersShown);
    QFETCH(QString, speed);
    Views::removeRoles(&m_view);
    connect(car, interfaceType, chip);
    const ConnectOutcome &outcome = m_link.outcome();
    QCOMPARE(outcome.failure, failure);
    QCOMPARE(outcome.connected(), failure == ConnectOutcome::Failure::None);
    QCOMPARE(outcome.connected(), LinkConnected);
    QVERIFY(!outcome.simulated);
    QCOMPARE(outcome.interfaceType, quint8(1));
    QCOMPARE(outcome.chip, QStringLiteral("ELM327v2.1"));
    QCOMPARE(outcome.headersShown, headersShown);
    QVERIFY(m_view.lines.isEmpty());
    if (!outcome.connected()) {
        QVERIFY(!Link::instance().Comm1->isOpen());
        return;
    }
    QCOMPARE(outcome.protocolClass, protocolClass);
    QCOMPARE(outcome.protocol, Link::instance().panelText(Link::stbLineFeed));
    QVERIFY(!outcome.protocol.isEmpty());
    QCOMPARE(outcome.speed, speed.isEmpty() ? speedOf(BaudSettings[8]) : speed);
    QCOMPARE(outcome.units, units);
    QCOMPARE(outcome.chosenUnit, units.value(0));
    QVERIFY(outcome.busError.isEmpty());
}

QTEST_MAIN(tst_HeadlessLink)
#include "tst_headlesslink.moc"
