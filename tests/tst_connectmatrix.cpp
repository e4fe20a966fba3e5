// Whole connects of the real windows over the chips and cars a user could meet, each checked by
// what the user sees at its end: buttons, port, status bar, lamp box, VIN, units, traffic list.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/frmCounter.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "platform/frmInfo.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/LineOrder.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <tuple>

using namespace sim;

namespace {

// A bound against a hanging connect, not a speed figure: far above the slowest connect on a
// machine busy with other builds, which stretches every exchange and the STN's pauses.
constexpr qint64 kCaseLimitMs = 60000;
constexpr int kClose = -1; // the protocol dialog's close box

// The protocol dialog answered at once, in this order; once the list is used up the default
// answer (the close box) takes over.
class ProtocolAnswers : public QObject
{
public:
    // The timer starts here, but it only ticks while the connect under test processes events. The
    // object therefore has to be built before the click on Connect and stay alive until that click
    // returns.
    explicit ProtocolAnswers(const QList<int> &positions) : m_positions(positions.begin(), positions.end())
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // isLoaded() is asked before instance(), so a tick that comes before the dialog is
            // loaded leaves it alone. A hidden dialog uses up no answer; the list waits for its
            // next appearance.
            if (m_positions.empty() || !frmManuellProtocol::isLoaded() || !frmManuellProtocol::instance().isVisible())
                return;
            const int position = m_positions.front();
            // The answer leaves the list before the window is touched, so whatever close() or
            // click() sets going, a later tick finds the next answer and not this one again.
            m_positions.pop_front();
            frmManuellProtocol &w = frmManuellProtocol::instance();
            if (position == kClose) {
                w.close();
                return;
            }
            // Any answer other than kClose is an index into the Automatic box, confirmed with OK
            // as a user would do it.
            w.Automatic->setCurrentIndex(position);
            w.cmdOK->click();
        });
        m_timer.start();
    }

private:
    // Answers still to be given. With {0, kClose} the first appearance of the dialog picks entry 0
    // and the second one is closed.
    std::deque<int> m_positions;
    QTimer m_timer;
};

// Decides which factory of a Case is called and how the link is started. The STN chips run as
// Elm327.
enum class Kind { Elm32x, Elm327, Moby };

struct Case
{
    // More than a label: connectAgainWithIgnitionOn_data() picks its rows by how this text starts
    // and ends, so renaming a row can add it to that test or drop it.
    const char *name;
    Kind kind;
    // Filled for Elm32x and Elm327 rows, while moby is filled for Moby rows. The other one stays
    // empty, and calling an empty std::function throws, so kind and factory have to agree.
    std::function<ChipConfig()> chip; // ELM and STN
    std::function<MobyConfig()> moby;
    // A factory and not a finished car: each test run builds its own, so a car changed during one
    // run does not carry over into the next.
    std::function<Car()> car;
    QList<int> protocolAnswers;
    // Looked at only for chips other than mOByDic, and only by connect().
    bool nineSixHundred; // ELM327 speed 9600 chosen instead of 38400
    // What the user sees at the end; an empty expectation is not checked.
    bool connected;
    // This field and the next four, down to units, count only for connected rows. For a closed row
    // connect() compares the panels with fixed idle texts and returns before it reaches them.
    QString chipPanel;
    QString protocolPanel;
    QString lamp;
    QString codes;
    QStringList units;
    // Number of recorded message boxes. It is compared exactly for closed and connected rows
    // alike, so 0 means that no box may appear.
    int messages;
    QStringList trafficHas; // lines that must be in the traffic list
    QStringList wireHas;    // requests the interface must have heard, in this order
};

// Like the helpers after it, this takes the configuration by value and returns the changed copy,
// so a row can wrap a preset in a single expression inside its lambda.
ChipConfig withBoot(ChipConfig c, qint32 baud)
{
    c.bootBaud = baud;
    return c;
}

ChipConfig withStoredProtocol(ChipConfig c, int protocol)
{
    c.storedProtocol = protocol;
    return c;
}

ChipConfig withMaxBaud(ChipConfig c, qint32 baud)
{
    c.maxBaud = baud;
    return c;
}

// The two flags are independent of each other; the rows below set one at a time.
ChipConfig withLineEnds(ChipConfig c, bool lineFeedOnly, bool nulAfterCharacters)
{
    c.lineFeedOnly = lineFeedOnly;
    c.nulAfterCharacters = nulAfterCharacters;
    return c;
}

