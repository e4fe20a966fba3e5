#include "link/Link.h"

#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "platform/SerialPortControl.h"

#include <QTimer>

Link::Link()
    : m_panels{QString(), QStringLiteral("Port: Com?"), QStringLiteral("Chip: ?"), QStringLiteral("Echo: ON"),
               QStringLiteral("LineFeed: ON"), QStringLiteral("IF: Not Ready"), QStringLiteral("ECU: Not Connected"),
               QString()}
{
    Comm1 = new SerialPortControl(this);
    connect(Comm1, &SerialPortControl::onComm, this, &Link::Comm1_OnComm);
    // An adapter pulled out while connecting or connected: say so and close as a user would
    // (during a connect the close button is still disabled). The interface search closes the
    // ports it opens itself.
    connect(Comm1, &SerialPortControl::lost, this, [this] {
        AddTraffic(Comm1->errorText());
        // A network or Bluetooth adapter is named by its address, a serial one by its COM port; a
        // Bluetooth one's loss says why, from the transport's text.
        m_endReason = Comm1->kind().texts.lost(Lang, Comm1->named(), Comm1->errorText());
        // Only on the opening lost, and only while no close has run since: a run that ended
        // first closed it already, and a new connect is none of this one's.
        m_lostOpening = Comm1->openings();
        QTimer::singleShot(0, this, [this, opening = m_lostOpening] {
            if (!InterfaceSearchRunning && lostAwaitingClose() && m_lostOpening == opening)
                endAfterFault(&ConnectionEvents::linkLost);
        });
    });
    requestTimer = new QTimer(this);
    requestTimer->setSingleShot(false);
    requestTimer->setTimerType(Qt::PreciseTimer); // a coarse timer may end a request up to 5 % early
    connect(requestTimer, &QTimer::timeout, this, &Link::requestTimer_Timer);
    portOpenTimer = new QTimer(this);
    portOpenTimer->setInterval(1000);
    connect(portOpenTimer, &QTimer::timeout, this, &Link::portOpenTimer_Timer);
}

void Link::endAfterFault(void (ConnectionEvents::*event)())
{
    const quint64 closesBefore = m_closes;
    if (event == &ConnectionEvents::linkErrorClosing)
        m_busErrorLine = LastReplyLine;
    (Views::connection().*event)();
    if (m_closes == closesBefore)
        ClosePort(); // without the close button's pause: no bar shows it
}

void Link::busErrorDuringRun(const QString &named)
{
    if (++m_busErrorsInRow < kBusErrorsEndingARun)
        return;
    m_endReason = Lang[Text::BusErrorsStoppedMessage] + QStringLiteral(" ") + named;
    m_chipBusy = false; // the error word is the chip's last answer to the request
    endAfterFault(&ConnectionEvents::linkErrorClosing);
}

void Link::connectBegins(bool afresh)
{
    BaudSwitched = false;
    if (afresh) {
        ChipIdReply.clear();
        ChipIdLine.clear();
        MobyMode.clear();
    }
}

bool Link::timedOutSearching() const
{
    return TimeoutFlag && m_searchingRequest == RequestNumber;
}

LiveRunScope::LiveRunScope() : m_outer(!LiveRunActive)
{
    // Errors of an earlier run are no part of this one's row, nor its refusals of what it says.
    if (m_outer) {
        Link::instance().m_busErrorsInRow = 0;
        LiveRunStarted();
    }
    LiveRunActive = true;
}

LiveRunScope::~LiveRunScope()
{
    if (m_outer)
        LiveRunActive = false;
}

void Link::portOpenTimer_Timer()
{
    portOpenTimer->stop();
}

QString Link::panelText(int index) const
{
    return index >= stbPort && index <= stbTime ? m_panels[index] : QString();
}

void Link::setPanelText(int index, const QString &text)
{
    if (index < stbPort || index > stbTime)
        return;
    m_panels[index] = text;
    Views::presenter().statusFieldChanged(index, text);
}

void Link::setPanelToolTip(int index, const QString &tip)
{
    if (index >= stbPort && index <= stbTime)
        Views::presenter().statusToolTipChanged(index, tip);
}

void Link::InitMDIForm()
{
    setPanelText(stbPort, Lang[Text::PortWord] + QStringLiteral(": COM") + QString::number(PortChoice::storedCommPort())
                              + QStringLiteral("- ") + Lang[Text::PortClosedWord]);
    setPanelText(stbChip, Lang[Text::ChipWord] + QStringLiteral(": ?"));
    // No adapter is talked to: its echo and line feeds are as unknown as its chip, and a
    // mOByDic's firmware and protocol tips go with it.
    setPanelText(stbEcho, QStringLiteral("Echo: ?"));
    setPanelText(stbLineFeed, QStringLiteral("LF: ?"));
    setPanelToolTip(stbEcho, QString());
    setPanelToolTip(stbLineFeed, QString());
    setPanelText(stbInterface, QStringLiteral("IF: ") + Lang[Text::NotReadyWord]);
    setPanelText(stbECU, QStringLiteral("ECU: ") + Lang[Text::NotConnectedWord]);
}
