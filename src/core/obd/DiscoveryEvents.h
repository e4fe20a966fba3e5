// What the discovery reports and asks: its start and progress, the control units it found and
// the default it took, the user's choice of unit and of protocol, and its end. The discovery
// decides; the answers to its questions come back as values.
#pragma once

#include "obd/ProtocolChoice.h"

#include <QString>
#include <QStringList>
#include <optional>

class DiscoveryEvents
{
public:
    virtual ~DiscoveryEvents() = default;

    // A discovery starts; it has gone `done` of its `total` steps (all of them at its end).
    virtual void discoveryStarted();
    virtual void discoveryProgressed(int done, int total);
    // The control units that answered, sorted as the unit list sorts them ("&H" & address & "-" &
    // name), and the one the discovery took by default (its index).
    virtual void unitsFound(const QStringList &entries, int chosen);
    // The unit to work with, as an index into the unit list as it then stands; nothing keeps the
    // default. The list may have grown by units the user added meanwhile.
    virtual std::optional<int> chooseUnit(const QStringList &entries, int proposed);
    // No protocol answered: the choice from `items` (position p for protocol p - 1, made with
    // protocolChoiceFor) and the list it was made from, or nothing to close the port. A view that
    // keeps a list of its own hands that list back with the choice.
    virtual std::optional<ProtocolChoice> chooseProtocol(const QStringList &items);
    // The discovery is done: the supported tables are known and the link is connected.
    virtual void linkReady();
};
