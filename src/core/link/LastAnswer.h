// The last answer: while a request waits, the answer the receive side builds for it line by line;
// once it returned, the caller's answer, whatever the link sent of its own after it. The link
// alone writes it (a test may set it as an answer would have come); the decoder, the live runs and
// kelvaro-cli read it, by its members' names below.
#pragma once

#include "link/Answer.h"

inline Answer LastAnswer;

inline QString &LastCommand = LastAnswer.command;
inline std::array<quint8, 257> &RxBuf = LastAnswer.bytes;
inline QString &RxString = LastAnswer.text;
inline QString &AnswerData = LastAnswer.data;
inline bool &TimeoutFlag = LastAnswer.timedOut;
inline bool &AnswerPromptMissing = LastAnswer.promptMissing;
inline bool &RequestNoData = LastAnswer.noData;
inline bool &RequestBusInitFailed = LastAnswer.busInitFailed;
inline bool &AnswerDamaged = LastAnswer.damaged;
inline int &AnswerDataLines = LastAnswer.dataLines;
inline int &AnswerLines = LastAnswer.lineCount;
inline bool &AnswerTransient = LastAnswer.transient;
inline QString &AnswerChipWord = LastAnswer.chipWord;
inline bool &AnswerUnitsDisagree = LastAnswer.unitsDisagree;
inline int &AnswerCheckByteDrops = LastAnswer.checkByteDrops;
inline int &AnswerRefusal = LastAnswer.refusal;
inline std::optional<StrayRefusal> &AnswerStrayRefusal = LastAnswer.strayRefusal;
inline int &AnswerHeaderlessLines = LastAnswer.headerlessLines;
inline int &AnswerBytes = LastAnswer.byteCount;