ChipConfig withSearchDelay(ChipConfig c, int ms)
{
    c.searchDelayMs = ms;
    return c;
}

// The number counts the searches that fail before the link comes up: 1 means that the second
// search succeeds.
MobyConfig withFailedSearches(MobyConfig c, int searches)
{
    c.searchesWithoutLink = searches;
    return c;
}

Car withPadding(Car c, quint8 padding)
{
    c.canPadding = padding;
    return c;
}

ChipConfig refusing(ChipConfig c, const char *command)
{
    // Appends to the list instead of replacing it, so nested calls refuse several commands.
    c.refused << QString::fromLatin1(command);
    return c;
}

// The engine unit alone on this protocol.
Car carOn(int protocol)
{
    Car c;
    c.protocol = protocol;
    // The address follows the bus: Can11_250 gives a unit at 7E8, listed as &H7E8-ECM, while
    // Can29_250 and the KWP protocols give one at 10, listed as &H10-ECM. The expected unit list
    // in cases() makes the same distinction.
    c.ecus << presets::engineUnit(busOf(protocol), busOf(protocol) == Bus::Can11 ? QStringLiteral("7E8") : QStringLiteral("10"));
    return c;
}

Car switchedOff(Car c)
{
    // Only the presence flag is cleared. Protocol and units stay in place, so setting the flag
    // again brings back the same car.
    c.present = false;
    return c;
}

const QString kNoProtocol = QStringLiteral("No valid protocol found !");
const QString kCanceled = QStringLiteral(">>> User canceld ! <<<");

// The user-visible outcome of a connect that did not come up: every panel back to idle.
Case closed(const char *name, Kind kind, std::function<ChipConfig()> chip, std::function<Car()> car,
            QStringList trafficHas, QList<int> answers = {})
{
    // The values go by position and must follow the order of the fields in Case. The two false
    // stand for nineSixHundred and connected, the 0 for messages. A row that expects a box,
    // certain requests or a mOByDic factory sets these on the returned Case.
    Case c{name, kind, chip, {}, car, answers, false, false, {}, {}, {}, {}, {}, 0, trafficHas, {}};
    return c;
}

