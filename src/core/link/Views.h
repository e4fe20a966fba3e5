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

// Every role `view` implements installed, or removed again.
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
void removeRoles(V *)
{
    if constexpr (std::is_base_of_v<Presenter, V>)
        install(static_cast<Presenter *>(nullptr));
    if constexpr (std::is_base_of_v<ConnectionEvents, V>)
        install(static_cast<ConnectionEvents *>(nullptr));
    if constexpr (std::is_base_of_v<DiscoveryEvents, V>)
        install(static_cast<DiscoveryEvents *>(nullptr));
    if constexpr (std::is_base_of_v<DecodedResults, V>)
        install(static_cast<DecodedResults *>(nullptr));
}

} // namespace Views
