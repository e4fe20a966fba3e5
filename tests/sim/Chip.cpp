/*
 * Plays an ELM327-style interface chip on a serial line, with the older ELM32x kinds and an STN
 * kind as variants. Bytes enter through receive, which builds lines and hands each to process;
 * there an injected fault may take over, or answer sends the command to the AT, ST or service
 * branch. Service requests get their lines from the simulated car. Delayed work shares one timer
 * and one stored step, m_next, while m_busy decides what incoming bytes do in the meantime.
 * Scheduling a new step therefore replaces the one still waiting.
 */
#include "sim/Chip.h"

#include <algorithm>
#include <cstdlib>

namespace sim {

namespace {

// How much longer a step of the speed switch waits for the program to listen at the new rate, and
// how often it looks: with the chip's 75 ms and its 400 ms for the CR, still well below the
// program's own wait of a second for each step.
constexpr int kListenWaitMs = 300;
constexpr int kListenPollMs = 5;

// Takes upper-case digits only, so callers pass text that process has already upper-cased. Empty
// text counts as hexadecimal, which refuses relies on when nothing follows the prefix.
bool isHex(const QString &text)
{
    for (QChar c : text)
        if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F')))
            return false;
    return true;
}

// What a chip on a fixed protocol says when the car does not answer on it.
QString noLinkWord(int protocol)
{
    switch (busOf(protocol)) {
    case Bus::Can11:
    case Bus::Can29: return QStringLiteral("CAN ERROR");
    default: break;
    }
    if (protocol == Iso9141 || protocol == Kwp5Baud)
        return QStringLiteral("BUS INIT: ...ERROR");
    if (protocol == KwpFast)
        return QStringLiteral("BUS INIT: ERROR");
    return QStringLiteral("NO DATA");
}

// Kinds that carry no chip message yield an empty string; applyFault deals with silence, garbage
// and raw bytes before it asks for a word.
QString faultWord(Fault::Kind kind)
{
    switch (kind) {
    case Fault::NoData: return QStringLiteral("NO DATA");
    case Fault::BusBusy: return QStringLiteral("BUS BUSY");
    case Fault::BusInitError: return QStringLiteral("BUS INIT: ...ERROR");
    case Fault::UnableToConnect: return QStringLiteral("UNABLE TO CONNECT");
    case Fault::Stopped: return QStringLiteral("STOPPED");
    case Fault::CanError: return QStringLiteral("CAN ERROR");
    case Fault::BusError: return QStringLiteral("BUS ERROR");
    case Fault::FbError: return QStringLiteral("FB ERROR");
    case Fault::DataError: return QStringLiteral("DATA ERROR");
    default: return QString();
    }
}

// Line noise without carriage returns or prompts in it.
const QByteArray kGarbage("\xF3\x9C\x00\xE5\x81\xFE\x07\xB2", 8);

} // namespace

// Two rates match when they differ by at most 3 % of the larger one. A divisor rate of 114285
// matches 115200: 915 * 100 = 91500 is below 3 * 115200 = 345600. A rate of zero or less matches
// nothing. The 64-bit products keep large rates from overflowing.
bool sameRate(qint32 a, qint32 b)
{
    return a > 0 && b > 0 && qint64(std::abs(a - b)) * 100 <= qint64(3) * qMax(a, b);
}

Chip::Chip(const ChipConfig &config, Car *car, QObject *parent)
    : QObject(parent), m_config(config), m_car(car), m_baud(config.bootBaud), m_voltage(config.voltage)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse one fires a late answer up to 5 % early
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The step is moved out and m_next cleared before it runs, because the step may schedule a
        // successor. Clearing afterwards would wipe that successor, and assigning over a running
        // function would destroy its captures.
        auto step = std::move(m_next);
        m_next = nullptr;
        if (step)
            step();
    });
    // Sets the start state without the greeting, so nothing is transmitted during construction.
    reset(false, false);
}

