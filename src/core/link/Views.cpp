#include "link/Views.h"

namespace {

// One role's observer: the installed one, else the silent default.
template <class Role>
struct Slot
{
    Role fallback;
    Role *installed = nullptr;
    Role &get() { return installed ? *installed : fallback; }
    void remove(Role *view)
    {
        if (installed == view)
            installed = nullptr;
    }
};

Slot<Presenter> g_presenter;
Slot<ConnectionEvents> g_connection;
Slot<DiscoveryEvents> g_discovery;
Slot<DecodedResults> g_results;

} // namespace

namespace Views {

Presenter &presenter() { return g_presenter.get(); }
ConnectionEvents &connection() { return g_connection.get(); }
DiscoveryEvents &discovery() { return g_discovery.get(); }
DecodedResults &results() { return g_results.get(); }

void install(Presenter *view) { g_presenter.installed = view; }
void install(ConnectionEvents *view) { g_connection.installed = view; }
void install(DiscoveryEvents *view) { g_discovery.installed = view; }
void install(DecodedResults *view) { g_results.installed = view; }

void remove(Presenter *view) { g_presenter.remove(view); }
void remove(ConnectionEvents *view) { g_connection.remove(view); }
void remove(DiscoveryEvents *view) { g_discovery.remove(view); }
void remove(DecodedResults *view) { g_results.remove(view); }

} // namespace Views
