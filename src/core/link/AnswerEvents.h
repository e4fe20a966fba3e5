// What the send routine tells of an answer that is missing though the request went out: one
// observer, the silent default until a program installs its own (Views). The decoder's results
// (DecodedResults) carry these events too.
#pragma once

#include <QString>

class AnswerEvents
{
public:
    virtual ~AnswerEvents() = default;

    // The answer to `request` ("03", "0101") came damaged when asked again: it could not be read,
    // which is not the same as an answer without codes or values.
    virtual void answerUnreadable(const QString &request);
    // The chosen unit refused `request`: the response code of its negative answer ("7F 03 22":
    // 0x22; 0x78 when its announced answer never came).
    virtual void answerRefused(const QString &request, int code);
    // Only lines without a header answered `request` on a link whose lines carry headers: they
    // tell no unit, so the chosen unit's answer is missing.
    virtual void answerWithoutHeader(const QString &request);
    // The chosen unit answered `request` twice with a refusal of another service ("7F 09 22" to
    // "03"): no answer to it, so its result is missing.
    virtual void answerOfAnotherService(const QString &request, quint8 service, quint8 code);
    // Nothing answered `request` within its time-out on a port still open (an adapter that lost
    // its prompt): its result is missing, which is not the same as an answer without codes.
    virtual void answerTimedOut(const QString &request);
};