bool Chip::isElm32x() const
{
    return m_config.kind == ChipKind::Elm320 || m_config.kind == ChipKind::Elm322
           || m_config.kind == ChipKind::Elm323;
}

// Line ending for echoes and replies alike. The lineFeedOnly setting wins over whatever ATL has
// chosen.
QByteArray Chip::eol() const
{
    if (m_config.lineFeedOnly)
        return QByteArrayLiteral("\n");
    return m_lineFeeds ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
}

// Does nothing while the power is off. The rate is taken at the moment of the call, so code that
// changes m_baud must send its old-rate text first.
void Chip::send(const QByteArray &bytes)
{
    if (!m_powered || bytes.isEmpty())
        return;
    if (!m_config.nulAfterCharacters) {
        emit transmit(bytes, baud());
        return;
    }
    QByteArray spaced;
    // Each character is followed by a NUL, so "OK" leaves as four bytes.
    for (char c : bytes)
        spaced.append(c).append('\0');
    emit transmit(spaced, baud());
}

// Ends a reply with a blank line and the prompt: {"OK"} becomes "OK\r\r>" without line feeds. An
// empty list gives the bare prompt. Text that must not end the exchange goes through send instead.
void Chip::reply(const QStringList &lines)
{
    if (lines.isEmpty()) {
        send(QByteArrayLiteral(">"));
        return;
    }
    send(lines.join(QString::fromLatin1(eol())).toLatin1() + eol() + eol() + '>');
}

// Schedules the one pending step and marks the chip busy until it runs. With no delay the step
// runs inside this call, so callers must have their state complete beforehand.
void Chip::later(int delayMs, Busy busy, std::function<void()> step)
{
    if (delayMs <= 0) {
        m_busy = Busy::No;
        step();
        return;
    }
    m_busy = busy;
    m_next = [this, step = std::move(step)] {
        // Cleared before the step, so that a step which schedules another one leaves the new busy
        // state standing.
        m_busy = Busy::No;
        step();
        hearQueued();
    };
    m_timer.start(delayMs);
}

// Like later, but the step also waits until the other side listens at the given rate. The deadline
// is fixed here and covers the delay too: with a delay of 75 ms the step runs after about 375 ms
// at the latest, even if the rates still differ.
void Chip::laterAtRate(qint32 rate, int delayMs, Busy busy, std::function<void()> step)
{
    const QDeadlineTimer until(qMax(delayMs, 0) + kListenWaitMs);
    later(delayMs, busy, [this, rate, until, busy, step = std::move(step)] { stepAtRate(rate, until, busy, step); });
}

void Chip::stepAtRate(qint32 rate, QDeadlineTimer until, Busy busy, std::function<void()> step)
{
    // A listener rate of 0 means it is unknown, and then the step runs without further waiting.
    const qint32 listening = m_listenerRate ? m_listenerRate() : 0;
    if (listening != 0 && !sameRate(listening, rate) && !until.hasExpired()) {
        later(kListenPollMs, busy, [this, rate, until, busy, step = std::move(step)] { stepAtRate(rate, until, busy, step); });
        return;
    }
    step();
}

void Chip::replyLater(const QStringList &lines, int delayMs)
{
    later(delayMs, Busy::Request, [this, lines] { reply(lines); });
}

