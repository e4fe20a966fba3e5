/*
 * Feeds interface bytes through a pseudo-terminal into the program's own serial control and calls
 * its receive handler for them. One bench per process holds the loaded program, and the reply
 * buffer, flags and unit headers it sets are the program's globals. An input goes through
 * beginInput, then request and receive in turn, then endInput, which closes the port.
 * playConnection drives the last three from an input's bytes but does not call beginInput itself.
 */
#include "support/LinkBench.h"

#include "common/General.h"
#include "frame/frmMDI.h"
#include "link/frmClosePort.h"
#include "link/LinkState.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "platform/SerialPortControl.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"
#include "support/FuzzPty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Waits inside the program (the closing "08") end at once; a request the program sends itself
// waits long enough for its answer to pass through the event loop.
constexpr double kQuickWaits = 0.0001;
constexpr double kAnsweredWaits = 0.05;

Pty &pty()
{
    // Created on the first call and never deleted, so the slave path given to the application at
    // startup stays valid.
    static Pty *p = [] {
        auto *made = new Pty();
        if (!made->open()) {
            std::fprintf(stderr, "no pseudo-terminal could be opened\n");
            std::abort();
        }
        return made;
    }();
    return *p;
}

// The unit list as the unit search leaves it.
void listUnits()
{
    QStringList entries;
    for (int k = 1; k <= qMin(ECUCount, kMaxUnits); ++k) {
        const auto address = unitAddress(ProtocolClass, ECUHeader1[k], ECUHeader2[k], ECUHeader3[k]);
        if (!address)
            continue;
        // The number of entries kept so far is passed, not k: if unit 1 has no address, unit 2
        // still gets 0.
        if (const auto entry = unitEntry(ProtocolClass, *address, int(entries.size())))
            entries << *entry;
    }
    const QStringList sorted = sortedUnitEntries(entries);
    setUnitList(sorted, sorted.value(0));
}

} // namespace

LinkBench &LinkBench::instance()
{
    static LinkBench *bench = [] {
        startApplication(QStringLiteral("1=") + pty().slavePath());
        TimeoutScale = kQuickWaits;
        ClosePauseScale = 0; // the close after a bus error does not pause for a second
        program(); // the frame and its link, loaded as at the program's start
        return new LinkBench();
    }();
    return *bench;
}

LinkBench::LinkBench()
{
    // The serial control names its last event Receive only after one came through the event loop.
    BPortSelected = 1;
    Link::instance().OpenComPort();
    const bool wasMoby = MobyChip;
    MobyChip = false;
    pty().deliver(QByteArray("\r"));
    const QDeadlineTimer deadline(5000);
    // Events are pumped in slices of at most 10 ms until the receive event shows or five seconds
    // pass; the check after the loop tells the two apart.
    while (Link::instance().Comm1->commEvent() != SerialLine::Receive && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    MobyChip = wasMoby;
    if (Link::instance().Comm1->commEvent() != SerialLine::Receive) {
        std::fprintf(stderr, "the serial control saw no receive event on %s\n", qPrintable(pty().slavePath()));
        std::abort();
    }
}

void LinkBench::beginInput()
{
    forgetHistory();
    BPortSelected = 1;
    if (!Link::instance().Comm1->isOpen())
        Link::instance().OpenComPort();
    Link::instance().Comm1->clearInput();
    pty().drain();
}

void LinkBench::request(const QString &command, bool framed, bool search)
{
    // Comes first because it still needs the previous request's m_search and ECUCount, which are
    // overwritten below.
    endRequest();
    for (int i = 1; i <= 256; ++i)
        RxBuf[i] = 0;
    Link::instance().Comm1->clearInput();
    Link::instance().dropPartialAnswer();
    LastCommand = command;
    ++RequestNumber;
    Link::instance().requestTimer->start(scaledTimeout(kRequestTimeoutMs));
    TimeoutFlag = AckFlag = ReadyFlag = false;
    m_waitingForAck = false;
    if (MobyChip && framed) {
        LastByteSent = 2;
        for (int i = 0; i < command.size() && i + 1 < int(SendBuf.size()); i += 2)
            SendBuf[i + 1] = HexToByte(command.mid(i, 2));
        m_waitingForAck = true;
    } else if (MobyChip) {
        LastByteSent = HexToByte(command.left(2));
    }
    m_search = search;
    if (search) {
        for (int i = 0; i <= kMaxUnits; ++i)
            ECUHeader1[i] = ECUHeader2[i] = ECUHeader3[i] = QStringLiteral("0");
        ECUCount = 0;
        ECUSearch = true;
    }
    pty().drain();
}

bool LinkBench::receive(const QByteArray &bytes)
{
    if (!Link::instance().Comm1->isOpen())
        return false;
    if (!pty().deliver(bytes)) {
        std::fprintf(stderr, "the pty did not take %lld bytes\n", static_cast<long long>(bytes.size()));
        std::abort();
    }
    // The handler is called directly, not from the event loop, so it relies on the Receive event
    // the constructor waited for.
    Link::instance().Comm1_OnComm(SerialLine::Receive);
    if (m_waitingForAck && AckFlag) {
        // The send routine drops what came with the acknowledge and sends the request bytes.
        m_waitingForAck = false;
        Link::instance().Comm1->clearInput();
        ++RequestNumber;
        TimeoutFlag = false;
    }
    pty().drain();
    return Link::instance().Comm1->isOpen();
}

void LinkBench::answerRequests(std::function<QByteArray(const QByteArray &)> answer)
{
    // Tested before the move below, which leaves answer unspecified.
    TimeoutScale = answer ? kAnsweredWaits : kQuickWaits;
    pty().answerRequests(std::move(answer));
}

void LinkBench::endRequest()
{
    if (!m_search)
        return;
    m_search = false;
    ECUSearch = false;
    // A search that found no unit leaves the unit list as it was.
    if (ECUCount > 0)
        listUnits();
}

void LinkBench::endInput()
{
    // Must precede the emptying of the unit list below, or a search still open would fill it again
    // for the next input.
    endRequest();
    ClosePortRequested = false;
    Link::instance().ClosePort();
    Link::instance().requestTimer->stop();
    setUnitList({}, {});
    pty().drain();
}

void playConnection(Input &input, const Command *commands, int count, bool search)
{
    LinkBench &bench = LinkBench::instance();
    // This choice is read even when search ignores it, so the records start at the same place in
    // both modes.
    const Command &first = commands[input.choice(count)];
    if (search)
        bench.request(QStringLiteral("0100"), true, true);
    else
        bench.request(QString::fromLatin1(first.text), first.framed, false);
    while (!input.atEnd()) {
        // For example, 03 34 31 0D hands over "41" and a carriage return in one event. A later
        // request passes search as false, which ends a running unit search.
        const int n = input.byte();
        if (n == 0) {
            const Command &c = commands[input.choice(count)];
            bench.request(QString::fromLatin1(c.text), c.framed, false);
        } else if (!bench.receive(input.take(size_t(n)))) {
            break; // the port closed: nothing more arrives
        }
    }
    bench.endInput();
}

} // namespace fuzz
