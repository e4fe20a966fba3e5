/*
 * Gives every event an empty default body, so an observer overrides just those it reports.
 */
#include "link/AnswerEvents.h"

void AnswerEvents::answerUnreadable(const QString &) {}
void AnswerEvents::answerRefused(const QString &, int) {}
void AnswerEvents::answerWithoutHeader(const QString &) {}
void AnswerEvents::answerOfAnotherService(const QString &, quint8, quint8) {}
void AnswerEvents::answerTimedOut(const QString &) {}