// Handles input byte by byte, since any byte can change m_busy or m_baud for those behind it in
// the same chunk: a carriage return may start a request that the next byte aborts. Bytes at a
// wrong rate are dropped or turn into 0xFF, depending on the configuration, and a broken line
// drops them in either case.
void Chip::receive(const QByteArray &bytes, qint32 baud)
{
    if (!m_powered)
        return;
    QByteArray echoed;
    for (char c : bytes) {
        if (m_lineBroken || !sameRate(baud, m_baud)) {
            if (m_lineBroken || !m_config.hearsOtherRatesAsNoise)
                continue; // nothing at this rate
            c = '\xFF';
        }
        switch (m_busy) {
        case Busy::Reset:
        case Busy::SwitchId:
            continue;
        case Busy::SwitchConfirm:
            // A carriage return confirms the new rate. Other bytes are ignored here, unless
            // brdNeedsLoneCr makes the first of them cancel the switch.
            if (c == '\r')
                endBaudSwitch(true);
            else if (m_config.brdNeedsLoneCr)
                endBaudSwitch(false);
            continue;
        case Busy::Request:
            if (m_config.queuesWhileBusy) {
                m_queued += c;
                continue;
            }
            // Anything sent while a request runs aborts it.
            m_timer.stop();
            // The waiting step goes together with the timer, so the aborted answer cannot appear
            // later. The aborting byte itself is swallowed; the bytes after it start a new
            // command.
            m_next = nullptr;
            m_busy = Busy::No;
            // The echo collected so far goes out first, to keep it ahead of STOPPED on the line.
            send(echoed);
            echoed.clear();
            reply({QStringLiteral("STOPPED")});
            continue;
        case Busy::No:
            break;
        }
        if (c == '\n' || c == '\0')
            continue;
        if (m_echo && !m_config.neverEchoes)
            echoed += c == '\r' ? eol() : QByteArray(1, c);
        if (c != '\r') {
            m_line += c;
            continue;
        }
        // Even with echo off, such a chip still repeats service requests; lines beginning with AT
        // or ST stay unechoed.
        if (!m_echo && m_config.requestEchoStaysOn && !m_line.isEmpty() && !m_line.toUpper().startsWith("AT")
            && !m_line.toUpper().startsWith("ST"))
            echoed += m_line + eol();
        // Sent before process, which may answer within the call; the echo has to precede the
        // answer.
        send(echoed);
        echoed.clear();
        const QString line = QString::fromLatin1(m_line);
        m_line.clear();
        process(line);
    }
    // Echoes the start of a line whose carriage return has not arrived yet.
    send(echoed);
}

void Chip::setFault(const QString &command, const Fault &fault)
{
    // The key gets the same form as a command in process, so "01 0c" matches a request for "010C".
    // A second fault for the same command replaces the first.
    m_faults.insert(command.toUpper().remove(QLatin1Char(' ')), fault);
}

void Chip::setServiceFault(const Fault &fault)
{
    m_serviceFault = fault;
}

void Chip::clearFaults()
{
    m_faults.clear();
    m_serviceFault = Fault();
}

// Switching off drops the waiting step, so no late answer follows. Switching on performs a full
// reset at the boot rate, with the greeting, and lifts the block on the CAN search.
void Chip::setPowered(bool on)
{
    if (!on) {
        m_timer.stop();
        m_next = nullptr;
        m_busy = Busy::No;
        m_powered = false;
        return;
    }
    m_powered = true;
    m_canSearchBlocked = false;
    reset(false, true);
}

// Picks the rule for a command and counts it down. A rule for the exact command hides the general
// service rule, even while its own "after" count is running. With after = 2 and times = 1, two
// commands pass unharmed, the third gets the fault, and the rule is removed.
bool Chip::takeFault(const QString &command, bool service, Fault &fault)
{
    Fault *rule = nullptr;
    auto it = m_faults.find(command);
    if (it != m_faults.end())
        rule = &*it;
    else if (service && (m_serviceFault.kind != Fault::None || m_serviceFault.delayMs > 0)
             && m_serviceFault.times != 0)
        rule = &m_serviceFault;
    if (!rule)
        return false;
    if (rule->after > 0) {
        --rule->after;
        return false;
    }
    // Copied before the countdown, because the rule may be erased right below.
    fault = *rule;
    if (rule->times > 0 && --rule->times == 0) {
        if (rule == &m_serviceFault)
            m_serviceFault = Fault();
        else
            m_faults.erase(it);
    }
    return true;
}

