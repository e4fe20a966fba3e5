// The answer side of ELM and STN chips: lines from the serial port, the fixed answer texts,
// the data lines with their control-unit headers, and the answer side of the speed switch.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerRefusals.h"
#include "link/ElmAnswers.h"
#include "link/ElmDataLines.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/MobyAnswers.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "platform/SerialPortControl.h"

#include <QStringBuilder>
#include <QTimer>
#include <algorithm>

void Link::ELM_Comms()
{
    if (Comm1->commEvent() != SerialLine::Receive)
        return;
    if (m_droppingLate) {
        // What has come, not what keeps coming: an adapter that floods the line must not hold the
        // wait here past its bound.
        char one = ' ';
        while (Comm1->hasBuffered() && Comm1->inputChar(one))
            m_latePrompt = m_latePrompt || one == '>';
        if (m_latePrompt)
            m_chipBusy = false; // the late request is over: a close has nothing to stop
        else if (m_lateQuiet)
            m_lateQuiet->start(); // the chip still talks: its quiet begins again
        return;
    }
    if (afterPrompt()) {
        afterPromptComms();
        return;
    }
    if (m_awaitEcho) {
        echoGatedComms();
        return;
    }
    do {
        char one = ' ';
        Comm1->inputChar(one);
        const ElmLineAssembler::Result result = m_lines.add(one);
        if (result == ElmLineAssembler::Result::Nothing)
            continue; // most bytes: no call for them
        if (!assembled(result))
            return; // closed by a bus error: the rest is not interpreted
        if (result == ElmLineAssembler::Result::Prompt && afterPrompt()) {
            afterPromptComms(); // what came with the prompt after it is no one's
            return;
        }
    } while (Comm1->hasBuffered()); // the rest comes with its own receive event
}

bool Link::assembled(ElmLineAssembler::Result result)
{
    switch (result) {
    case ElmLineAssembler::Result::Prompt:
        promptCame();
        break;
    case ElmLineAssembler::Result::Line:
        processLine(m_lines.takeLine());
        return Comm1->isOpen();
    case ElmLineAssembler::Result::Dropped:
        overlongLineDropped();
        break;
    case ElmLineAssembler::Result::Nothing:
        break;
    }
    return true;
}

void Link::overlongLineDropped()
{
    // Whatever it held is lost: the car's answer is not whole, and must not read as an empty one.
    if (!RequestWaiting())
        return;
    m_ownLineRequest = RequestNumber;
    if (AnswerCheck::isChipCommand(LastCommand))
        return;
    AnswerDamaged = true;
    if (m_overlongSaid != RequestNumber) {
        m_overlongSaid = RequestNumber;
        AddTraffic(LastCommand + QStringLiteral(": ") + kOverlongLineNotice);
    }
}

void Link::promptCame()
{
    // A prompt with no line of the request's own before it ends no request: a chip answers every
    // command with a line, a car's request with NO DATA at least, a command of its own with "OK",
    // its value or "?". It is a late copy of the last answer's prompt, or one ahead of its lines;
    // lines that answer another PID only, before it, are an earlier request's answer that came late
    // or twice. This request's answer is still to come, or they are all there is.
    if (m_ownLineRequest != RequestNumber && !m_lines.hasPartial() && requestTimer->isActive() && !m_takingForeign) {
        awaitOwnAnswer();
        return;
    }
    if (!m_foreignLines.isEmpty()) {
        m_foreignLines.clear();
        strayBytesCame();
    }
    // A line the prompt cut short, or one past the longest, is not whole.
    if (m_lines.overlong())
        overlongLineDropped();
    else if (m_lines.hasPartial() && RequestWaiting() && !AnswerCheck::isChipCommand(LastCommand))
        AnswerDamaged = true;
    if (m_canFrames.answerEnded())
        AnswerDamaged = true; // a message of several frames lost one of them
    m_chipBusy = false;
    m_chipAnswered = true;
    m_awaitEcho = false;
    m_quietEnds = 0;
    ReadyFlag = true;
    requestTimer->stop();
    ErrorFlag = false;
    promptEndedRequest();
}

