// The program's receive side on a pty, for the link targets. An input plays one connection: it
// starts requests the way the send routine leaves the state before it waits, and hands the
// interface's bytes over as receive events of the frame's serial control. The close at the end
// is the program's own and resets the windows and the link for the next input.
#pragma once

#include "support/InputChoices.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace fuzz {

class Input;

class LinkBench
{
public:
    static LinkBench &instance();

    // Opens COM1 when a close left it closed; forgets the traffic of the last input.
    void beginInput();
    // The state a request leaves before it waits (reply buffer, flags, last command); framed
    // requests of a mOByDic wait for the acknowledge first. search: the request is the unit search.
    void request(const QString &command, bool framed, bool search);
    // One receive event carrying these bytes; false once the port is closed.
    bool receive(const QByteArray &bytes);
    // The end of the input: the last request ends, and the port is closed as the close button
    // does it, without its progress bar.
    void endInput();
    // For targets that let the program send its own requests: each request line the program
    // writes is answered, from the event loop, with what answer returns; an empty function ends
    // it. The program's waits then last long enough for an answer to come through the loop.
    void answerRequests(std::function<QByteArray(const QByteArray &request)> answer);

private:
    LinkBench();
    void endRequest();

    bool m_search = false;
    bool m_waitingForAck = false;
};

// The rest of an input after its own header: the choice of the first request (the unit search
// instead when search), then records: 0x00 and a choice start request commands[choice], any other
// byte n is followed by n bytes received in one event. Ends the input.
void playConnection(Input &input, const Command *commands, int count, bool search);

} // namespace fuzz