void Chip::applyFault(const Fault &fault, const QString &command, bool service)
{
    // quirk gets the first say; when it returns true, the general handling is skipped.
    if (quirk(fault, command))
        return;
    switch (fault.kind) {
    case Fault::None:
        // The normal answer, only later. During the delay a byte aborts or is queued if this is a
        // service request, whereas an AT or ST command marks the chip as in reset and input is
        // ignored.
        later(fault.delayMs, service ? Busy::Request : Busy::Reset, [this, command] { answer(command); });
        return;
    case Fault::Silence:
        // Sends nothing, not even a prompt. The chip is not busy either, so the next command is
        // read as usual.
        return;
    case Fault::Garbage:
    case Fault::Raw: {
        const QByteArray bytes = fault.kind == Fault::Garbage ? kGarbage : fault.raw;
        // The bytes go out as they are; no line ending or prompt is added.
        later(fault.delayMs, Busy::Request, [this, bytes] { send(bytes); });
        return;
    }
    default:
        replyLater({faultWord(fault.kind)}, fault.delayMs);
        return;
    }
}

void Chip::process(QString command)
{
    command = command.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).toUpper();
    if (command.isEmpty()) {
        // After a reset there is nothing to repeat, so the answer is a bare prompt.
        if (m_last.isEmpty()) {
            reply({});
            return;
        }
        command = m_last; // a lone carriage return repeats the last command
    }
    // Stored before the command runs, so that the clearing in reset has the last word after ATZ. A
    // repeated command passes through the fault rules again and uses up their counts.
    m_last = command;
    const bool service = !command.startsWith(QLatin1String("AT")) && !command.startsWith(QLatin1String("ST"));
    Fault fault;
    if (takeFault(command, service, fault))
        applyFault(fault, command, service);
    else
        answer(command);
}

// A refused entry covers the command itself and the same command with hexadecimal digits behind
// it. "AT ST" refuses ATST32, while "ATD" leaves ATDP alone because P is no hexadecimal digit.
bool Chip::refuses(const QString &command) const
{
    for (QString refused : m_config.refused) {
        refused = refused.toUpper().remove(QLatin1Char(' '));
        if (command == refused || (command.startsWith(refused) && isHex(command.mid(refused.size()))))
            return true;
    }
    return false;
}

void Chip::answer(const QString &command)
{
    if (refuses(command))
        reply({QStringLiteral("?")});
    else if (command.startsWith(QLatin1String("AT")))
        atCommand(command.mid(2));
    else if (command.startsWith(QLatin1String("ST")))
        stCommand(command.mid(2));
    else
        serviceRequest(command);
}

// Shared by resets and ATD. Dropping the link makes the next request connect anew. The baud rate,
// the calibrated voltage and the ATBRT time are not touched.
void Chip::setDefaults()
{
    m_echo = true;
    m_lineFeeds = m_config.lineFeedsAfterReset;
    m_headers = false;
    m_spaces = true;
    m_protocol = m_config.storedProtocol;
    m_auto = !isElm32x() && m_protocol == Auto;
    m_connected = false;
    m_active = 0;
    m_answerWaitMs = kDefaultAnswerWaitMs;
}

// ATWS keeps the rate; ATZ and power-on return to the boot rate and take fullResetExtraMs longer.
// The defaults are set at once, so the greeting already uses the default line ending, and input is
// ignored until it is out.
void Chip::reset(bool keepBaud, bool announce)
{
    m_timer.stop();
    m_next = nullptr;
    m_busy = Busy::No;
    m_line.clear();
    m_last.clear();
    if (!keepBaud) {
        m_baud = m_config.bootBaud;
        m_lineBroken = false;
    }
    setDefaults();
    if (announce)
        later(m_config.resetDelayMs + (keepBaud ? 0 : m_config.fullResetExtraMs), Busy::Reset, [this] {
            send(eol() + eol());
            reply({m_config.id});
        });
}