void Link::processLine(QString line)
{
    if (BaudSwitchPending && speedSwitchLine(line)) {
        ownLineCame();
        return;
    }
    // The line's header is read once, for the check below and for the reading of the line.
    ElmDataLines::LineHeader header(line, ProtocolClass, LastCommand);
    if (!m_takingForeign && answersAnotherRequest(header)) {
        strayAnswerLine(line);
        return;
    }
    foreignLinesWereStray();
    LastAnswer.lines.append(line);
    if (line.startsWith(QLatin1String("STN")))
        STNChip = true;
    const LineRead read = readLine(line, header);
    // Neither the echo nor the chip's word that it searches answers the request.
    if (read.shown && line != QLatin1String("Searching...")) {
        ++AnswerLines;
        ownLineCame();
    }
    LastReplyLine = line;
    if ((SelIF == 0 || (read.shown && !ECUSearch)) && ShowAllComData())
        showLine(line, read.resetWord);
    lineErrorEnds(read.busError);
    ErrorFlag = false;
}

Link::LineRead Link::readLine(QString &line, ElmDataLines::LineHeader &header)
{
    LineRead read;
    if (ElmAnswers::isCommandEcho(line) || (LastAnswer.lines.size() == 1 && ElmAnswers::isRequestEcho(line, LastCommand))) {
        read.shown = false;
    } else if (line == QLatin1String("OK")) {
        if (LastCommand == QLatin1String("ATE0"))
            m_echo = Echo::Off;
        else if (LastCommand == QLatin1String("ATE1"))
            m_echo = Echo::On;
    } else if (const auto suffix = ElmAnswers::chipSuffix(line)) {
        read.resetWord = chipNamed(line, *suffix);
    } else if (line == QLatin1String("SEARCHING...")) {
        line = QStringLiteral("Searching...");
        chipSearching();
    } else if (const auto protocol = ElmAnswers::protocolAnswer(line)) {
        protocolNamed(*protocol);
    } else if (AnswerCheck::isSelfResetWord(line)) {
        read.resetWord = true;
        chipResetItself(line);
    } else if (line == QLatin1String("BUFFERFULL")) {
        // The chip dropped part of the answer: what came of it is no answer.
        line = QStringLiteral("BUFFER FULL");
        dropAnswer();
    } else if (const auto word = ElmAnswers::statusWord(line, SelIF == 1)) {
        read.busError = statusWordCame(line, *word);
    } else {
        dataLineCame(line, header);
    }
    return read;
}

bool Link::chipNamed(const QString &line, const QString &suffix)
{
    // Once set up, an identification that no request asked for is a chip that reset itself.
    bool resetWord = false;
    if (HeadersOn && !AnswerCheck::asksIdentification(LastCommand)) {
        resetWord = true;
        ChipResetSeen = true;
        ChipResetOpening = Comm1->openings();
        ChipResetWord = m_lines.lastLineAsSent(); // with its blank, as the chip wrote it
    }
    // A reset, asked for or not, leaves the chip echoing what it hears.
    if (resetWord || LastCommand == QLatin1String("ATZ") || LastCommand == QLatin1String("ATWS"))
        m_echo = Echo::On;
    ChipIdReply = line;
    ChipIdLine = m_lines.lastLineAsSent();
    if (suffix == QLatin1String("-PWM") || suffix == QLatin1String("-VPW"))
        NoCanFrameCheck = FrameCheck::Crc;
    else if (suffix == QLatin1String("-ISO"))
        NoCanFrameCheck = FrameCheck::Sum;
    setPanelText(stbChip, Lang[Text::ChipWord] + QStringLiteral(": ") + line + suffix);
    setPanelText(stbInterface, QStringLiteral("IF: ") + Lang[Text::ReadyWord]);
    return resetWord;
}

