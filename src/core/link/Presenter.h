// What the link and the decoder show a user: the status fields, the traffic list, the caption,
// the pointer, hints and messages. The defaults show nothing; a message gets its default button.
#pragma once

#include "platform/MessageBoxTypes.h"

#include <QString>

class Presenter
{
public:
    virtual ~Presenter() = default;

    // Status field `field` (Link::Panel) has a new text or tool tip (an empty one: the field's own).
    virtual void statusFieldChanged(int field, const QString &text);
    virtual void statusToolTipChanged(int field, const QString &tip);
    // One line of the traffic list (AddTraffic); the list emptied at the start of a connect.
    virtual void trafficLineAdded(const QString &text);
    virtual void trafficCleared();
    // The interface now runs at this serial speed (the frame's caption names it).
    virtual void speedChanged(const QString &baud);
    // The link works (busy pointer) or waits for the user.
    virtual void busyChanged(bool busy);
    // Numbered hint due; its answer, where it has one, is in the settings as the hint stores it.
    virtual void hintDue(int number);
    // A message for the user and the answer given; by default its default button.
    virtual MessageBox::Answer messageDue(const MessageBox::Request &request);
};
