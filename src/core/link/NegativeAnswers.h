// Negative answers ("7F", the refused service, a response code): why the unit refused, in words.
#pragma once

#include <QString>

namespace NegativeAnswers {

// "Request correctly received, response pending": the answer is still to come.
inline constexpr quint8 kResponsePending = 0x78;
// "Busy, repeat the request": the one refusal asked again.
inline constexpr quint8 kBusyRepeat = 0x21;

// A refusal that only puts the answer off, "busy" when asked again or "response pending" with no
// answer after it, unlike one that says no: the unit has the result and did not give it. False
// for -1, no refusal.
bool putsOff(int code);

// The reason as the language table words it ("conditions not correct"); one it does not name
// reads "reason code 5A".
QString reason(quint8 code);
// The same in English, for kelvaro-cli's messages.
QString englishReason(quint8 code);
// What the traffic list and a result's place show: "Refused by the control unit (7F 03 22):
// conditions not correct".
QString refusalText(const QString &request, quint8 code);
// The same for a field too narrow for the reason: "Refused (7F 09 22)".
QString briefRefusalText(const QString &request, quint8 code);
// The same for a cell too narrow even for the answer's words: "Refused".
QString refusedWord();
// "7F 03 22", the words of the answer as the unit sent them.
QString answerWords(const QString &request, quint8 code);

} // namespace NegativeAnswers
