/*
 * Defaults for a listener that overrides nothing: reports are dropped, and both questions return
 * nullopt, so no unit or protocol is chosen.
 */
#include "obd/DiscoveryEvents.h"

void DiscoveryEvents::discoveryStarted() {}
void DiscoveryEvents::discoveryProgressed(int, int) {}
void DiscoveryEvents::unitsFound(const QStringList &, int) {}

std::optional<int> DiscoveryEvents::chooseUnit(const QStringList &, int)
{
    return std::nullopt;
}

std::optional<ProtocolChoice> DiscoveryEvents::chooseProtocol(const QStringList &)
{
    return std::nullopt;
}

void DiscoveryEvents::linkReady() {}
