// The steps of the discovery after connect that frmMDI::Refresh runs: the control-unit search
// with the protocol search inside it, and what they share.
#pragma once

#include "obd/ProtocolChoice.h"

#include <QtGlobal>
#include <optional>

namespace Discovery {

// State of the protocol search for one discovery run.
struct ProtocolSearch
{
    quint8 next = 1;         // the protocol the semi-automatic run sets next
    bool choiceMade = false; // a semi-automatic run is under way: no dialog
    bool busSilent = false;  // the last pass found the car's bus silent: the user is told what to check
    // The user's last choice; a semi-automatic run goes on with it and through its list.
    std::optional<ProtocolChoice> choice;
};

// True while a discovery run is under way.
bool Running();
// Discovery runs started so far: a connect tells by it whether its set-up got that far.
quint64 Starts();

// Phase 1: the answering control units, the protocol when none answers, the unit dialog and
// the "Found: " lines. False when discovery has ended (a stop or the user's cancel).
bool SearchControlUnits();

// One turn after a search pass that got no data: the dialog (unless a semi-automatic run goes
// on) and the "ATSP" request. False when the search has ended: the user closed the dialog, or
// the port closed under the request.
bool ProtocolSearchTurn(ProtocolSearch &state);

// The steps a discovery's progress counts: its start, each unit search pass that got data and the
// service requests, at most this many; its end counts as all of them, whatever was left out.
constexpr int kDiscoverySteps = 19;
// One step further, never past the last.
void AdvanceProgress();
// Ends discovery with the port closed: the search progress window stopped, the pointer normal.
void StopClosing();

} // namespace Discovery