void Chip::atCommand(const QString &c)
{
    const QString ok = QStringLiteral("OK");
    // "E0" / "E1" and the like: a one-letter switch.
    auto flag = [&](char letter, bool &target) {
        // A mismatch returns false without touching the target, which lets the callers chain
        // several switches with ||.
        if (c.size() != 2 || c[0] != QLatin1Char(letter) || (c[1] != QLatin1Char('0') && c[1] != QLatin1Char('1')))
            return false;
        target = c[1] == QLatin1Char('1');
        return true;
    };
    if (c == QLatin1String("Z")) {
        reset(false, true);
        return;
    }
    if (c == QLatin1String("I")) {
        reply({m_config.id});
        return;
    }
    if (c == QLatin1String("@1")) {
        reply({m_config.description});
        return;
    }
    if (flag('E', m_echo) || flag('L', m_lineFeeds) || flag('H', m_headers)) {
        // A chip that ignores headers still answers OK to ATH1, but its headers stay off.
        m_headers = m_headers && !m_config.headersIgnored;
        reply({ok});
        return;
    }
    if (isElm32x()) {
        reply({QStringLiteral("?")}); // the rest of the command set is the ELM327's
        return;
    }

    if (c == QLatin1String("WS")) {
        reset(true, true);
    } else if (c == QLatin1String("D")) {
        setDefaults();
        reply({ok});
    } else if (c.startsWith(QLatin1String("SP")) || c.startsWith(QLatin1String("TP"))) {
        QString arg = c.mid(2);
        // "SPA6" means protocol 6 with automatic search as fallback, while "SPA" alone is protocol
        // A, fixed. The length check tells them apart.
        const bool preferred = arg.size() == 2 && arg.startsWith(QLatin1Char('A'));
        if (preferred)
            arg = arg.mid(1);
        bool valid = false;
        const int p = arg.toInt(&valid, 16);
        if (arg.size() != 1 || !valid || p > 0xC) {
            reply({QStringLiteral("?")});
            return;
        }
        m_protocol = p;
        m_auto = preferred || p == Auto;
        // A new protocol drops the link, so the next request shows the search or bus start again.
        m_connected = false;
        m_active = 0;
        reply({ok});
    } else if (c == QLatin1String("DP")) {
        reply({describeProtocol()});
    } else if (c == QLatin1String("DPN")) {
        reply({protocolNumber()});
    } else if (c == QLatin1String("RV")) {
        reply({m_voltage});
    } else if (c.startsWith(QLatin1String("CV")) && c.size() == 6
               && std::all_of(c.begin() + 2, c.end(), [](QChar d) { return d.isDigit(); })) {
        // Four digits in hundredths of a volt: CV1234 is shown as "12.3V". CV0000 returns to the
        // configured voltage.
        const int value = c.mid(2).toInt();
        m_voltage = value == 0 ? m_config.voltage
                               : QString::number(value / 100.0, 'f', 1) + QLatin1Char('V');
        reply({ok});
    } else if (c.startsWith(QLatin1String("BRD"))) {
        startBaudSwitch(c.mid(3));
    } else if (c.startsWith(QLatin1String("BRT")) && c.size() == 5 && isHex(c.mid(3))) {
        // The argument counts steps of 5 ms: BRT28 is 40 steps, or 200 ms. It is written to the
        // configuration and so outlasts resets.
        m_config.brtMs = c.mid(3).toInt(nullptr, 16) * 5;
        reply({ok});
    } else if (flag('S', m_spaces)) {
        reply({ok});
    } else if (c == QLatin1String("FE")) {
        m_canSearchBlocked = false;
        reply({ok});
    } else if (c == QLatin1String("PC")) {
        m_connected = false;
        reply({ok});
    } else if (c.startsWith(QLatin1String("ST")) && c.size() == 4 && isHex(c.mid(2))) {
        // Hexadecimal steps of 4 ms: ST32 is 50 steps, or 200 ms. ST00 restores the default wait.
        const int steps = c.mid(2).toInt(nullptr, 16);
        m_answerWaitMs = steps == 0 ? kDefaultAnswerWaitMs : steps * 4;
        reply({ok});
    } else if (c == QLatin1String("AT0") || c == QLatin1String("AT1") || c == QLatin1String("AT2")
               || c == QLatin1String("M0") || c == QLatin1String("M1")
               || c == QLatin1String("CAF0") || c == QLatin1String("CAF1")
               || (c.startsWith(QLatin1String("SH")) && (c.size() == 5 || c.size() == 8) && isHex(c.mid(2)))) {
        reply({ok}); // accepted settings without effect on the answers
    } else {
        reply({QStringLiteral("?")});
    }
}