void Link::chipSearching()
{
    // The chip's own search takes up to its longest (the slow K-line and KWP inits): from the
    // first such line the request waits that long for the result. Later lines of the same
    // request add nothing, so a chip that keeps searching cannot hold it longer.
    if (requestTimer->isActive() && m_searchingRequest != RequestNumber) {
        m_searchingRequest = RequestNumber;
        m_ownAnswerAwaited = 0; // the chip runs the request: a prompt before this line was none of it
        requestTimer->start(scaledTimeout(kSearchingTimeoutMs));
    }
}

void Link::protocolNamed(const ElmAnswers::Protocol &protocol)
{
    setPanelText(stbLineFeed, protocol.panel.isEmpty() ? Lang[Text::AutomaticWord] : protocol.panel);
    if (!protocol.protocolClass.isEmpty())
        ProtocolClass = protocol.protocolClass;
    if (protocol.automatic)
        AutoProtocolSet = true;
    if (protocol.protocolClass != QLatin1String("NOCAN"))
        NoCanFrameCheck = FrameCheck::Either;
    else
        NoCanFrameCheck = protocol.panel.startsWith(QLatin1String("SAEJ1850")) ? FrameCheck::Crc : FrameCheck::Sum;
}

void Link::chipResetItself(QString &line)
{
    ChipResetSeen = true;
    ChipResetOpening = Comm1->openings();
    m_echo = Echo::On;
    if (line == QLatin1String("ERR94"))
        ChipNeedsFE = true;
    else
        line = QStringLiteral("LV RESET");
    ChipResetWord = line;
}

QString Link::statusWordCame(QString &line, const ElmAnswers::StatusWord &word)
{
    QString busError; // the bus error word as the chip names it
    // After data lines the chip says they were incomplete or wrong.
    if (line == QLatin1String("DATAERROR") && AnswerDataLines > 0)
        dropAnswer();
    if (word.busError)
        busError = line == QLatin1String("FBERROR") ? QStringLiteral("FB ERROR") : QString();
    if (word.busInitFailed)
        RequestBusInitFailed = true;
    if (word.plainNoData) {
        RequestNoData = true;
        m_busErrorsInRow = 0; // the bus answered
    }
    if (line == QLatin1String("STOPPED") || line == QLatin1String("CANERROR") || line == QLatin1String("BUSBUSY"))
        AnswerTransient = true;
    if (line == QLatin1String("STOPPED") && RequestWaiting())
        m_stoppedRequest = RequestNumber; // a write cut the chip off: it may answer the rest of it
    if (!word.plainNoData && !word.busInitOk && !word.question)
        AnswerChipWord = m_lines.lastLineAsSent();
    if (word.text)
        line = Lang[word.text];
    else if (!word.literal.isEmpty())
        line = word.literal;
    if (word.error)
        ErrorFlag = true;
    if (word.noData)
        NoDataReply = true;
    if (word.ecuPanel)
        setPanelText(stbECU, Lang[word.ecuPanel]);
    if (word.busInitOk)
        BusInitOK = true;
    if (word.question)
        QuestionReply = true;
    if (word.busError && busError.isEmpty())
        busError = line;
    return busError;
}

void Link::dataLineCame(QString &line, ElmDataLines::LineHeader &header)
{
    // Read with at(): the line's header shares its text, which a writable access would copy.
    if (!line.isEmpty() && line.at(0).isDigit())
        m_busErrorsInRow = 0;
    else if (AnswerCheck::asksIdentification(LastCommand) && ChipIdReply.isEmpty()
             && std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; }))
        ChipIdLine = m_lines.lastLineAsSent(); // noise heard at another speed is no name
    interpretDataLine(line, header);
    // The unit announced its answer: from its first "response pending" on the request waits
    // the time the standard gives for it; later ones add nothing, so a unit that keeps saying
    // it cannot hold the request for ever.
    if (AnswerPending && requestTimer->isActive() && m_pendingRequest != RequestNumber) {
        m_pendingRequest = RequestNumber;
        requestTimer->start(qMax(requestTimer->remainingTime(), scaledTimeout(kResponsePendingMs)));
    }
}

