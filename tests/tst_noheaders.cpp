// Adapters whose lines carry no header although "ATH1" was sent: a chip that refuses the command,
// a clone that says OK and goes on without them, an ELM32x that shows none. Their lines are read
// as one unit's answers on CAN 11-bit, CAN 29-bit and the NOCAN buses; no unit is made of data
// bytes; and where several units answer, their codes are listed together and a value whose lines
// differ is left blank.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/ElmDataLines.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/channels/LiveAnswer.h"
#include "obd/ObdState.h"
#include "obd/Views.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/HeadlessConnection.h"

#include <QtTest>

using namespace sim;

Q_DECLARE_METATYPE(sim::ChipConfig)

namespace {

enum class Missing { Refused, Ignored };

ChipConfig withoutHeaders(ChipConfig chip, Missing how)
{
    if (how == Missing::Refused)
        chip.refused << QStringLiteral("ATH1");
    else
        chip.headersIgnored = true;
    return chip;
}

// What the windows are shown: the traffic, the unit list, the lamp, the codes and the VIN.
struct ShownResults : Presenter, DiscoveryEvents, DecodedResults
{
    QStringList lines, storedCodes;
    std::optional<QStringList> units;
    QString vin;
    std::optional<MonitorReport> monitors;
    QStringList unreadable;
    void answerUnreadable(const QString &request) override { unreadable << request; }
    void trafficLineAdded(const QString &text) override { lines << text; }
    void unitsFound(const QStringList &entries, int) override { units = entries; }
    void vehicleIdFrame(bool first, const QString &characters) override { vin = (first ? QString() : vin) + characters; }
    void troubleCode(bool pending, int, const QString &code) override
    {
        if (!pending)
            storedCodes << code;
    }
    void monitorStatus(const MonitorReport &report) override { monitors = report; }
};

} // namespace

class tst_NoHeaders : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_view = ShownResults();
        Views::installRoles(&m_view);
    }
    void cleanup()
    {
        m_link.end();
        Views::removeRoles(&m_view);
    }

    void lineForm_data();
    void lineForm();
    void theOneUnitIsRead_data();
    void theOneUnitIsRead();
    void severalUnitsWithoutHeaders_data();
    void severalUnitsWithoutHeaders();
    void answersOfSeveralFrames_data();
    void answersOfSeveralFrames();

private:
    void connectTo(const ChipConfig &chip, const Car &car, int selIf);
    HeadlessConnection m_link;
    ShownResults m_view;
};

void tst_NoHeaders::connectTo(const ChipConfig &chip, const Car &car, int selIf)
{
    QVERIFY2(m_link.connect(chip, car, QString::number(selIf)), qPrintable(m_link.errorText()));
    QVERIFY2(LinkConnected && m_view.lines.contains(Lang[797]), qPrintable(m_view.lines.join('\n')));
}

void tst_NoHeaders::lineForm_data()
{
    QTest::addColumn<QString>("protocolClass");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("headerless");
    QTest::newRow("CAN 11 with header") << "CAN11" << "0100" << "7E8064100BE3FA813" << false;
    QTest::newRow("CAN 11 without") << "CAN11" << "0100" << "4100BE3FA813" << true;
    QTest::newRow("CAN 11 first frame with header") << "CAN11" << "0902" << "7E81014490201314434" << false;
    QTest::newRow("CAN 11 consecutive frame with header") << "CAN11" << "0902" << "7E82144344750303052" << false;
    QTest::newRow("CAN 11 length line") << "CAN11" << "0902" << "014" << true;
    QTest::newRow("CAN 11 codes without, read as a consecutive frame") << "CAN11" << "03" << "430201330144" << true;
    QTest::newRow("CAN 11 numbered frame") << "CAN11" << "0902" << "0:490201314434" << true;
    QTest::newRow("CAN 11 refusal with header") << "CAN11" << "0112" << "7E8037F0112" << false;
    QTest::newRow("CAN 11 refusal without") << "CAN11" << "0112" << "7F0112" << true;
    QTest::newRow("CAN 29 with header") << "CAN29" << "010C" << "18DAF11004410C1AF8" << false;
    QTest::newRow("CAN 29 without") << "CAN29" << "010C" << "410C1AF8" << true;
    QTest::newRow("CAN 29 bitmap without") << "CAN29" << "0100" << "4100BE3FA813" << true;
    // A J1850 PWM header begins with 41 itself: the answer after it tells.
    QTest::newRow("PWM with header") << "NOCAN" << "016B" << "416B10416B0102C4" << false;
    QTest::newRow("PWM without") << "NOCAN" << "016B" << "416B0102" << true;
    QTest::newRow("KWP with header") << "NOCAN" << "010C" << "84F110410C1AF8B4" << false;
    QTest::newRow("ISO 9141 codes without") << "NOCAN" << "03" << "43013301440000" << true;
    QTest::newRow("another PID's answer") << "CAN11" << "010D" << "410C1AF8" << false;
}