void Chip::stCommand(const QString &c)
{
    if (m_config.kind != ChipKind::Stn)
        reply({QStringLiteral("?")});
    else if (c == QLatin1String("I"))
        reply({m_config.stnId});
    else if (c == QLatin1String("DI"))
        reply({m_config.stnDeviceId});
    else
        reply({QStringLiteral("?")});
}

// Answers a request made of whole hexadecimal bytes; an odd length such as "010" gets "?". A first
// request also has to establish the link, which adds the search time or a bus start line.
// serviceEffects must run before the lines are built, since it changes the values they show.
void Chip::serviceRequest(const QString &command, const Fault &damage)
{
    if (command.size() < 2 || command.size() % 2 != 0 || !isHex(command)) {
        replyLater({QStringLiteral("?")}, m_config.questionDelayMs);
        return;
    }
    const int delay = m_config.answerDelayMs;
    const QString noData = QStringLiteral("NO DATA");
    // These chips have no search and no link state: the car answers if its protocol is the chip's
    // own, otherwise the result is NO DATA.
    if (isElm32x()) {
        QStringList lines;
        if (m_car->present && m_car->protocol == m_protocol) {
            serviceEffects(*m_car, m_protocol, command);
            lines = shown(answerLines(*m_car, m_protocol, command, m_headers, m_spaces), m_protocol);
            if (m_config.lowerCaseHex)
                for (QString &line : lines)
                    line = line.toLower();
        }
        replyLater(lines.isEmpty() ? QStringList{noData} : spoiled(lines, damage), delay);
        return;
    }

    QStringList lines;
    int wait = delay;
    if (!m_connected) {
        if (m_auto) {
            // Goes out at once, while the result follows after the search delay. A failed search
            // leaves the link down, so the next request searches again.
            send(QByteArrayLiteral("SEARCHING...") + eol());
            wait += m_config.searchDelayMs;
            // The block concerns CAN cars only; a car on another bus is still found.
            const bool blocked = m_canSearchBlocked && busOf(m_car->protocol) != Bus::NoCan;
            if (!m_car->present || !m_car->searchable || blocked) {
                replyLater({QStringLiteral("UNABLE TO CONNECT")}, wait);
                return;
            }
            m_active = m_car->protocol;
        } else {
            if (!m_car->present || m_car->protocol != m_protocol) {
                replyLater({noLinkWord(m_protocol)}, wait);
                return;
            }
            m_active = m_protocol;
            if (m_active == Iso9141 || m_active == Kwp5Baud)
                lines << QStringLiteral("BUS INIT: ...OK");
            else if (m_active == KwpFast)
                lines << QStringLiteral("BUS INIT: OK");
        }
        m_connected = true;
    }
    serviceEffects(*m_car, m_active, command);
    QList<UnitAnswer> units;
    for (const Ecu &ecu : std::as_const(m_car->ecus)) {
        const bool headers = m_headers && !m_config.headerlessRequests.contains(command)
                             && !m_config.headerlessUnits.contains(ecu.address);
        QStringList data = shown(unitLines(*m_car, ecu, m_active, command, headers, m_spaces), m_active);
        if (m_config.lowerCaseHex)
            for (QString &line : data)
                line = line.toLower();
        UnitAnswer unit{ecu.latencyMs >= 0 ? ecu.latencyMs : m_car->unitLatencyMs, data, {}, 0};
        if (const auto pending = ecu.pendingFirst.constFind(command); pending != ecu.pendingFirst.cend()) {
            // A throwaway unit with the same address carries the "response pending" message, so
            // unitLines gives it the same framing and headers as a real answer. For "0100" its
            // data is 7F 01 78.
            Ecu refusal;
            refusal.address = ecu.address;
            refusal.answer(command, QByteArray(1, char(0x7F)) + char(command.left(2).toInt(nullptr, 16)) + char(0x78));
            unit.pendingLines = shown(unitLines(*m_car, refusal, m_active, command, headers, m_spaces), m_active);
            unit.pendingMs = *pending;
        }
        if (!data.isEmpty() || !unit.pendingLines.isEmpty())
            units.append(unit);
    }
    if (units.isEmpty()) {
        lines << noData;
        replyLater(lines, wait);
        return;
    }
    replyFromUnits(lines, units, wait, damage);
}