void Link::showLine(const QString &line, bool resetWord)
{
    // A reset is the chip's, not the unit's: its words show as the chip wrote them.
    const bool relabel = !resetWord && ecuMatch() && !TerminalShown && ECUCount > 0 && LastCommand != QLatin1String("ATDP");
    const QString &ecu = ECUChoice;
    const ElmDataLines::Layout layout = ElmDataLines::layoutOf(ProtocolClass);
    if (!HeadersOn) {
        AddTraffic(line);
    } else if (layout == ElmDataLines::Layout::NoCan) {
        if (SelIF == 0 && LastCommand == QLatin1String("0100") && ECUCount == 0)
            AddTraffic(line);
        else if (!(SelIF == 0 && LastCommand == QLatin1String("0100") && ECUSearch))
            AddTraffic(relabel ? QStringLiteral("Data ECU-") + ecu.left(4) + QStringLiteral(" ") + line : line);
    } else if (layout == ElmDataLines::Layout::Can11) {
        AddTraffic(relabel ? QStringLiteral("Data ECU-") + ecu.left(5) + QStringLiteral(" ") + line : line);
    } else if (layout == ElmDataLines::Layout::Can29) {
        AddTraffic(relabel ? QStringLiteral("Data ECU-") + ecu.left(4) + QStringLiteral(" ") + line : line);
    }
}

void Link::lineErrorEnds(const QString &busError)
{
    // Lines that come while the close stops a request belong to a link already ending. During a
    // live run a bus error blanks the one value; only several in a row end the link. A first
    // "BUS BUSY" of a discovery request is asked again rather than closing the link.
    if (!ClosingReset && LiveRunActive && !busError.isEmpty())
        busErrorDuringRun(busError);
    else if (ErrorFlag && !NoDataReply && !ClosingReset && !(TransientRetryAllowed && AnswerTransient)) {
        m_chipBusy = false; // the error word is the chip's last answer to the request
        endAfterFault(&ConnectionEvents::linkErrorClosing);
    }
}

bool Link::speedSwitchLine(const QString &line)
{
    auto shown = [&] {
        if (ShowAllComData())
            AddTraffic(line + QStringLiteral("<CR>"));
    };
    // Each stage of the handshake gets the chip's own pace (a switch wait of 75 ms by default),
    // not a request's time-out; a chip that stays silent has gone back to the old speed.
    auto stageWait = [this] {
        if (requestTimer->isActive())
            requestTimer->start(kSpeedSwitchStageMs);
    };
    switch (m_switchStage) {
    case SwitchStage::Ok:
        if (line.left(2) == QLatin1String("OK")) {
            const QString next = ElmAnswers::nextSpeed(Comm1->settings());
            if (!next.isEmpty())
                Comm1->setSettings(next);
            SerialSettings = Comm1->settings().toUpper();
            shown();
            m_switchStage = SwitchStage::Identification;
            stageWait();
            return true;
        }
        if (line == QLatin1String("?")) {
            // A chip without the speed command: nothing to confirm, the climb ends here.
            BaudSwitchPending = false;
            BaudSwitched = true;
        }
        return false;
    case SwitchStage::Identification:
        if (line.left(10) == QLatin1String("ELM327v1.0") || line.left(10) == QLatin1String("ELM327v1.1"))
            return false;
        // The chip's line at the new speed: a lone carriage return asks it to keep the speed.
        shown();
        Comm1->outputText(QStringLiteral("\r"));
        if (ShowAllComData())
            AddTraffic(QStringLiteral("TX:<CR>"));
        m_switchStage = SwitchStage::Confirmation;
        stageWait();
        return true;
    case SwitchStage::Confirmation:
        shown();
        if (line != QLatin1String("OK")) {
            speedSwitchFallBack();
            return true;
        }
        // Only the chip's own "OK" at the new speed makes it the speed to keep.
        BaudSwitchPending = false;
        speedConfirmed();
        AddTraffic(QStringLiteral("ELM327: ") + Lang[Text::SpeedSwitchedToWords] + QStringLiteral(" ")
                   + speedOf(BaudSettings[9]));
        return true;
    }
    return false;
}

