// The frame's serial port: opening, closing with the reset of every connection window, the
// receive dispatch and the request time-out.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerDecoder.h"
#include "link/AnswerRefusals.h"
#include "link/AnswerWait.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/MobyAnswers.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "platform/SerialRights.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// Why a port reached at an address did not open, naming it; empty for a serial device.
QString networkFailure(const SerialPortControl &port)
{
    return port.kind().texts.unreachable(Lang, port.named(), port.error(), port.errorText());
}

} // namespace

int Link::commPort() const
{
    return Comm1->commPort();
}

QString Link::shownSettings() const
{
    return Comm1->has().speed ? Comm1->settings().toUpper() : speedlessSettings(*Comm1);
}

QString Link::speedlessSettings(const SerialPortControl &port)
{
    return Lang[port.kind().texts.settingsWord];
}

QString Link::reachAdvice(const SerialPortControl &port)
{
    return Lang[port.kind().texts.reachAdvice];
}

void Link::OpenComPort()
{
    Comm1->setSettings(SerialSettings);
    Comm1->setCommPort(BPortSelected);
    Comm1->setHandshaking(SerialPortControl::Handshaking::None);
    Comm1->setDTREnable(true);
    Comm1->setRTSEnable(true);
    if (!Comm1->isOpen())
        Comm1->open();
    watchLineEvents();

    const QString n = QString::number(Comm1->commPort());
    QString closing;
    if (!Comm1->isOpen()) {
        AddTraffic(Lang[Text::PortWord] + QStringLiteral(": COM") + n + QStringLiteral(" ")
                   + Lang[Text::CannotBeOpenedWords]);
        QString message = Lang[Text::CannotOpenPortMessage] + n;
        if (const QString why = networkFailure(*Comm1); !why.isEmpty()) {
            AddTraffic(why);
            // The kind says which reasons want its advice (a network's refusal comes from the
            // adapter itself, which is in reach).
            message += QStringLiteral("\n") + why;
            if (Comm1->kind().texts.advised(Comm1->error()))
                message += QStringLiteral("\n") + reachAdvice(*Comm1);
        } else if (Comm1->error() == CommError::NoPermission) {
            // The user is told what to type, with the group and name filled in; one already in the
            // group only needs a new login.
            const QString device = ComPortTable::devicePath(Comm1->commPort());
            AddTraffic(Lang[Text::SerialDeviceForbiddenMessage] + QStringLiteral(": ") + device);
            message += QStringLiteral("\n") + Lang[Text::SerialDeviceForbiddenMessage] + QStringLiteral(": ") + device
                       + QStringLiteral("\n")
                       + (SerialRights::joinedSinceLogin(device)
                              ? Lang[Text::LogInAgainMessage] + QStringLiteral("\n") + SerialRights::groupOf(device)
                              : Lang[Text::JoinSerialGroupMessage] + QStringLiteral("\n")
                                    + SerialRights::joinCommand(device));
        }
        if (!FinderRunning)
            Views::presenter().messageDue({message, QString()});
        closing = Lang[Text::PortOpenFailedLine];
        Views::connection().portOpened(false);
    } else {
        closing = Lang[Text::PortWord] + QStringLiteral(": COM") + n + QStringLiteral(" ") + Lang[Text::OpenedWord];
        // An open network port shows the network's word in place of "open": the panel has no room
        // for both, nor for the whole "serial settings = network" that the caption shows.
        setPanelText(stbPort, Lang[Text::PortWord] + QStringLiteral(": COM") + n + QStringLiteral("- ")
                                  + (Comm1->has().speed ? Lang[Text::OpenWord] : speedlessSettings(*Comm1)));
        Views::connection().portOpened(true);
        Comm1->clearInput();
        // What a chip that resets itself gets again is what this opening set up.
        LastProtocolCommand.clear();
        ChipNeedsFE = false;
        NoCanFrameCheck = FrameCheck::Either; // until this chip names its protocol
        m_chipBusy = m_chipAnswered = false;
        m_busErrorsInRow = 0;
        m_endReason.clear();
        m_endedSilent = false;
        m_silentRequests = 0;
        m_echo = Echo::Unknown; // a chip set up before may have its echo off
        forgetHeldAnswer();     // a prompt held on the port's last opening is none of this one's
        AnswerWait::reset(); // the connect's reset gives the chip its default wait
    }
    AddTraffic(closing);
    RxTrace.clear(); // a new port owes no trace of an earlier one
}

void Link::connectionReady()
{
    LinkConnected = true;
}

void Link::connectionEnded()
{
    LinkConnected = false;
    BusInitOK = false;
}

void Link::closePortByUser()
{
    ClosePortRequested = true;
    ClosePort();
}

void Link::OpenPort(bool discover, int protocol)
{
    if (SimulationMode) {
        LinkConnected = true;
        Views::connection().simulationConnected();
        return;
    }
    InitInterface(discover, protocol);
}

bool Link::lostAwaitingClose() const
{
    return m_lostOpening != 0 && m_lostOpening == Comm1->openings() && !Comm1->isOpen();
}