// What makes the chip count as one without headers: a line of the answer's form that the header
// layout cannot read; no line that has its header.
void tst_NoHeaders::lineForm()
{
    QFETCH(QString, protocolClass);
    QFETCH(QString, command);
    QFETCH(QString, line);
    QFETCH(bool, headerless);
    QCOMPARE(ElmDataLines::headerless(line, protocolClass, command), headerless);
}

void tst_NoHeaders::theOneUnitIsRead_data()
{
    QTest::addColumn<ChipConfig>("chip");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("selIf");
    const ChipConfig elm327 = presets::elm327v21();
    QTest::newRow("CAN 11, ATH1 refused") << withoutHeaders(elm327, Missing::Refused) << int(Can11_500) << 1;
    QTest::newRow("CAN 11, ATH1 taken") << withoutHeaders(elm327, Missing::Ignored) << int(Can11_500) << 1;
    QTest::newRow("CAN 29, ATH1 refused") << withoutHeaders(elm327, Missing::Refused) << int(Can29_500) << 1;
    QTest::newRow("CAN 29, ATH1 taken") << withoutHeaders(elm327, Missing::Ignored) << int(Can29_500) << 1;
    QTest::newRow("ISO 9141-2, ATH1 taken") << withoutHeaders(elm327, Missing::Ignored) << int(Iso9141) << 1;
    QTest::newRow("J1850 VPW, ATH1 refused") << withoutHeaders(elm327, Missing::Refused) << int(J1850Vpw) << 1;
    QTest::newRow("ELM323, ATH1 refused") << withoutHeaders(presets::elm323(), Missing::Refused) << int(Iso9141) << 0;
    QTest::newRow("ELM320, ATH1 taken") << withoutHeaders(presets::elm320(), Missing::Ignored) << int(J1850Pwm) << 0;
}

// The engine unit with the lamp on, two stored codes (P0133, P0144) and the VIN: the lamp, the codes,
// the VIN and a live value are shown, no unit is listed, and the traffic list says once that the
// adapter shows no headers.
void tst_NoHeaders::theOneUnitIsRead()
{
    QFETCH(ChipConfig, chip);
    QFETCH(int, protocol);
    QFETCH(int, selIf);
    connectTo(chip, presets::severalUnits(protocol, {1}), selIf);

    QVERIFY2(m_view.lines.filter(QStringLiteral("Found: ")).isEmpty(), qPrintable(m_view.lines.join('\n')));
    QCOMPARE(m_view.units, std::optional<QStringList>(QStringList()));
    QCOMPARE(Link::instance().panelText(Link::stbECU), QStringLiteral("ECU: Connected"));
    QVERIFY(m_view.monitors && m_view.monitors->lampOn);
    QCOMPARE(m_view.monitors->codes, 2);
    QCOMPARE(m_view.storedCodes, (QStringList{"P0133", "P0144"}));
    QCOMPARE(m_view.vin, presets::kVin);
    QVERIFY(PIDSupported[0x0C] && PIDSupported[0x20] && !PIDSupported[0x02]);

    SendCommand(true, QStringLiteral("010C"));
    QCOMPARE((QList<int>{RxBuf[1], RxBuf[2], RxBuf[3], RxBuf[4]}), (QList<int>{0x41, 0x0C, 0x1A, 0xF8}));
    QCOMPARE(LiveAnswer::value(QStringLiteral("010C"), true), QStringLiteral("1726"));
    QCOMPARE(m_view.lines.count(kNoHeadersNotice), 1);
}

