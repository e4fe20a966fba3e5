/*
 * Polls registered labels from one shared timer instead of giving each its own. Registering takes
 * a slot and raises the count, unregistering does the reverse, and ChangeActiveCount starts or
 * stops the timer as the count crosses between 0 and 1. All of this works on the one State object,
 * without a lock.
 */
#include "frame/MurlTimer.h"

#include "frame/UrlLabel.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace {

struct State {
    // The pointer turns null when its label is destroyed, so a tick never reaches a dead label. A
    // label must unregister before that, since UnregisterLabel does not count down for a null
    // slot.
    QList<QPointer<UrlLabel>> hoverLabels; // slot n is at index n - 1
    int activeCount = 0;
    QTimer *timer = nullptr;               // made on first start, kept for the program's life
};

State &state()
{
    static State s;
    return s;
}

} // namespace

namespace MurlTimer {

int RegisterLabel(UrlLabel *label)
{
    State &s = state();
    // With slots 1 to 3 taken and 2 given back, the next label gets 2; the others keep their
    // numbers.
    for (int i = 0; i < s.hoverLabels.size(); ++i) {
        if (s.hoverLabels[i].isNull()) {
            s.hoverLabels[i] = label;
            ChangeActiveCount(+1);
            return i + 1;
        }
    }
    s.hoverLabels.append(label);
    ChangeActiveCount(+1);
    return int(s.hoverLabels.size());
}

void UnregisterLabel(int slot)
{
    State &s = state();
    // Only a slot that holds a label counts down, so the count always matches the labels held.
    if (slot < 1 || slot > s.hoverLabels.size() || s.hoverLabels[slot - 1].isNull())
        return;
    ChangeActiveCount(-1);
    s.hoverLabels[slot - 1] = nullptr;
}

void ChangeActiveCount(int delta)
{
    State &s = state();
    s.activeCount += delta;
    if (s.activeCount < 1) {
        if (TimerRunning())
            s.timer->stop();
    } else if (!TimerRunning()) {
        if (!s.timer) {
            s.timer = new QTimer;
            s.timer->setInterval(kIntervalMs);
            QObject::connect(s.timer, &QTimer::timeout, &HoverTimerCallback);
        }
        s.timer->start();
    }
}

void HoverTimerCallback()
{
    State &s = state();
    // Going by index stays valid if a TimerProc registers a label and the list grows.
    for (int i = 0; i < s.hoverLabels.size(); ++i)
        if (UrlLabel *label = s.hoverLabels[i].data())
            label->TimerProc();
}

int SlotCount()
{
    return int(state().hoverLabels.size());
}

int ActiveCount()
{
    return state().activeCount;
}

bool TimerRunning()
{
    const State &s = state();
    return s.timer && s.timer->isActive();
}

UrlLabel *LabelAt(int slot)
{
    const State &s = state();
    if (slot < 1 || slot > s.hoverLabels.size())
        return nullptr;
    return s.hoverLabels[slot - 1].data();
}

} // namespace MurlTimer
