/*
 * Keeps the wait the chip was last given and a raised one still to be sent. A live request's end
 * only marks the raise as due; sendDue sends it before the next live request, and g_steps follows
 * once the command came back on an open port.
 */
#include "link/AnswerWait.h"

#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "platform/SerialPortControl.h"

#include <QHash>

namespace AnswerWait {

namespace {

int g_steps = kDefaultSteps;
int g_due = 0; // a raised wait still to send, 0: none
struct History
{
    bool answered = false; // the request got data once
    int silentInRow = 0;
};
QHash<QString, History> g_history;

bool send(int steps)
{
    AddTraffic(QStringLiteral("Longer answer wait for the control units: ATST") + ByteToHex(quint8(steps)));
    SendCommand(true, QStringLiteral("ATST") + ByteToHex(quint8(steps)));
    if (TimeoutFlag || !Link::instance().Comm1->isOpen())
        return false;
    g_steps = steps;
    return true;
}

} // namespace

void reset()
{
    g_steps = kDefaultSteps;
    g_due = 0;
    g_history.clear();
}

int steps()
{
    return g_steps;
}

bool raiseToLongest()
{
    if (g_steps >= kLongestSteps)
        return false;
    return send(kLongestSteps);
}

void liveRequestEnded(const QString &request, bool answered, bool noData)
{
    // A request seen for the first time gets a fresh entry here: not answered, no silence counted.
    History &h = g_history[request];
    if (answered) {
        h.answered = true;
        h.silentInRow = 0;
        return;
    }
    if (!noData || !h.answered)
        return; // a unit that never answered this is no slow unit
    // The third silence in a row doubles the wait: 50 steps become 100, then 200, then 255 instead
    // of 400.
    if (++h.silentInRow < kSilentAnswersBeforeRaise || g_steps >= kLongestSteps)
        return;
    h.silentInRow = 0;
    g_due = qMin(kLongestSteps, g_steps * 2);
}

bool sendDue()
{
    if (!g_due)
        return false;
    const int steps = g_due;
    // Cleared before the send, so a failed one is not repeated at the next call.
    g_due = 0;
    send(steps);
    return true;
}

void chipReset()
{
    if (g_steps > kDefaultSteps)
        g_due = qMax(g_due, g_steps);
    g_steps = kDefaultSteps;
}

} // namespace AnswerWait
