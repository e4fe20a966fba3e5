// The answer decoder: turns the answer in RxBuf into program state and window contents. Every
// answer is also kept in DecodedAnswers so that the link can be checked end to end.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

struct DecodedAnswer
{
    QByteArray rxBuf; // entries 1 on, up to the last non-zero entry
    QString rxString;
    QString lastCommand;
    QString protocolClass;
};
// The answers handed over since the list was last emptied, oldest first; only the latest
// kDecodedAnswersKept stay, so a long polling session does not grow it.
inline QList<DecodedAnswer> DecodedAnswers;
constexpr int kDecodedAnswersKept = 1000;

// Bit i of byte A of the last oxygen-sensor layout answer (PID 13 or 1D).
inline std::array<bool, 8> O2SensorBits{};
// The next item part (byte or counter) of the current read of info type 04, 06 or 08.
inline qint16 InfoItemCounter = 0;


void DecodeAnswer();

// A request begins: the numbered messages and the unfit text an earlier answer left go.
void DecodingBegins();
// Its answer is over: numbered messages are joined by their number and handed on. False when
// what came is no answer: a message missing or twice, text with a character that no VIN or
// calibration ID holds, or only a refusal of another service.
bool DecodingEnded();

// Shows the message boxes of answers decoded while a request waited; SendCommand calls it when
// the request has returned.
void ShowDecodedMessages();