bool Link::ecuMatch(QStringView data) const
{
    const QString &ecu = ECUChoice;
    if (ecu.isEmpty())
        return true; // no unit chosen: every answer counts rather than none
    const int slot = qBound(0, int(ECUCount), kMaxUnits);
    const QStringView choice(ecu);
    switch (ElmDataLines::layoutOf(ProtocolClass)) {
    case ElmDataLines::Layout::NoCan:
        if (choice.mid(2, 2) != ECUHeader3[slot])
            return false;
        if (LastCommand.left(2) == QLatin1String("02")) {
            // The frame number: the line's third data byte, or that of the answer kept.
            const QString frame = chosenFreezeFrame();
            const quint8 number = data.size() >= 6 ? quint8(hexDigitValue(data[4]) * 16 + hexDigitValue(data[5])) : RxBuf[3];
            return number == HexToByte(frame);
        }
        return true;
    case ElmDataLines::Layout::Can11: {
        // Characters 3 to 5 against the two header parts, without joining them for every line.
        const QStringView part = choice.mid(2, 3);
        const QString &first = ECUHeader1[slot];
        return part.size() == first.size() + ECUHeader2[slot].size() && part.startsWith(first)
               && part.mid(first.size()) == ECUHeader2[slot];
    }
    case ElmDataLines::Layout::Can29:
        return choice.mid(2, 2) == ECUHeader3[slot];
    case ElmDataLines::Layout::Unknown:
        break;
    }
    return false;
}

void Link::headersMissing()
{
    ChipShowsNoHeaders = true;
    m_disagreementsSaid.clear();
    AddTraffic(kNoHeadersNotice);
}

void Link::unitSearchBegins()
{
    m_searchLinesWithHeader = m_searchLinesWithoutHeader = 0;
    m_headerlessSaid.clear();
}

void Link::unitSearchAnswered()
{
    // Only a chip that showed no header on any line of the search shows none at all.
    if (!ChipShowsNoHeaders && m_searchLinesWithoutHeader > 0 && m_searchLinesWithHeader == 0)
        headersMissing();
}

void Link::lineWithoutHeader(QString &line)
{
    ++AnswerDataLines;
    LastAnswer.unitLines.append({QString(), line});
    // The search only counts them: they tell whether the chip shows headers at all.
    if (ECUSearch) {
        ++m_searchLinesWithoutHeader;
        return;
    }
    ++AnswerHeaderlessLines;
    if (!m_headerlessSaid.contains(LastCommand)) {
        m_headerlessSaid << LastCommand;
        AddTraffic(LastCommand + QStringLiteral(": ") + kHeaderlessLineNotice);
    }
    line = QStringLiteral("Data ECU-? ") + line;
}

