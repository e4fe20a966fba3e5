// Answers for the modal dialogs of the discovery in tests that do not drive them: a connect
// then runs to its end instead of waiting for a user.
#pragma once

namespace DiscoveryDialogs {

// While on, a dialog left open for a moment is answered: the control-unit dialog with OK, hint 14
// with OK, the protocol dialog with its close box (the port closes, as on no answer at all).
// TestEnvironment switches it on; tests that drive these dialogs themselves may switch it off.
void setDefaultAnswers(bool on);

} // namespace DiscoveryDialogs