// The list is built on the first call and never changed afterwards, so the row numbers put into
// the test tables and the references held by the tests stay valid for the whole run.
const QList<Case> &cases()
{
    using namespace presets;
    static const QList<Case> all = [] {
        const QString pwm = QStringLiteral("SAEJ1850-PWM");
        // This local and can29 hide the presets of the same name, which is why the rows write
        // presets::can11 and presets::can29 when they mean the car and the bare name when they
        // mean the panel text.
        const QString can11 = QStringLiteral("ISO15765-4(CAN11/500)");
        const QString can29 = QStringLiteral("ISO15765-4(CAN29/500)");
        const QString iso = QStringLiteral("ISO9141-2");
        // Units are listed as &H, the address, a dash and the name. This list serves the buses
        // without 11 bit identifiers, CAN 29 included, where the engine unit sits at address 10.
        const QStringList ecm{QStringLiteral("&H10-ECM")};
        const QStringList ecmTcm{QStringLiteral("&H10-ECM"), QStringLiteral("&H18-TCM")};
        const QStringList can11Ecm{QStringLiteral("&H7E8-ECM")};
        const QStringList can11EcmTcm{QStringLiteral("&H7E8-ECM"), QStringLiteral("&H7E9-TCM")};
        const QStringList noData = {kNoProtocol, kCanceled};
        const QString noLink = QStringLiteral("No vehicle connection !"); // text 191
        QList<Case> c;
        // The one-protocol chips on their own bus; the ELM32x panels show no protocol.
        c << Case{"ELM320 on PWM", Kind::Elm32x, elm320, {}, j1850Pwm, {}, false, true,
                  "Chip: ELM320v2.0-PWM", "LF: OFF", "ON", "2", ecm, 0, {}, {"ATZ", "ATH1", "0100", "0100", "0902"}};
        c << Case{"ELM322 on VPW", Kind::Elm32x, elm322, {}, j1850Vpw, {}, false, true,
                  "Chip: ELM322v2.0-VPW", "LF: OFF", "ON", "2", ecm, 0, {}, {"ATZ", "0100", "0902"}};
        c << Case{"ELM323 on ISO 9141 with codes", Kind::Elm32x, elm323, {}, iso9141WithCodes, {}, false, true,
                  "Chip: ELM323v2.0-ISO", "LF: OFF", "ON", "4", ecm, 0, {}, {"020200", "03", "07"}};
        // ... and on a bus they cannot speak: no data, the protocol dialog, closed.
        c << closed("ELM320 on CAN 11", Kind::Elm32x, elm320, presets::can11, noData);
        c << closed("ELM322 on PWM", Kind::Elm32x, elm322, j1850Pwm, noData);
        c << closed("ELM323 on CAN 29", Kind::Elm32x, elm323, presets::can29, noData);
        // The name ends in "ignition off", so this row also runs in connectAgainWithIgnitionOn().
        c << closed("ELM323 ignition off", Kind::Elm32x, elm323, [] { return switchedOff(iso9141()); }, noData);

        // ELM327 and STN over every bus.
        c << Case{"ELM327 v1.0 on CAN 11", Kind::Elm327, elm327v10, {}, presets::can11, {}, false, true,
                  "Chip: ELM327v1.0-MULTI", can11, "ON", "2", can11Ecm, 0, {}, {"ATWS", "ATH1", "ATDP", "0100", "ATDP"}};
        c << Case{"ELM327 v2.1 on full CAN 11, two units", Kind::Elm327, elm327v21, {}, fullCan11, {}, false, true,
                  "Chip: ELM327v2.1-MULTI", can11, "ON", "3", can11EcmTcm, 0, {}, {"AT BRD 47", "AT BRD 08", "ATH1", "01E0", "0902"}};
        c << Case{"ELM327 v2.1 on CAN 11 with codes, padded frames", Kind::Elm327, elm327v21, {},
                  [] { return withPadding(can11WithCodes(), 0x55); }, {}, false, true,
                  "Chip: ELM327v2.1-MULTI", can11, "ON", "4", can11EcmTcm, 0, {}, {"020D00", "03", "07"}};
        c << Case{"ELM327 clone on CAN 29", Kind::Elm327, elm327Clone, {}, presets::can29, {}, false, true,
                  "Chip: ELM327v1.5-MULTI", can29, "ON", "2", ecm, 0, {}, {"AT BRD 47", "ATH1"}};
        c << Case{"ELM327 v2.1 on CAN 29, two units", Kind::Elm327, elm327v21, {}, can29TwoUnits, {}, false, true,
                  "Chip: ELM327v2.1-MULTI", can29, "ON", "2", ecmTcm, 0, {}, {}};
        c << Case{"ELM327 v1.0 on PWM, two units", Kind::Elm327, elm327v10, {}, j1850PwmTwoUnits, {}, false, true,
                  "Chip: ELM327v1.0-MULTI", pwm, "ON", "2", ecmTcm, 0, {}, {}};
        c << Case{"ELM327 v2.1 on VPW", Kind::Elm327, elm327v21, {}, j1850Vpw, {}, false, true,
                  "Chip: ELM327v2.1-MULTI", QStringLiteral("SAEJ1850-VPW"), "ON", "2", ecm, 0, {}, {}};
        c << Case{"ELM327 v2.1 on full ISO 9141", Kind::Elm327, elm327v21, {}, fullIso9141, {}, false, true,
                  "Chip: ELM327v2.1-MULTI", iso, "ON", "3", ecm, 0, {}, {}};
        c << Case{"STN1110 on full CAN 29", Kind::Elm327, stn1110, {}, fullCan29, {}, false, true,
                  "Chip: ELM327v1.3a-MULTI", can29, "ON", "3", ecm, 0, {"STN-Chip detected !"}, {"STI", "ATH1", "0902"}};
        c << Case{"STN1110 on ISO 9141 with codes", Kind::Elm327, stn1110, {}, iso9141WithCodes, {}, false, true,
                  "Chip: ELM327v1.3a-MULTI", iso, "ON", "4", ecm, 0, {}, {}};
        for (const auto &[name, protocol, panel] :
             {std::tuple{"ELM327 v2.1 on CAN 11/250", Can11_250, "ISO15765-4(CAN11/250)"},
              std::tuple{"ELM327 v2.1 on CAN 29/250", Can29_250, "ISO15765-4(CAN29/250)"},
              std::tuple{"ELM327 v2.1 on KWP fast init", KwpFast, "ISO14230-4(KWPFAST)"},
              std::tuple{"ELM327 v2.1 on KWP 5 baud init", Kwp5Baud, "ISO14230-4(KWP5BAUD)"}}) {
            const QStringList unit = busOf(protocol) == Bus::Can11 ? can11Ecm : ecm;
            // The init capture copies the protocol into the lambda. C++17 does not allow a
            // structured binding to be captured by its plain name, and a reference would dangle,
            // as the lambda is called long after this loop has ended.
            c << Case{name, Kind::Elm327, elm327v21, {}, [protocol = protocol] { return carOn(protocol); }, {}, false,
                      true, "Chip: ELM327v2.1-MULTI", QString::fromLatin1(panel), "ON", "2", unit, 0, {}, {}};
        }
        // With ATWS refused the identification never arrives, so the chip panel keeps its question
        // mark. connect() derives the "IF: Not Ready" panel from that text, while everything else
        // has to look like a normal connect.
        c << Case{"ELM327 clone refusing ATWS", Kind::Elm327, [] { return refusing(elm327Clone(), "ATWS"); }, {},
                  presets::can11, {}, false, true, "Chip: ?", can11, "ON", "2", can11Ecm, 0, {}, {"ATWS", "ATWS", "STI"}};
        // Interfaces and settings as users have them.
        c << Case{"ELM327 stored on ISO 9141, car on CAN 11", Kind::Elm327,
                  [] { return withStoredProtocol(elm327v21(), Iso9141); }, {}, presets::can11, {}, false, true,
                  "Chip: ELM327v2.1-MULTI", can11, "ON", "2", can11Ecm, 0, {}, {"ATH1", "ATDP", "ATSP0", "ATDP", "0100"}};
        // The ELM327 divides 4000 kbaud by the BRD value: hex 23 is 35 and gives about 114 kbaud,
        // which the adapter can follow; hex 1F is 31 and gives about 129 kbaud, which is beyond
        // its limit. The connect has to survive that step and still finish.
        c << Case{"ELM327 behind a 115200 adapter", Kind::Elm327, [] { return withMaxBaud(elm327v21(), 115200); }, {},
                  presets::can11, {}, false, true, "Chip: ELM327v2.1-MULTI", can11, "ON", "2", can11Ecm, 0, {},
                  {"AT BRD 23", "AT BRD 1F", "ATH1", "0902"}};
        c << Case{"ELM327 clone ending its lines with a line feed alone", Kind::Elm327,
                  [] { return withLineEnds(elm327Clone(), true, false); }, {}, presets::can11, {}, false, true,
                  "Chip: ELM327v1.5-MULTI", can11, "ON", "2", can11Ecm, 0, {}, {"ATH1", "0100", "0902"}};
        c << Case{"ELM327 clone with a NUL after every character", Kind::Elm327,
                  [] { return withLineEnds(elm327Clone(), false, true); }, {}, iso9141WithCodes, {}, false, true,
                  "Chip: ELM327v1.5-MULTI", iso, "ON", "4", ecm, 0, {}, {"ATH1", "03", "0902"}};
        c << Case{"ELM327 slow protocol search", Kind::Elm327, [] { return withSearchDelay(elm327v21(), 250); }, {},
                  presets::can11, {}, false, true, "Chip: ELM327v2.1-MULTI", can11, "ON", "2", can11Ecm, 0, {}, {}};
        // Only the user's choice is set to 9600 here and the chip keeps the speed of its preset,
        // so the two disagree and ATWS is expected twice. The next row sets both to 9600 and
        // expects it once before STI.
        c << Case{"ELM327 at 38400, stored speed 9600", Kind::Elm327, elm327v21, {}, presets::can11, {}, true, true,
                  "Chip: ELM327v2.1-MULTI", can11, "ON", "2", can11Ecm, 0, {}, {"ATWS", "ATWS", "AT BRD 47"}};
        c << Case{"ELM327 clone at 9600, stored speed 9600", Kind::Elm327,
                  [] { return withBoot(elm327Clone(), 9600); }, {}, presets::can11, {}, true, true,
                  "Chip: ELM327v1.5-MULTI", can11, "ON", "2", can11Ecm, 0, {}, {"ATWS", "STI", "ATE0"}};
        // Hidden protocols, found through the protocol dialog after the chip's search failed
        // twice and the box said what to check.
        c << Case{"ELM327 v2.1, hidden ISO 9141, semi-automatic", Kind::Elm327, elm327v21, {}, hiddenIso9141, {0},
                  false, true, "Chip: ELM327v2.1-MULTI", iso, "ON", "3", ecm, 1,
                  {kNoProtocol, ">>> Protocol Semi-Automatic ! <<<"}, {"ATSP1", "ATSP2", "ATSP3", "0100", "0902"}};
        // Entry 13 leads to ATSPC: the protocol digit is hexadecimal, C is 12, one less than the
        // position in the dialog.
        c << Case{"ELM327 clone, hidden USER2 CAN, forced C", Kind::Elm327, elm327Clone, {}, hiddenUser2, {13},
                  false, true, "Chip: ELM327v1.5-MULTI", QStringLiteral("ISO15765-4(CAN11*/50*)"), "ON", "3",
                  can11Ecm, 1, {">>> Protocol manually ! <<<"}, {"ATSPC", "0100", "0902"}};
        // Ignition off: the search once more, the box, the protocol dialog.
        const QStringList searchedTwice{"0100", "ATPC", "0100"};
        Case elm327Off = closed("ELM327 v2.1 ignition off", Kind::Elm327, elm327v21, noCar, noData);
        Case stnOff = closed("STN1110 ignition off", Kind::Elm327, stn1110, noCar, noData);
        // Two answers are needed because the dialog comes back after the fruitless run: entry 0
        // starts the run, then the close box ends the connect.
        Case semiOff = closed("ELM327 v1.0 ignition off, semi-automatic run", Kind::Elm327, elm327v10, noCar,
                              {">>> Protocol Semi-Automatic ! <<<", "Set ISO 15765-4 CAN(29 bit ID, 250 Kbaud) protocol !", kCanceled},
                              {0, kClose});
        // The loop goes over pointers so that the changes reach the three cases themselves before
        // each is copied into the list.
        for (Case *off : {&elm327Off, &stnOff, &semiOff}) {
            off->messages = 1;
            off->wireHas = searchedTwice;
            c << *off;
        }

        // mOByDic in its three modes over NOCAN, CAN 11 and CAN 29.
        c << Case{"mOByDic 2800 on PWM, two units", Kind::Moby, {}, moby2800, j1850PwmTwoUnits, {}, false, true,
                  "Chip: OE90C2800", QStringLiteral("J1850 PWM"), "ON", "2", ecmTcm, 0, {}, {"0100", "0100", "0902"}};
        c << Case{"mOByDic 2700 on full CAN 11", Kind::Moby, {}, moby2700, fullCan11, {}, false, true,
                  "Chip: OE90C2700", QStringLiteral("CAN11-500KB"), "ON", "3", can11EcmTcm, 0, {}, {"01E0", "0902"}};
        c << Case{"mOByDic 2600 on CAN 29, two units", Kind::Moby, {}, moby2600, can29TwoUnits, {}, false, true,
                  "Chip: OE90C2600", QStringLiteral("CAN29-500KB"), "ON", "2", ecmTcm, 0, {}, {"0902"}};
        // The failed first search brings one box, so messages is 1 although the connect comes up.
        c << Case{"mOByDic 2800, link on the second search", Kind::Moby, {},
                  [] { return withFailedSearches(moby2800(), 1); }, iso9141, {}, false, true, "Chip: OE90C2800",
                  QStringLiteral("ISO-9194-2 KW08-08"), "ON", "2", ecm, 1, {"Trying again..."}, {"0100", "0902"}};
        c << Case{"mOByDic 2600, link on the second search", Kind::Moby, {},
                  [] { return withFailedSearches(moby2600(), 1); }, presets::can11, {}, false, true,
                  "Chip: OE90C2600", QStringLiteral("CAN11-500KB"), "ON", "2", can11Ecm, 1, {"Trying again..."}, {"0902"}};
        using MakeMoby = MobyConfig (*)();
        const std::pair<const char *, MakeMoby> mobyOff[] = {{"mOByDic 2800 ignition off", moby2800},
                                                             {"mOByDic 2700 ignition off", moby2700},
                                                             {"mOByDic 2600 ignition off", moby2600}};
        for (const auto &[name, make] : mobyOff) {
            Case off = closed(name, Kind::Moby, {}, noCar, {"Trying again...", noLink});
            // closed() has no parameter for this factory and leaves it empty. Without this
            // assignment the test would call an empty function as soon as it starts the link.
            off.moby = make;
            off.messages = 1;
            c << off;
        }
        return c;
    }();
    return all;
}