bool Link::sameAnswerWithoutHeaders(QString &line)
{
    // Services 01 and 02 answer one line a unit; other answers take several lines of one unit.
    const QString service = LastCommand.left(2);
    if (service != QLatin1String("01") && service != QLatin1String("02"))
        return true;
    if (m_headerlessAnswer.isEmpty() || line == m_headerlessAnswer) {
        m_headerlessAnswer = line;
        return true;
    }
    // Bitmaps of supported PIDs join: a PID any unit supports is asked.
    const qsizetype head = service == QLatin1String("02") ? 6 : 4; // service, PID (and frame)
    const int pid = hexDigitValue(LastCommand.size() >= 4 ? LastCommand[2] : QChar()) * 16
                    + hexDigitValue(LastCommand.size() >= 4 ? LastCommand[3] : QChar());
    if (pid >= 0 && pid % 0x20 == 0 && line.size() == m_headerlessAnswer.size() && line.size() % 2 == 0
        && line.left(head) == m_headerlessAnswer.left(head)) {
        QString joined = line.left(head);
        for (qsizetype i = head; i + 1 < line.size(); i += 2)
            joined += ByteToHex(quint8(HexToByte(line.mid(i, 2)) | HexToByte(m_headerlessAnswer.mid(i, 2))));
        m_headerlessAnswer = line = joined;
        return true;
    }
    // The monitor status joins as well: the lamp is on when any unit's is, the codes add up, and
    // a monitor is supported, or not complete, where any unit says so.
    if (LastCommand == QLatin1String("0101") && line.size() == 12 && m_headerlessAnswer.size() == 12
        && line.left(4) == m_headerlessAnswer.left(4) && !AnswerCheck::damaged(line)) {
        const quint8 a = HexToByte(line.mid(4, 2)), before = HexToByte(m_headerlessAnswer.mid(4, 2));
        const int codes = qMin(0x7F, (a & 0x7F) + (before & 0x7F));
        QString joined = line.left(4) + ByteToHex(quint8(((a | before) & 0x80) | codes));
        for (qsizetype i = 6; i < 12; i += 2)
            joined += ByteToHex(quint8(HexToByte(line.mid(i, 2)) | HexToByte(m_headerlessAnswer.mid(i, 2))));
        m_headerlessAnswer = line = joined;
        return true;
    }
    AnswerUnitsDisagree = true;
    if (!m_disagreementsSaid.contains(LastCommand)) {
        m_disagreementsSaid << LastCommand;
        AddTraffic(LastCommand + QStringLiteral(": ") + kDisagreementNotice);
    }
    line += QStringLiteral(" - ?");
    return false;
}

void Link::dropAnswer()
{
    AnswerDamaged = true;
    for (int i = 1; i <= 256; ++i)
        RxBuf[i] = 0;
    AnswerData.clear();
}

namespace {

using ElmDataLines::Layout;

// The traffic list shows a line that is no answer's as spoiled.
void markSpoiled(QString &line)
{
    line = line + QStringLiteral("-") + Lang[Text::InfoMark];
}

// A line lost bytes or holds noise: it is shown spoiled, and what came is no answer.
void spoiled(QString &line)
{
    AnswerDamaged = true;
    markSpoiled(line);
}

// A line that begins with no digit: a car's answer holds known words and hex lines only, so
// anything else is a line spoiled from its first character on.
void wordLine(QString &line, bool carAnswer)
{
    if (carAnswer && AnswerCheck::damaged(line) && !AnswerCheck::isNotice(line))
        AnswerDamaged = true;
    RxString = line.left(line.size() - 1);
    markSpoiled(line);
}

} // namespace

