// One step of the ELM327 serial speed climb, and the way back to the boot speed for a chip that
// reset itself above it.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "platform/SerialPortControl.h"

#include <QScopedValueRollback>

void Link::ELM327Baudrate()
{
    SerialPortControl *port = Comm1;
    BaudSwitchPending = true;
    watchLineEvents();
    m_switchStage = SwitchStage::Ok;
    BaudSettings[9] = port->settings().toUpper();
    AddTraffic(QStringLiteral("ELM327: ") + Lang[Text::TryingHigherSpeedLine] + QStringLiteral("..."));
    const QString current = port->settings().toUpper();
    for (int k = 1; k <= 8; ++k) {
        if (current != BaudSettings[k])
            continue;
        SendCommand(true, QStringLiteral("AT BRD ") + BrdDivisor[k < 8 ? k + 1 : 8]);
        // The request ended (prompt or time-out) without the chip's confirmation at the new speed
        // and without a framing error that told the fall-back: the chip is at the old speed, so
        // the port goes back to the last confirmed one and the climb ends, as for a refused step.
        if (BaudSwitchPending && port->isOpen())
            speedSwitchFallBack();
        break;
    }
    watchLineEvents();
}

void Link::speedConfirmed()
{
    BaudSettings[9] = Comm1->settings().toUpper();
    Views::presenter().speedChanged(speedOf(BaudSettings[9]));
}

bool Link::setUpAtBootSpeed()
{
    const QString raised = Comm1->settings();
    const QString boot = ELM327Baud + QStringLiteral(",N,8,1");
    {
        const QScopedValueRollback<bool> busy(m_settingUpAgain, true);
        Comm1->setSettings(boot);
        m_lines.clear();
        // A chip at its boot speed answers at once; its echo is on again, so this is the set-up's
        // first step as well.
        SendCommand(true, QStringLiteral("ATE0"), kSpeedProbeMs);
        if (!Comm1->isOpen())
            return false;
        if (TimeoutFlag) {
            Comm1->setSettings(raised); // not there either: the chip is merely slow
            m_lines.clear();
            return false;
        }
    }
    // The climb is not made again in the middle of a run: the chip may reset again, and the boot
    // speed carries an answer in a few milliseconds.
    speedConfirmed();
    SerialSettings = BaudSettings[9];
    ChipResetWord = QStringLiteral("ELM327: ") + Lang[Text::BackToWords] + QStringLiteral(" ")
                    + speedOf(BaudSettings[9]);
    // Its reset word was noise at the raised speed: it may have been ERR94, and forgetting the
    // events is harmless after any other.
    ChipNeedsFE = true;
    ChipResetSeen = false;
    setUpAgain(true);
    return Comm1->isOpen();
}