// The entries keep their order in the box, so comparing them with Case::units checks the order of
// the units as well as their names.
QStringList units()
{
    QStringList all;
    const QComboBox *list = frmECU::instance().Combo1;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

} // namespace

class tst_ConnectMatrix : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void connect_data();
    // Inside this class the name hides QObject::connect, so a signal connection made in one of its
    // methods needs the QObject:: prefix.
    void connect();
    // The user switches the ignition on after a connect that found no car and connects again.
    void connectAgainWithIgnitionOn_data();
    void connectAgainWithIgnitionOn();

private:
    // One link serves all rows; each test starts it with its own chip and car.
    SimulatedLink link;
};

// QtTest calls this after every row, even when a failed check has left the test function early, so
// no row finds the link of the one before still running.
void tst_ConnectMatrix::cleanup()
{
    link.stop();
}

void tst_ConnectMatrix::connect_data()
{
    // Only the index goes through the QtTest table; the test functions fetch the Case itself from
    // cases() with it.
    QTest::addColumn<int>("row");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

void tst_ConnectMatrix::connect()
{
    QFETCH(int, row);
    const Case &c = cases()[row];
    if (c.kind == Kind::Moby) {
        QVERIFY2(link.start(c.moby(), c.car(), 0.05), qPrintable(link.errorText()));
    } else {
        // The third argument is 0 for the one-protocol chips and 1 for ELM327 and STN.
        QVERIFY2(link.start(c.chip(), c.car(), c.kind == Kind::Elm32x ? 0 : 1, 0.05), qPrintable(link.errorText()));
        // Has to happen before the click below, since the connect runs inside it.
        if (c.nineSixHundred) // the user's choice in the utilities window
            frmUtil::instance().OptionBaud[3]->setChecked(true);
    }
    ProtocolAnswers answers(c.protocolAnswers);
    frmControl &control = frmControl::instance();
    frmMDI::instance();
    frmMain &main = frmMain::instance();

    QElapsedTimer clock;
    clock.start();
    // The whole connect runs inside click(), with the protocol dialog answered from the timer
    // meanwhile. The elapsed time therefore covers all of it, and the checks below can follow
    // without waiting.
    control.cmdConnect->click();
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms < kCaseLimitMs, qPrintable(QString::number(ms) + QStringLiteral(" ms")));

    // Nothing left busy or half-open.
    QVERIFY(control.cmdConnect->isEnabled());
    // Qt keeps override cursors on a stack and returns null only when it is empty, so this also
    // catches a busy cursor that was set twice and restored once.
    QVERIFY(!QApplication::overrideCursor());
    // isLoaded() comes first in these checks so that a window the connect never loaded is not
    // asked for through instance().
    QVERIFY(!frmCounter::isLoaded() || !frmCounter::instance().isVisible());
    QVERIFY(!frmManuellProtocol::isLoaded() || !frmManuellProtocol::instance().isVisible());
    QVERIFY(!frmInfo::isLoaded() || !frmInfo::instance().isVisible());
    QVERIFY(!frmECU::isLoaded() || !frmECU::instance().isVisible());
    // The cast gives both sides the same type, which QCOMPARE demands.
    QCOMPARE(int(link.env().messages.size()), c.messages);

    const QStringList lines = traffic();
    QVERIFY2(inOrder(lines, c.trafficHas), qPrintable(lines.join(QLatin1Char('\n'))));
    // The mOByDic simulator keeps its own record of requests; the other chips are checked against
    // the lines the simulator received.
    const QStringList wire = c.kind == Kind::Moby ? link.simulator().moby()->requests() : link.simulator().receivedLines();
    QVERIFY2(inOrder(wire, c.wireHas), qPrintable(wire.join(QLatin1Char(' '))));

    if (!c.connected) {
        QCOMPARE(control.cmdConnect->text(), Lang[1]);
        QVERIFY(!control.cmdClosePort->isEnabled());
        QVERIFY(!Link::instance().Comm1->isOpen());
        QCOMPARE(lines.last(), Lang[198]);
        // Together with the check above: the closing line comes at the very end and only once, so
        // a port closed twice would show up here.
        QCOMPARE(lines.count(Lang[198]), 1);
        QCOMPARE(Link::instance().panelText(Link::stbPort), QStringLiteral("Port: COM1- Closed"));
        QCOMPARE(Link::instance().panelText(Link::stbChip), QStringLiteral("Chip: ?"));
        QCOMPARE(Link::instance().panelText(Link::stbInterface), QStringLiteral("IF: Not Ready"));
        QCOMPARE(Link::instance().panelText(Link::stbECU), QStringLiteral("ECU: Not Connected"));
        QCOMPARE(main.lblVIN->text(), Lang[68]);
        QVERIFY(!main.cmdHelpus->isEnabled());
        // A closed row ends here; what follows holds only for a connect that came up.
        return;
    }

    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QVERIFY(control.cmdClosePort->isEnabled());
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(lines.last(), Lang[797]);
    QVERIFY(!lines.contains(Lang[198]));
    QCOMPARE(Link::instance().panelText(Link::stbPort), QStringLiteral("Port: COM1- Open"));
    QCOMPARE(Link::instance().panelText(Link::stbChip), c.chipPanel);
    QCOMPARE(Link::instance().panelText(Link::stbLineFeed), c.protocolPanel);
    // A chip that never sent its identification is not reported ready, though it works.
    const bool identified = c.chipPanel != QLatin1String("Chip: ?");
    // Only the row refusing ATWS takes the second branch.
    QCOMPARE(Link::instance().panelText(Link::stbInterface), identified ? QStringLiteral("IF: Ready") : QStringLiteral("IF: Not Ready"));
    QCOMPARE(Link::instance().panelText(Link::stbECU), QStringLiteral("ECU: Connected"));
    QCOMPARE(control.lblMIL->text(), c.lamp);
    QCOMPARE(control.lblDTC->text(), c.codes);
    QCOMPARE(main.lblVIN->text(), presets::kVin);
    QCOMPARE(units(), c.units);
    // The first unit has to be the selected one, also when the car has two.
    QCOMPARE(frmECU::instance().Combo1->currentIndex(), 0);
    QCOMPARE(main.ProgressBar1->value(), 19);
    QVERIFY(main.cmdHelpus->isEnabled());
}

