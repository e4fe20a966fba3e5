// An adapter that falls silent during a live run (its notifications stopped, its serial side or
// its network hung) would keep the run waiting out one time-out after another without a word: the
// link takes it as lost, as a pulled adapter. One or two answers lost in a row (a clone that drops
// a request now and then, a PID the adapter never answers among others) cost only their own
// time-outs.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/Views.h"
#include "platform/SerialPortControl.h"

#include <QTimer>

void Link::startRequestTimer(int ms)
{
    if (LiveRunActive && !ClosingReset) {
        // What came since the last write (a late answer dropped before this one) is the adapter
        // talking: its silence, if any, starts again.
        if (m_heard)
            m_silentRequests = 0;
        m_heard = false;
    }
    requestTimer->start(ms);
}

bool Link::countSilence(bool timedOut)
{
    // The probe at the boot speed, and a set-up after a reset, are the link's own: a chip still
    // at the raised speed cannot hear the probe, and its silence to it says nothing.
    if (m_settingUpAgain)
        return false;
    if (!timedOut || m_heard || !Comm1->isOpen()) {
        m_silentRequests = 0;
        return false;
    }
    if (++m_silentRequests < kSilentRequestsEndingARun)
        return false;
    adapterSilent();
    return true;
}

void Link::adapterSilent()
{
    m_silentRequests = 0;
    m_endReason = Comm1->kind().texts.silent(Lang, Comm1->named());
    m_endedSilent = true;
    AddTraffic(m_endReason);
    if (Comm1->has().address)
        m_endReason += QStringLiteral("\n") + reachAdvice(*Comm1);
    m_chipBusy = false; // an adapter that hears nothing has no request to stop
    endAfterFault(&ConnectionEvents::linkLost);
}
