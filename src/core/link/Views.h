// Where the link and the decoder report: one observer per role, each the silent default until a
// program installs its own. The window program installs the windows at its start; a program or
// test that installed its own keeps it until it removes it.
#pragma once

#include "link/ConnectionEvents.h"
#include "link/Presenter.h"
#include "obd/DecodedResults.h"
#include "obd/DiscoveryEvents.h"

#include <type_traits>

namespace Views {

Presenter &presenter();
ConnectionEvents &connection();
DiscoveryEvents &discovery();
DecodedResults &results();

// nullptr: back to the default of that role.
void install(Presenter *view);
void install(ConnectionEvents *view);
void install(DiscoveryEvents *view);
void install(DecodedResults *view);

// Back to the default of that role if `view` is still the one installed; a view installed after
// it stays.
void remove(Presenter *view);
void remove(ConnectionEvents *view);
void remove(DiscoveryEvents *view);
void remove(DecodedResults *view);

// Every role `view` implements installed, or removed again where it is still installed.
template <class V>
void installRoles(V *view)
{
    if constexpr (std::is_base_of_v<Presenter, V>)
        install(static_cast<Presenter *>(view));
    if constexpr (std::is_base_of_v<ConnectionEvents, V>)
        install(static_cast<ConnectionEvents *>(view));
    if constexpr (std::is_base_of_v<DiscoveryEvents, V>)
        install(static_cast<DiscoveryEvents *>(view));
    if constexpr (std::is_base_of_v<DecodedResults, V>)
        install(static_cast<DecodedResults *>(view));
}

template <class V>
void removeRoles(V *view)
{
    if constexpr (std::is_base_of_v<Presenter, V>)
        remove(static_cast<Presenter *>(view));
    if constexpr (std::is_base_of_v<ConnectionEvents, V>)
        remove(static_cast<ConnectionEvents *>(view));
    if constexpr (std::is_base_of_v<DiscoveryEvents, V>)
        remove(static_cast<DiscoveryEvents *>(view));
    if constexpr (std::is_base_of_v<DecodedResults, V>)
        remove(static_cast<DecodedResults *>(view));
}

} // namespace Views