// The ignition-off rows close with the chip at its climbed speed: the closing "ATZ" leaves at that
// speed, so the second connect finds the chip at its own again.
void tst_ConnectMatrix::connectAgainWithIgnitionOn_data()
{
    QTest::addColumn<int>("row");
    // Five rows pass: the ELM323, the ELM327 v2.1 and the three mOByDic ones. The semi-automatic
    // row drops out because its name ends in "run" and because it carries answers, which the
    // second test does not play.
    for (int i = 0; i < cases().size(); ++i)
        if (QByteArray(cases()[i].name).endsWith("ignition off") && cases()[i].protocolAnswers.isEmpty()
            && !QByteArray(cases()[i].name).startsWith("STN")) // its speed search is the ELM327's, only slower
            QTest::newRow(cases()[i].name) << i;
}

void tst_ConnectMatrix::connectAgainWithIgnitionOn()
{
    QFETCH(int, row);
    const Case &c = cases()[row];
    if (c.kind == Kind::Moby)
        QVERIFY2(link.start(c.moby(), c.car(), 0.05), qPrintable(link.errorText()));
    else
        QVERIFY2(link.start(c.chip(), c.car(), c.kind == Kind::Elm32x ? 0 : 1, 0.05), qPrintable(link.errorText()));
    frmControl &control = frmControl::instance();
    // No ProtocolAnswers object is needed, as the chosen rows have no answers and the dialog falls
    // to the default close box.
    control.cmdConnect->click();
    QCOMPARE(control.cmdConnect->text(), Lang[1]);

    // The car is switched on in the running simulator without a new start of the link, so chip and
    // program enter the second connect in the state the first one left them in.
    link.simulator().car().present = true;
    // Drops the boxes of the failed connect, so the check for an empty list at the end speaks of
    // the second one alone.
    link.env().messages.clear();
    control.cmdConnect->click();
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(traffic().last(), Lang[797]);
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin);
    QCOMPARE(control.lblDTC->text(), QStringLiteral("2"));
    QVERIFY(link.env().messages.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QTEST_MAIN(tst_ConnectMatrix)
#include "tst_connectmatrix.moc"
