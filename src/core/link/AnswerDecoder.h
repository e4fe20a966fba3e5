// What the link needs of the answer decoder on the floor above it, as calls that floor installs
// when the program starts (obd/LinkDecoder.cpp), so that the link names none of its headers. The
// default decodes nothing: a link on its own passes its answers on to no one.
#pragma once

#include <QtGlobal>

class AnswerDecoder
{
public:
    virtual ~AnswerDecoder() = default;

    // A request begins: what an earlier answer left goes.
    virtual void requestBegins() {}
    // One answer is in RxBuf and RxString: it becomes program state and window contents.
    virtual void decode() {}
    // The request's answer is over. False when what came is no answer (a numbered message
    // missing or twice, text no answer holds, only a refusal of another service).
    virtual bool requestEnded() { return true; }
    // The request returned: what the decoder held back while it waited is shown.
    virtual void requestReturned() {}
    // The data bytes a car's answer to a value PID carries; 0 for an unknown PID.
    virtual int answerBytes(quint8 pid) const
    {
        Q_UNUSED(pid);
        return 0;
    }
    // A value PID of the table that is asked of a car (not the adapter's own voltage).
    virtual bool askedOfTheCar(quint8 pid) const
    {
        Q_UNUSED(pid);
        return false;
    }
    // The port closes: what the car said it supports, and the readings made of it, are forgotten.
    virtual void portClosing() {}
};

namespace Decoder {

AnswerDecoder &installed();
// nullptr: back to the default.
void install(AnswerDecoder *decoder);

} // namespace Decoder