void Link::ClosePort()
{
    ++m_closes;
    m_lostOpening = 0;
    Views::connection().closeStarted(!SimulationMode && LinkConnected);

    Decoder::installed().portClosing();

    if (Comm1->isOpen()) {
        {
            const QScopedValueRollback<bool> closing(ClosingReset, true);
            if (MobyChip) {
                Views::connection().closeStageNamed(Lang[Text::ResettingMobyTitle]);
                if (MobyMode == QLatin1String("2600"))
                    SendCommand(false, QStringLiteral("08"));
            } else {
                Views::connection().closeStageNamed(Lang[Text::ResettingInterfaceTitle]);
                interruptRunningRequest();
                ResetPending = true;
                SendCommand(false, QStringLiteral("ATZ"));
            }
        }
        Comm1->close();
        requestTimer->stop();
        m_chipBusy = false;
        if (ClosePortRequested) {
            // The bar's steps, but never longer than the bound: a busy machine stretches each one.
            const int steps = qMax(1, int(kClosePauseSteps * ClosePauseScale));
            QElapsedTimer paused;
            paused.start();
            for (int i = 1; i <= steps; ++i) {
                Views::connection().closeProgressed(i, steps);
                if (paused.elapsed() >= kClosePauseLimitMs * ClosePauseScale) {
                    Views::connection().closeProgressed(steps, steps);
                    break;
                }
                Delay(1);
            }
            ClosePortRequested = false;
        }
        if (SelIF == 1) {
            SerialSettings = ELM327Baud + QStringLiteral(",N,8,1");
            Views::presenter().speedChanged(ELM327Baud);
        }
        AddTraffic(Lang[Text::PortClosedLine]);
    } else if (SelIF == 1 && !ELM327Baud.isEmpty() && speedOf(SerialSettings) != ELM327Baud) {
        // The port was lost under a switched speed: the next connect starts at the chosen one.
        SerialSettings = ELM327Baud + QStringLiteral(",N,8,1");
        Views::presenter().speedChanged(ELM327Baud);
    }
    // A close through the control panel that found the port closed still ends its request.
    ClosePortRequested = false;
    BaudSwitchPending = false;
    m_lines.clear();
    m_canFrames.clear();
    RxTrace.clear();

    InitMDIForm();
    LinkConnected = false;
    Views::connection().portClosed();
    if (!SimulationMode)
        Views::connection().closeFinished();
}

bool Link::interruptRunningRequest()
{
    // A chip that never answered on this port is not running a request of ours (it may be at
    // another speed, or not there at all).
    if (!m_chipBusy || !m_chipAnswered || !Comm1->isOpen())
        return true;
    // A reset sent into a request the chip still runs (a search above all) only stops it, and the
    // chip would keep a raised speed: any character stops it first, and its prompt says when.
    Comm1->output(QByteArrayLiteral(" "));
    return dropLateAnswer(scaledTimeout(kInterruptWaitMs));
}

void Link::Comm1_OnComm(int event)
{
    if (event == SerialLine::Receive) {
        m_heard = true;
        if (MobyChip)
            Moby_Comms();
        else
            ELM_Comms();
        return;
    }
    struct Row {
        int event, text;
    };
    static const Row rows[] = {
        {1001, Text::BreakReceivedLine},      {1004, Text::FramingErrorLine}, {1006, Text::PortOverrunLine},
        {1008, Text::ReceiveOverflowLine},    {1009, Text::ParityErrorLine},  {1010, Text::TransmitBufferFullLine},
        {1011, Text::DeviceControlErrorLine}, {3, Text::CarrierDetectLine},   {4, Text::ClearToSendLine},
        {5, Text::DataSetReadyLine},          {6, Text::RingDetectedLine},    {7, Text::EndOfFileLine}};
    QString line = Lang[Text::SerialEventLine] + QStringLiteral(" ") + QString::number(event);
    for (const Row &row : rows)
        if (row.event == event)
            line = Lang[row.text];
    if (ShowAllComData())
        AddTraffic(line);
    if (event == SerialLine::Framing)
        speedSwitchFallBack();
}

void Link::watchLineEvents()
{
    Comm1->watchLines(ShowAllComData() || BaudSwitchPending);
}

void Link::speedSwitchFallBack()
{
    if (MobyChip || !BaudSwitchPending)
        return;
    Comm1->setSettings(BaudSettings[9]);
    SerialSettings = BaudSettings[9]; // the speed last confirmed, not the one the step tried
    AddTraffic(QStringLiteral("ELM327: ") + Lang[Text::SpeedNotAcceptedLine]);
    AddTraffic(QStringLiteral("ELM327: ") + Lang[Text::BackToWords] + QStringLiteral(" ") + speedOf(BaudSettings[9]));
    BaudSwitchPending = false;
    BaudSwitched = true;
    // Characters heard at the wrong speed are noise; the answer comes again at the old one.
    Comm1->clearInput();
    m_lines.clear();
}

void Link::dropPartialAnswer()
{
    m_lines.clear();
    m_canFrames.clear();
    m_headerlessLength = -1;
    m_headerlessAnswer.clear();
}

void Link::requestTimer_Timer()
{
    // A prompt came, only without the echo that would have said whose it is: at the request's
    // time it is the request's answer, not a time-out.
    if (m_awaitEcho && m_promptHeld && Comm1->isOpen()) {
        echoSettled();
        return;
    }
    // Past a prompt with nothing of the request's own before it (lines that answer another PID,
    // or none) no answer of its own began: what came is its answer.
    if (m_ownAnswerAwaited == RequestNumber && Comm1->isOpen()) {
        otherAnswerStands();
        return;
    }
    if (linesFellQuiet())
        return;
    TimeoutFlag = true;
    TimedOutRequest = RequestNumber;
    // Lines came and the prompt did not: said as such, not as an adapter that did not answer.
    LastAnswer.promptMissing = m_ownLineRequest == RequestNumber;
    // A unit whose last word was "response pending" answers, if late: its refusal is said once
    // the wait ends. One that answered after it and then fell silent timed out as any request.
    if (LastAnswer.promptMissing && !AnswerRefusals::pendingUnanswered())
        AddTraffic(kPromptMissingNotice);
    else if (!AnswerRefusals::pendingUnanswered())
        AddTraffic(QStringLiteral("Connection Timeout !"));
    requestTimer->stop();
}
