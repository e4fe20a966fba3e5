#include "platform/MurlTimer.h"

#include "platform/UrlLabel.h"

#include <QList>
#include <QPointer>

namespace {

struct State {
    QList<QPointer<UrlLabel>> hoverLabels; // slot n is at index n - 1
    int activeCount = 0;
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
    state().activeCount += delta;
}

int SlotCount()
{
    return int(state().hoverLabels.size());
}

int ActiveCount()
{
    return state().activeCount;
}

UrlLabel *LabelAt(int slot)
{
    const State &s = state();
    if (slot < 1 || slot > s.hoverLabels.size())
        return nullptr;
    return s.hoverLabels[slot - 1].data();
}

} // namespace MurlTimer
