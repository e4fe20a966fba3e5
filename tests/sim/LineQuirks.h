// What the line between the simulated chip and the program does to the chip's bytes, switched on
// for a test as the chip's quirks are: an adapter that drips its answers, falls silent, sends stray
// bytes before its first answer, floods the line without line ends, sends an answer twice, doubles
// its prompts or sends a prompt before its answer.
#pragma once

#include <QByteArray>

namespace sim {

struct LineQuirks
{
    // The chip's bytes reach the program one at a time, one every dripMs; 0: as they come.
    int dripMs = 0;
    // Sent to the program as the first command reaches the adapter, ahead of the chip's echo and
    // answer, as bridge firmware sends when its serial side wakes ("\xFF\x00\r\r> OK\r\r>").
    QByteArray strayAtFirstCommand;
    // Commands answered before the adapter falls silent for good: it hears nothing and says
    // nothing more, as one whose notifications stopped. -1: never. (A mOByDic's commands are
    // bytes: there every byte heard counts.)
    int silentAfter = -1;
    // Commands answered before the adapter floods the line with floodText, endlessly and as fast as
    // the line takes it, with no line end and no prompt; it says nothing else. -1: never.
    int floodAfter = -1;
    QByteArray floodText = QByteArrayLiteral("41 0C 1A F8 ");
    // Commands answered before the one whose answer the line delivers twice, as a bridge that
    // sends its buffer again: once its prompt has gone, againMs later, the same bytes, or `again`
    // in their place (an answer nobody asked for). -1: never.
    int againAfter = -1;
    int againMs = 0;
    QByteArray again;
    // Commands answered before the first whose prompt comes twice, the copy promptTwiceMs after the
    // first, as a bridge that splits a clone's ">>" over two packets; from then on every prompt.
    // The chip's bytes meanwhile wait behind the copy: the bridge keeps their order. -1: never.
    int promptTwiceAfter = -1;
    int promptTwiceMs = 0;
    QByteArray promptTwice = QByteArrayLiteral(">"); // or "\r>"
    // Commands answered before the one whose prompt comes ahead of its answer: the prompt, then the
    // answer's lines and no prompt after them. -1: never.
    int earlyPromptAfter = -1;
};

} // namespace sim
