// The one way a request reaches the interface: write it and wait for the answer or the time-out.
#pragma once

#include "link/Answer.h"
#include "platform/TextNames.h"

#include <QString>
#include <functional>

// The answer that came, which is then also the view of the last answer (RxBuf, RxString,
// LastCommand, the answer flags): the caller's, whatever the link sent of its own meanwhile (the
// set-up of a chip that reset itself, a probe for one gone back to its boot speed).
Answer SendCommand(bool framed, const QString &request);
// The same with a time-out of its own (before scaling) in place of kRequestTimeoutMs: a probe
// that should not wait the full time for a chip that is not there.
Answer SendCommand(bool framed, const QString &request, int timeoutMs);
// A live run's framed request: what the last one left (its text, its last line) is no answer to it.
// A unit that answers "busy, repeat the request" is asked once more, as the discovery asks.
Answer SendLiveRequest(const QString &request);

// A discovery request: answered only by "STOPPED", "CAN ERROR", "BUS BUSY" or by the prompt
// alone, or with any line damaged, it is sent once more before it counts as unanswered.
// beforeAgain forgets what the first answer's whole lines left, so that the second decides alone.
// An answer still damaged after the second try could not be read: the traffic list says so, the
// decoded results hear of it, and the result is false.
bool SendAskingAgain(const QString &request, const std::function<void()> &beforeAgain = {});

// Traffic-list and grid text of an answer that could not be read.
inline constexpr int kUnreadableText = Text::UnreadableAnswer;

// True while a request waits for its answer inside SendCommand.
bool RequestWaiting();

// A live run starts: the refusals it meets are said afresh, once each, whatever an earlier run said.
void LiveRunStarted();

// "Show all COM data" is ticked in the utilities window: every line and trace goes to the
// traffic list.
bool ShowAllComData();
