// Clearing the trouble codes and the freeze frame: the request "04" and its outcome.
#pragma once

enum class ClearOutcome { Cleared, Refused, NoAnswer };

// Sends "04" and waits: Cleared when the car confirmed it (44), Refused for a negative answer or
// another answer, NoAnswer for a time-out. A refusal for a running engine (7F 04 22) also shows
// its message through the view; a negative answer's reason code is left in DTCClearRefusal.
ClearOutcome ClearTroubleCodes();