void Link::interpretDataLine(QString &line, ElmDataLines::LineHeader &header)
{
    if (!DecodeData)
        return;
    DataLine d;
    d.carAnswer = !AnswerCheck::isChipCommand(LastCommand);
    d.layout = ElmDataLines::layoutOf(ProtocolClass);
    if (line.isEmpty() || !line.at(0).isDigit()) {
        wordLine(line, d.carAnswer);
        return;
    }
    // Headers are judged line by line: a line in the form a chip gives without them, where they
    // were asked for, tells no unit, and read by the header layout it would make a unit of data
    // bytes.
    if (d.carAnswer && HeadersOn && !ChipShowsNoHeaders && LastCommand != QLatin1String("ATRV")
        && header.headerless()) {
        lineWithoutHeader(line);
        return;
    }
    d.noHeaders = d.carAnswer && HeadersOn && ChipShowsNoHeaders && LastCommand != QLatin1String("ATRV");
    if (d.noHeaders && (d.layout == Layout::Can11 || d.layout == Layout::Can29) && !headerlessCanLine(line, d))
        return;
    // A car's answer with noise in it, a faulty-frame mark or half a byte is dropped whole, as a
    // NO DATA: its pairs would decode to wrong values. The chip's own answers ("12.6V") pass.
    const bool headerUseAsked = HeadersOn && !ChipShowsNoHeaders;
    if (d.carAnswer && (AnswerCheck::damaged(line) || (!headerUseAsked && AnswerCheck::halfByte(line)))) {
        spoiled(line);
        return;
    }
    setPanelText(stbECU, Lang[Text::EcuConnectedPanel]);

    // The voltage reply carries no header; every other answer keeps its header handling, whatever
    // channel 1 shows. The fields are views into the line as it came, which the header and
    // received hold while line is replaced.
    const QString received = line;
    if (headerUseAsked && LastCommand != QLatin1String("ATRV") && !unitHeaderRead(line, header, d))
        return;
    ++AnswerDataLines;
    // The data bytes as text, made once for the unit's line and the answer.
    const QString data = d.split ? d.split->data.toString() : received;
    if (d.split) {
        // The sender as the unit list names it: the NOCAN and CAN29 source byte, the CAN11 identifier.
        LastAnswer.unitLines.append(
            {d.layout == Layout::Can11 ? QString(d.split->header1 % d.split->header2) : d.split->header3.toString(), data});
    } else {
        LastAnswer.unitLines.append({QString(), received});
    }
    if (ECUSearch)
        unitSearchLine(line, received, data, d);
    else if (d.split && !ecuMatch(d.split->data))
        otherUnitLine(line, data, d.layout);
    else
        chosenUnitLine(line, received, data, d);
}

bool Link::headerlessCanLine(QString &line, DataLine &d)
{
    // Without headers a CAN answer of several frames comes as its length line and frames numbered
    // "0:", "1:" ...; they are rebuilt as the frames with headers are.
    if (ElmDataLines::isHeaderlessLengthLine(line)) {
        ElmDataLines::headerlessCanFrame(line, m_headerlessLength);
        ++AnswerDataLines;
        return false;
    }
    d.headerlessFrame = ElmDataLines::headerlessCanFrame(line, m_headerlessLength);
    // Frame 0 without its length line, or a frame with noise or half a byte.
    if (!d.headerlessFrame || AnswerCheck::damaged(d.headerlessFrame->data) || AnswerCheck::halfByte(d.headerlessFrame->data)) {
        spoiled(line);
        return false;
    }
    line = d.headerlessFrame->data;
    return true;
}

bool Link::unitHeaderRead(QString &line, ElmDataLines::LineHeader &header, DataLine &d)
{
    const QString &received = header.line();
    d.split = header.fields();
    if (!d.split) {
        if (d.layout != Layout::Unknown) // too short for its header layout: no header, no answer bytes
            markSpoiled(line);
        return false;
    }
    const ElmDataLines::Fields &split = *d.split;
    const bool can = d.layout != Layout::NoCan;
    // Without CAN's length byte the frame's check byte tells a byte lost anywhere in it.
    const bool checkWrong = !can && AnswerCheck::checkByteWrong(received, NoCanFrameCheck);
    // Two frames run together hide the second one's unit, and its frame, from the answer.
    const bool joined = can && AnswerCheck::frameTooLong(split.pci, split.data);
    const bool cut = AnswerCheck::halfByte(split.data) || joined
                     || (can ? AnswerCheck::frameCut(split.pci, split.data) : checkWrong);
    // The search only counts units, whatever their answers' layout; but a wrong check byte,
    // once the protocol says which it is, may as well be in the header, and a CAN frame with
    // fewer bytes than it says may have lost some of its header: no unit is made of either.
    const bool falseUnit = (checkWrong && NoCanFrameCheck != FrameCheck::Either)
                           || (can && (AnswerCheck::frameCut(split.pci, split.data) || AnswerCheck::halfByte(split.data)));
    if (d.carAnswer && (ECUSearch ? falseUnit || joined : cut)) {
        if (checkWrong)
            ++AnswerCheckByteDrops;
        spoiled(line); // bytes missing: never decoded as zeros
        return false;
    }
    // A unit is named by a header a car's unit answers with, not by noise that reads as hex
    // (nor by a line of a bus whose layout is not known yet); a line in the form of one with
    // a header still shows that the chip gives headers.
    if (d.carAnswer && ECUSearch) {
        ++m_searchLinesWithHeader;
        if (!ElmDataLines::plausibleHeader(split, ProtocolClass)) {
            ++AnswerDataLines;
            markSpoiled(line);
            return false;
        }
    }
    RecordUnitHeader(split.header1, split.header2, split.header3);
    return true;
}