// Turns the units' answers into one timed reply. With an answer wait of 200 ms and latencies of
// 50, 240 and 500 ms, the second unit is heard (190 ms after the first) and the third is missed
// (260 ms after the second). The reply is then due 240 + 200 ms after the base delay, because the
// chip waits in vain once more.
void Chip::replyFromUnits(QStringList lines, QList<UnitAnswer> units, int delayMs, const Fault &damage)
{
    // The chip listens for the answer wait after the request and again after each answer: a unit
    // slower than that behind the one before it is missed, and so are the units after it.
    std::stable_sort(units.begin(), units.end(),
                     [](const UnitAnswer &a, const UnitAnswer &b) { return a.latencyMs < b.latencyMs; });
    int heardAt = 0;
    bool missed = false;
    QList<QStringList> heard;
    for (const UnitAnswer &unit : std::as_const(units)) {
        if (unit.latencyMs - heardAt > m_answerWaitMs) {
            missed = true;
            break;
        }
        heardAt = unit.latencyMs;
        heard << unit.lines;
    }
    QStringList pending, afterPending;
    int pendingMs = 0;
    for (const UnitAnswer &unit : std::as_const(units)) {
        if (unit.pendingLines.isEmpty() || !heard.contains(unit.lines))
            continue;
        pending << unit.pendingLines;
        afterPending << unit.lines;
        // One delay serves the pending units together; the last of them in latency order sets it.
        pendingMs = unit.pendingMs;
        heard.removeOne(unit.lines);
    }
    QStringList data;
    if (m_config.unitsInterleaved) {
        // Each round takes one line per unit, and a round that adds nothing ends the loop. Lines
        // A1 A2 A3 and B1 B2 come out as A1 B1 A2 B2 A3.
        for (qsizetype i = 0, more = 1; more; ++i) {
            more = 0;
            for (const QStringList &unitLines : std::as_const(heard))
                if (i < unitLines.size()) {
                    data << unitLines[i];
                    more = 1;
                }
        }
    } else {
        for (const QStringList &unitLines : std::as_const(heard))
            data << unitLines;
    }
    if (!pending.isEmpty()) {
        // The chip shows the "78" as it comes and goes on listening for the answer it announces.
        lines << data << pending;
        later(delayMs + heardAt, Busy::Request, [this, lines, pending, afterPending, pendingMs] {
            // Sent without a prompt, because the request is still running.
            send(lines.join(QString::fromLatin1(eol())).toLatin1() + eol());
            answerAfterPending(pending, afterPending, pendingMs);
        });
        return;
    }
    if (data.isEmpty()) // the status lines stay, the data is missed
        lines << QStringLiteral("NO DATA");
    else
        lines = spoiled(lines << data, damage);
    replyLater(lines, delayMs + heardAt + (missed ? m_answerWaitMs : 0));
}

