/*
 * Builds and tears down a running program for a test, with helpers to drive and observe it. The
 * start functions that bring a simulator share one order: startSimulator() ends the previous
 * session and opens the far end, startProgram() publishes the COM table and makes a fresh
 * environment, then any settings are stored, the link flags reset and frmMDI loaded. Settings have
 * to follow the environment, which begins with an empty store, and precede frmMDI, which reads
 * them.
 */
#include "support/SimulatedLink.h"

#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "obd/DecodeAnswer.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/MemoryTransport.h"

#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <memory>


namespace {

// The flags a connect sets, as in a program that never connected.
void resetLinkFlags()
{
    // stop() leaves these globals as they are, so without this a connection made by an earlier
    // test in the same process would carry over into the next.
    BaudSwitched = BaudSwitchPending = NoDataReply = HeadersOn = ChipShowsNoHeaders = STNChip = false;
    ELM327Baud.clear();
    MobyMode.clear();
    ProtocolClass = QStringLiteral("NOCAN");
    DecodedAnswers.clear();
}

} // namespace

SimulatedLink::~SimulatedLink()
{
    stop();
}

bool SimulatedLink::start(const sim::ChipConfig &chip, const sim::Car &car, int selIf, double timeoutScale)
{
    if (!startSimulator(std::make_unique<sim::Simulator>(chip, car)))
        return false;
    startWithChoice(selIf, timeoutScale);
    return true;
}

bool SimulatedLink::startNetwork(const sim::ChipConfig &chip, const sim::Car &car, const QHostAddress &address,
                                 double timeoutScale)
{
    if (!startSimulator(std::make_unique<sim::Simulator>(chip, car), &address))
        return false;
    startWithChoice(1, timeoutScale);
    return true;
}

void SimulatedLink::startWithChoice(int selIf, double timeoutScale)
{
    startProgram({m_simulator->comPortEntry(1)}, timeoutScale);
    Settings::save(QStringLiteral("SelIF"), QString::number(selIf));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
    resetLinkFlags();
    frmMDI::instance(); // reads the settings above
    m_simulator->clearRecord();
}

bool SimulatedLink::startFirstTime(const sim::ChipConfig &chip, const sim::Car &car, int comNumber,
                                   double timeoutScale)
{
    if (!startSimulator(std::make_unique<sim::Simulator>(chip, car)))
        return false;
    startProgram({m_simulator->comPortEntry(comNumber)}, timeoutScale);
    resetLinkFlags();
    frmMDI::instance();
    m_simulator->clearRecord();
    return true;
}

bool SimulatedLink::start(const sim::MobyConfig &moby, const sim::Car &car, double timeoutScale)
{
    if (!startSimulator(std::make_unique<sim::Simulator>(moby, car)))
        return false;
    startProgram({m_simulator->comPortEntry(1)}, timeoutScale);
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("2"));
    Settings::save(QStringLiteral("MobyChip"), QStringLiteral("True"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    resetLinkFlags();
    frmMDI::instance();
    m_simulator->clearRecord();
    return true;
}

void SimulatedLink::startWithPorts(const QStringList &comPorts, double timeoutScale)
{
    startProgram(comPorts, timeoutScale);
    frmMDI::instance();
}

bool SimulatedLink::startSimulator(std::unique_ptr<sim::Simulator> simulator, const QHostAddress *address)
{
    // Has to come first: startProgram() constructs its new TestEnvironment before the assignment
    // destroys an old one, whose destructor would then clear the interceptors just set.
    stop();
    m_simulator = std::move(simulator);
    if (address)
        return m_simulator->listen(*address);
    if (m_line == Line::Memory) {
        MemoryTransport::install();
        return m_simulator->startInMemory();
    }
    return m_simulator->start();
}

void SimulatedLink::startProgram(const QStringList &comPorts, double timeoutScale)
{
    qputenv(ComPortTable::kVariable, comPorts.join(QLatin1Char(',')).toLocal8Bit());
    m_env = std::make_unique<TestEnvironment>();
    TimeoutScale = timeoutScale;
}

void SimulatedLink::stop()
{
    m_env.reset(); // unloads the windows while the port's other end is still there
    m_simulator.reset();
    qputenv(ComPortTable::kVariable, QByteArray());
    TimeoutScale = 1.0;
}

void SimulatedLink::pullOut()
{
    m_simulator.reset();
}

// After a failed start the simulator is kept, so its reason can still be read; after stop() or
// pullOut() the text is empty.
QString SimulatedLink::errorText() const
{
    return m_simulator ? m_simulator->errorText() : QString();
}

sim::ChipConfig elm327(const char *id)
{
    sim::ChipConfig c = sim::presets::elm327v21();
    c.id = QString::fromLatin1(id);
    return c;
}

void pickChannel(int channel, const QString &code)
{
    QComboBox *list = frmRealtime::instance().cboGen(channel);
    // The space after the code keeps longer codes out: "01" finds "01 x" but not "010C x".
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(code + QLatin1Char(' '))) {
            list->setCurrentIndex(i);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so
            // it is emitted by hand.
            emit list->activated(i);
            return;
        }
    // QFAIL marks the test as failed but returns from this function only; the calling test goes
    // on.
    QFAIL(qPrintable(QStringLiteral("no entry %1 in selector %2").arg(code).arg(channel)));
}

QStringList traffic()
{
    QStringList lines;
    const TrafficListBox *list = frmMain::instance().lstDataTraffic;
    // Each line is cut at its first "> " only: "a> b> c" gives "b> c", and a line without one
    // gives an empty string.
    for (int i = 0; i < list->count(); ++i)
        lines << list->text(i).section(QStringLiteral("> "), 1); // without the time stamp
    return lines;
}

bool hasTraffic(const QString &line)
{
    return traffic().contains(line);
}

// The whole record is searched, so a line already in it sets off action at the program's next
// bytes; call clearRecord() first to wait for a new one.
void whenSent(sim::Simulator &simulator, const QString &line, std::function<void()> action)
{
    // Shared because the lambda is handed to connect() before connect() returns the handle that
    // the lambda needs to disconnect itself.
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = QObject::connect(&simulator, &sim::Simulator::traffic, &simulator,
                              [&simulator, line, action, watch](const QByteArray &, bool fromProgram, qint32) {
                                  if (!fromProgram || !simulator.receivedLines().contains(line))
                                      return;
                                  QObject::disconnect(*watch);
                                  // Deferred so that action runs after the simulator's signal has
                                  // returned, and may even destroy the simulator.
                                  QTimer::singleShot(0, action);
                              });
}
