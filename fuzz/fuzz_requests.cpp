// Whole requests through the send routine, the fuzz input playing the adapter on an in-memory
// line: the echo before the first command, the lines and the prompt, the data lines with their
// headers, the joining of numbered messages, "response pending" and "busy" refusals, the dropping
// of over-long lines, late answers after a time-out and, in a live run, the silence that loses the
// adapter. Each request ends as the link's bounds say; the input aborts where it does not:
// - a request that waited past every bound of the link, or left a request waiting;
// - an answer taken as whole without a prompt it could have ended at (a unit's "response
//   pending" that was never followed is its refusal, not a time-out);
// - a live run that heard nothing at all for kSilentRequestsEndingARun requests in a row and
//   still goes on.
//
// Input: a flag byte (RequestFlag), the protocol class, the first request, then the records of
// InputChoices.h; each write of the program gets the next answer.
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "obd/ObdState.h"
#include "platform/SerialPortControl.h"
#include "support/CoreLink.h"
#include "support/CoreTestEnvironment.h"
#include "support/FuzzInput.h"
#include "support/InputChoices.h"
#include "support/ScriptedAdapter.h"

#include <QElapsedTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace fuzz;

// A late chunk comes well after the request before it has timed out, however loaded the machine.
constexpr int kLateRequestTimeouts = 4;
// Far beyond the longest wait a request can make with the shortened time-outs (a search, a
// response pending, a unit set up again after its reset), and far below the engine's time-out.
constexpr qint64 kMostMsPerRequest = 10000;

struct Request
{
    QString text;
    RequestWay way;
};

Request requestOf(int choice)
{
    constexpr int count = countOf(kRequests);
    return {QString::fromLatin1(kRequests[choice % count]), RequestWay(choice / count % kRequestWays)};
}

struct Script
{
    QList<Request> requests;
    QList<ScriptedAdapter::Answer> answers;
};

Script scriptOf(Input &input)
{
    Script script;
    script.requests << requestOf(input.byte());
    script.answers << ScriptedAdapter::Answer();
    while (!input.atEnd()) {
        const uint8_t record = input.byte();
        if (record == kNextRequest) {
            script.requests << requestOf(input.byte());
            script.answers << ScriptedAdapter::Answer();
        } else if (record == kOwnWrite) {
            script.answers << ScriptedAdapter::Answer();
        } else {
            script.answers.last() << ScriptedAdapter::Chunk{input.take(record & kChunkLength), (record & kLateChunk) != 0};
        }
    }
    return script;
}

[[noreturn]] void fault(const Request &request, const char *what)
{
    std::fprintf(stderr, "request \"%s\": %s\n", qPrintable(request.text), what);
    std::abort();
}

// What a live run's requests heard: the bytes the program had taken before and after each.
struct Heard
{
    bool openBefore;
    qint64 takenBefore;
    qint64 takenAfter;
};

void checkSilence(const QList<Heard> &heard, const Request &request)
{
    if (heard.size() < kSilentRequestsEndingARun)
        return;
    const Heard &first = heard[heard.size() - kSilentRequestsEndingARun];
    if (!first.openBefore || heard.last().takenAfter != first.takenBefore)
        return;
    if (Link::instance().Comm1->isOpen() || !Link::instance().endedSilent())
        fault(request, "a live run heard nothing for three requests in a row and goes on");
}

void run(const Script &script, ScriptedAdapter &adapter, bool liveRun)
{
    SerialPortControl &port = *Link::instance().Comm1;
    std::optional<LiveRunScope> live;
    if (liveRun) {
        live.emplace();
        LiveRunStarted();
    }
    QList<Heard> heard;
    for (const Request &request : script.requests) {
        const bool openBefore = port.isOpen();
        const qint64 takenBefore = adapter.bytesTaken();
        QElapsedTimer waited;
        waited.start();
        sendRequest(request.text, request.way);
        if (waited.elapsed() > kMostMsPerRequest)
            fault(request, "the request waited past every bound of the link");
        if (RequestWaiting())
            fault(request, "a request is still waiting after the send routine returned");
        if (!TimeoutFlag && AnswerRefusal != NegativeAnswers::kResponsePending && adapter.promptsSince(takenBefore) == 0)
            fault(request, "answered as whole without a prompt");
        if (liveRun) {
            heard << Heard{openBefore, takenBefore, adapter.bytesTaken()};
            checkSilence(heard, request);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScriptedAdapter *adapter = [] {
        startCoreLink();
        return new ScriptedAdapter(kLateRequestTimeouts * requestTimeoutMs());
    }();
    Input input(data, size);
    const uint8_t flags = input.byte();
    const QString protocolClass = QString::fromLatin1(kRequestClasses[input.choice(countOf(kRequestClasses))]);
    const Script script = scriptOf(input);
    try {
        openPort(adapter->path());
        adapter->play({}, script.answers);
        setUpRequests(flags, protocolClass);
        run(script, *adapter, flags & RequestLiveRun);
        closePort();
    } catch (const ProgramEnded &) {
    }
    adapter->stop();
    return 0;
}
