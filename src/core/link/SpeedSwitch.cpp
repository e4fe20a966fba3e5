// One step of the ELM327 serial speed climb.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "platform/SerialPortControl.h"

void Link::ELM327Baudrate()
{
    SerialPortControl *port = Comm1;
    BaudSwitchPending = true;
    m_switchStage = SwitchStage::Ok;
    BaudSettings[9] = port->settings().toUpper();
    AddTraffic(QStringLiteral("ELM327: ") + Lang[825] + QStringLiteral("..."));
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
        return;
    }
}