void Link::unitSearchLine(QString &line, const QString &received, const QString &data, const DataLine &d)
{
    RxString = received.left(received.size() - 1);
    ElmDataLines::fillBytes(RxBuf, d.split ? d.split->data : QStringView(received));
    AnswerData = data;
    if (d.split)
        line = AnswerData;
}

void Link::otherUnitLine(QString &line, const QString &data, ElmDataLines::Layout layout)
{
    // Another unit's line is relabelled and leaves the answer state alone: the chosen unit's
    // answer stays what a caller reads, whichever line came last.
    const int slot = qBound(0, int(ECUCount), kMaxUnits);
    if (layout == Layout::NoCan)
        line = QStringLiteral("Data ECU-&H") + ECUHeader3[slot] + QStringLiteral(" ") + data;
    else if (layout == Layout::Can11 || layout == Layout::Can29)
        line = QStringLiteral("Data ECU-&H")
               + (layout == Layout::Can11 ? ECUHeader1[slot] + ECUHeader2[slot] : ECUHeader3[slot])
               + QStringLiteral(" ") + data;
}

void Link::chosenUnitLine(QString &line, const QString &received, const QString &data, const DataLine &d)
{
    const bool collected = ElmDataLines::CanAssembler::isCollected(LastCommand);
    if (d.noHeaders && !collected && !sameAnswerWithoutHeaders(line))
        return;
    const QString &answerLine = d.noHeaders ? line : received; // a joined bitmap replaces the line
    RxString = answerLine.left(answerLine.size() - 1);
    AnswerBytes = ElmDataLines::fillBytes(RxBuf, d.split ? d.split->data : QStringView(answerLine));
    // A CAN single frame's length byte says how many of its bytes are the answer.
    if (d.split && d.split->pci.size() == 2 && hexDigitValue(d.split->pci[0]) == 0)
        AnswerBytes = qMin(AnswerBytes, hexDigitValue(d.split->pci[1]));
    if (d.split)
        line = data;
    AnswerData = line;

    if (d.layout == Layout::NoCan) {
        DecodeAnswerLine();
        return;
    }
    if (d.layout == Layout::Unknown)
        return;
    if ((d.split || d.headerlessFrame) && collected && !canMessageWhole(line, data, d))
        return; // the answer goes on in the next frame
    DecodeAnswerLine();
}

bool Link::canMessageWhole(QString &line, const QString &data, const DataLine &d)
{
    // Without headers every frame is the one unit's.
    QString sender;
    if (d.split) {
        sender = d.split->header1.toString();
        sender += d.layout == Layout::Can11 ? d.split->header2 : d.split->header3;
    }
    const QString pci = d.split ? d.split->pci.toString() : d.headerlessFrame->pci;
    const std::optional<QString> whole =
        m_canFrames.add(sender, LastCommand, pci, d.split ? data : d.headerlessFrame->data);
    if (!whole)
        return false;
    RxString = *whole;
    AnswerData = *whole;
    if (HexToByte(pci) >> 4 == 0)
        line = RxString; // a single frame reads as its rebuilt answer
    for (int i = 1; i <= 256; ++i)
        RxBuf[i] = 0;
    AnswerBytes = ElmDataLines::fillBytes(RxBuf, RxString);
    return true;
}
