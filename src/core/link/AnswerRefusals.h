// The refusals in a request's answer, read by the link from each answer line as it comes: the
// request's own refusal, another service's, and the "response pending" that puts the answer off.
#pragma once

namespace AnswerRefusals {

// The negative answer in RxBuf refuses the request under way, not another service.
bool refusesTheRequest();

// A request begins: no "response pending" of an earlier one waits for its answer.
void requestBegins();
// One answer line is in RxBuf: a negative answer in it becomes AnswerRefusal, AnswerStrayRefusal
// or AnswerPending; any other line is the answer a "response pending" announced.
void lineCame();
// The chosen unit's last word to the request under way was "response pending": no answer has
// followed it yet.
bool pendingUnanswered();
// The request's answer is over: "response pending" and nothing after it is a refusal that gave no
// reason but the wait.
void requestEnded();

} // namespace AnswerRefusals

// One answer line is in RxBuf and RxString: the link reads its refusal, then the decoder the rest.
void DecodeAnswerLine();
