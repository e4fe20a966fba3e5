#include "obd/DecodeAnswer.h"

#include "link/LinkState.h"
#include "obd/ObdState.h"

void DecodeAnswer()
{
    DecodedAnswer answer;
    int last = 0;
    for (int i = 1; i <= 256; ++i)
        if (RxBuf[i] != 0)
            last = i;
    for (int i = 1; i <= last; ++i)
        answer.rxBuf.append(char(RxBuf[i]));
    answer.rxString = RxString;
    answer.lastCommand = LastCommand;
    answer.protocolClass = ProtocolClass;
    DecodedAnswers.append(answer);
}
