/*
 * Holds one slot for each of two observer roles and routes lookup, install and remove to it.
 */
#include "obd/Views.h"

#include "link/ViewSlot.h"

namespace {

ViewSlot<DiscoveryEvents> g_discovery;
ViewSlot<DecodedResults> g_results;

} // namespace

namespace Views {

DiscoveryEvents &discovery() { return g_discovery.get(); }
DecodedResults &results() { return g_results.get(); }

void install(DiscoveryEvents *view) { g_discovery.installed = view; }

void install(DecodedResults *view)
{
    g_results.installed = view;
    // The cast selects the overload for the base role; without it this function would call itself
    // endlessly.
    install(static_cast<AnswerEvents *>(view));
}

void remove(DiscoveryEvents *view) { g_discovery.remove(view); }

void remove(DecodedResults *view)
{
    g_results.remove(view);
    remove(static_cast<AnswerEvents *>(view));
}

} // namespace Views
