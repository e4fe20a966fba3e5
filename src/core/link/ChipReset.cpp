// What the link does when the answers stop fitting their requests: a late answer after a
// time-out is dropped, and a chip that reset itself by itself is set up again.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerWait.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"

#include <QScopedValueRollback>
#include <QTimer>

void Link::answerBegins()
{
    LastAnswer.lines.clear();
    LastAnswer.unitLines.clear();
}

bool Link::dropLateAnswer(int ms, int quietMs)
{
    if (!m_chipBusy)
        return true; // a prompt ended the request already
    const QScopedValueRollback<bool> dropping(m_droppingLate, true);
    m_latePrompt = false;
    m_lines.clear();
    // The quiet counts from the last byte dropped (ELM_Comms starts it afresh).
    QTimer quiet;
    bool quietCame = false;
    if (quietMs >= 0) {
        quiet.setSingleShot(true);
        connect(&quiet, &QTimer::timeout, &quiet, [&quietCame] { quietCame = true; });
        quiet.start(quietMs);
    }
    const QScopedValueRollback<QTimer *> watched(m_lateQuiet, quietMs >= 0 ? &quiet : nullptr);
    EventPump::waitUntil([&] { return m_latePrompt || quietCame || !Comm1->isOpen(); }, ms);
    if (quietCame && !m_latePrompt)
        m_chipBusy = false; // nothing more came: the chip has nothing to answer
    return m_latePrompt || quietCame;
}

void Link::setUpAgain(bool atBootSpeed)
{
    const QScopedValueRollback<bool> busy(m_settingUpAgain, true);
    AnswerWait::chipReset(); // a longer wait goes again once the chip is set up
    if (atBootSpeed || !ShowAllComData()) // else the chip's line is in the list already
        AddTraffic(ChipResetWord);
    auto send = [this](const QString &command) { return !SendCommand(true, command).timedOut && Comm1->isOpen(); };
    if (ChipNeedsFE) {
        if (!send(QStringLiteral("ATFE")))
            return;
        ChipNeedsFE = false;
    }
    AddTraffic(Lang[Text::EchoOffLine]);
    if (!atBootSpeed && !send(QStringLiteral("ATE0")))
        return;
    AddTraffic(Lang[Text::LinefeedOffLine]);
    if (!send(QStringLiteral("ATL0")))
        return;
    AddTraffic(QStringLiteral("Set ELM-Chip Header ON !"));
    if (!send(QStringLiteral("ATH1")))
        return;
    AddTraffic(QStringLiteral("ELM-Chip Header ON !"));
    if (!LastProtocolCommand.isEmpty() && !send(LastProtocolCommand))
        return;
    AnswerWait::sendDue();
}

void Link::awaitResetEnd(int ms)
{
    if (Comm1->isOpen())
        return;
    Comm1->setSettings(SerialSettings);
    if (Comm1->open() != CommError::None)
        return;
    ReadyFlag = false;
    EventPump::waitUntil([] { return ReadyFlag; }, ms);
    Comm1->close();
}