// Either delivers the announced answer after its delay or, for kPendingForever, repeats the
// pending lines and schedules itself again. That cycle has no end of its own: it stops when the
// waiting step is dropped, as by a byte that aborts the request or by switching off.
void Chip::answerAfterPending(const QStringList &pendingLines, const QStringList &answer, int pendingMs)
{
    if (pendingMs != kPendingForever) {
        replyLater(answer, pendingMs);
        return;
    }
    later(kPendingRepeatMs, Busy::Request, [this, pendingLines, answer] {
        send(pendingLines.join(QString::fromLatin1(eol())).toLatin1() + eol());
        answerAfterPending(pendingLines, answer, kPendingForever);
    });
}

// In automatic mode the name found by the search follows "AUTO, " once the link is up. Before that
// it is the preferred protocol, or plain "AUTO" if there is none.
QString Chip::describeProtocol() const
{
    if (!m_auto)
        return protocolName(m_protocol);
    const int shown = m_connected ? m_active : m_protocol;
    return shown == Auto ? QStringLiteral("AUTO") : QStringLiteral("AUTO, ") + protocolName(shown);
}

QString Chip::protocolNumber() const
{
    // In automatic mode on protocol 6 this gives "A6" once connected and "A0" before; a fixed
    // protocol 6 gives "6".
    const int shown = m_auto && m_connected ? m_active : m_protocol;
    const QString digit = QString::number(shown, 16).toUpper();
    return m_auto ? QStringLiteral("A") + digit : digit;
}

// Starts the rate change: OK at the old rate, then the identification at the new one, then a wait
// for the confirming carriage return. The divisor is two hexadecimal digits of 4 MHz, so 23 (35)
// gives 114285 baud; zero is refused before the division.
void Chip::startBaudSwitch(const QString &divisor)
{
    bool valid = false;
    const int d = divisor.toInt(&valid, 16);
    if (divisor.size() != 2 || !valid || d == 0) {
        reply({QStringLiteral("?")});
        return;
    }
    if (m_config.brdKeepsRate) {
        reply({QStringLiteral("OK")});
        return;
    }
    const qint32 rate = 4000000 / d;
    send(QByteArrayLiteral("OK") + eol()); // still at the old rate, and no prompt
    m_oldBaud = m_baud;
    m_baud = rate;
    // Above maxBaud the line carries nothing readable, but the 3 % tolerance applies: with a limit
    // of 115200, divisor 22 (117647 baud) still works and 08 (500000) breaks the line. A maxBaud
    // of 0 sets no limit.
    m_lineBroken = m_config.maxBaud > 0 && rate > m_config.maxBaud && !sameRate(rate, m_config.maxBaud);
    laterAtRate(rate, m_config.brdSwitchDelayMs, Busy::SwitchId, [this] {
        send(m_config.id.toLatin1() + '\r');
        m_busy = Busy::SwitchConfirm;
        m_next = [this] { endBaudSwitch(false); };
        // At least 1 ms, as BRT00 makes the time zero. Running out counts as unconfirmed.
        m_timer.start(qMax(m_config.brtMs, 1));
    });
}

// Closes the switch in one of three ways: confirmed, the new rate stays; confirmed on a chip with
// a brdUnconfirmed text, that text is shown and the old rate returns; otherwise the old rate
// returns at once with a prompt.
void Chip::endBaudSwitch(bool confirmed)
{
    m_timer.stop();
    m_next = nullptr;
    m_busy = Busy::No;
    if (confirmed && !m_lineBroken && m_config.brdUnconfirmed.isEmpty()) {
        reply({QStringLiteral("OK")});
        return;
    }
    if (confirmed && !m_lineBroken) {
        // Has to precede the change of m_baud, so the text still goes out at the new rate. The
        // prompt follows at the old rate once the other side listens there again.
        send(m_config.brdUnconfirmed.toLatin1() + eol());
        m_baud = m_oldBaud;
        laterAtRate(m_baud, m_config.brdSwitchDelayMs, Busy::Request, [this] { send(QByteArrayLiteral(">")); });
        return;
    }
    m_baud = m_oldBaud; // no carriage return in time: back to the old rate
    m_lineBroken = false;
    send(QByteArrayLiteral(">"));
}

} // namespace sim
