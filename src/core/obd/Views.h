// Where the decoder and the discovery report, beside the link's roles (link/Views.h): one observer
// per role, each the silent default until a program installs its own. The decoder's results carry
// the send routine's answer events: installing them installs those too.
#pragma once

#include "link/Views.h"
#include "obd/DecodedResults.h"
#include "obd/DiscoveryEvents.h"

#include <type_traits>

namespace Views {

DiscoveryEvents &discovery();
DecodedResults &results();

// nullptr: back to the default of that role.
void install(DiscoveryEvents *view);
void install(DecodedResults *view);

// Back to the default of that role if `view` is still the one installed; a view installed after
// it stays.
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
