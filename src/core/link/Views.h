// Where the link reports: one observer per role, each the silent default until a program installs
// its own. The window program installs the windows at its start; a program or test that installed
// its own keeps it until it removes it. The roles of the floors above, and the installation of
// every role a view implements, are in obd/Views.h.
#pragma once

#include "link/AnswerEvents.h"
#include "link/ConnectionEvents.h"
#include "link/Presenter.h"

namespace Views {

Presenter &presenter();
ConnectionEvents &connection();
AnswerEvents &answers();

// nullptr: back to the default of that role.
void install(Presenter *view);
void install(ConnectionEvents *view);
void install(AnswerEvents *view);

// Back to the default of that role if `view` is still the one installed; a view installed after
// it stays.
void remove(Presenter *view);
void remove(ConnectionEvents *view);
void remove(AnswerEvents *view);

} // namespace Views