void tst_NoHeaders::severalUnitsWithoutHeaders_data()
{
    QTest::addColumn<int>("protocol");
    QTest::newRow("CAN 11") << int(Can11_500);
    QTest::newRow("CAN 29") << int(Can29_500);
    QTest::newRow("ISO 9141-2") << int(Iso9141);
}

// Engine and gearbox answer without headers: their codes are listed together and counted together
// under the lamp either lights, the supported PIDs of either are asked, the speed that each gives differently is blank and said once, and the engine
// speed that the engine alone gives is read.
void tst_NoHeaders::severalUnitsWithoutHeaders()
{
    QFETCH(int, protocol);
    Car car = presets::severalUnits(protocol, {2});
    const bool noCan = busOf(protocol) == Bus::NoCan;
    Ecu &gearbox = car.ecus[1];
    gearbox.answers[QStringLiteral("0100")] = {hex("41 00 D8 18 80 11")}; // PID 02 beside the engine's
    gearbox.answers[QStringLiteral("0101")] = {hex("41 01 81 00 00 00")}; // its lamp on for its one code
    gearbox.answers[QStringLiteral("03")] = {noCan ? hex("43 07 00 00 00 00 00") : hex("43 01 07 00")};
    connectTo(withoutHeaders(presets::elm327v21(), Missing::Ignored), car, 1);

    QVERIFY(m_view.monitors && m_view.monitors->lampOn);
    QCOMPARE(m_view.monitors->codes, 3);
    QCOMPARE(m_view.storedCodes, (QStringList{"P0133", "P0144", "P0700"}));
    QVERIFY(PIDSupported[0x02] && PIDSupported[0x0B]);

    for (int round = 0; round < 2; ++round) {
        SendCommand(true, QStringLiteral("010D"));
        QVERIFY(AnswerUnitsDisagree);
        QCOMPARE(LiveAnswer::value(QStringLiteral("010D"), true), QString());
    }
    QCOMPARE(m_view.lines.count(QStringLiteral("010D: ") + kDisagreementNotice), 1);
    SendCommand(true, QStringLiteral("010C"));
    QVERIFY(!AnswerUnitsDisagree);
    QCOMPARE(LiveAnswer::value(QStringLiteral("010C"), true), QStringLiteral("1726"));
}

void tst_NoHeaders::answersOfSeveralFrames_data()
{
    QTest::addColumn<bool>("interleaved");
    QTest::newRow("one after the other") << false;
    QTest::newRow("run into each other") << true;
}

// Engine and gearbox each give four codes over two CAN frames, without headers. One after the
// other they are two messages, listed together; frames that come turn about cannot be told to
// belong to either, so no code is made of them and the answer could not be read.
void tst_NoHeaders::answersOfSeveralFrames()
{
    QFETCH(bool, interleaved);
    Car car = presets::severalUnits(Can11_500, {2});
    car.ecus[0].answers[QStringLiteral("03")] = {hex("43 04 01 33 01 44 01 55 01 66")};
    car.ecus[1].answers[QStringLiteral("03")] = {hex("43 04 07 00 07 01 07 02 07 03")};
    ChipConfig chip = withoutHeaders(presets::elm327v21(), Missing::Ignored);
    chip.unitsInterleaved = interleaved;
    connectTo(chip, car, 1);
    if (!interleaved) {
        QCOMPARE(m_view.storedCodes, (QStringList{"P0133", "P0144", "P0155", "P0166", "P0700", "P0701", "P0702", "P0703"}));
        QVERIFY(!m_view.unreadable.contains(QStringLiteral("03")));
        return;
    }
    QCOMPARE(m_view.storedCodes, QStringList());
    QVERIFY2(m_view.unreadable.contains(QStringLiteral("03")), qPrintable(m_view.lines.join('\n')));
}

QTEST_MAIN(tst_NoHeaders)
#include "tst_noheaders.moc"
