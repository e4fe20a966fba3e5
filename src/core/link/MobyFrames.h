// mOByDic data frames: the acknowledge of a framed request, the frame that carries the answers
// of every replying control unit, and the hand-over of the chosen unit's answers to the decoder.
#pragma once

#include <QString>

class Link;

// The frame's data bytes as hexadecimal text, two digits per byte.
inline QString FrameHex;
// Hex digits of one control unit's answer handed to the decoder.
inline int RecordLen = 0;
// CAN multi-frame state within one frame.
inline int FrameCount = 0;
inline QString FrameCarry;

namespace Moby {

// A request whose answer is split into records by control unit (by its first four characters).
bool isListed(const QString &command);
// Hex digits of one unit's answer to a listed request on a protocol class.
int recordLength(const QString &command, const QString &protocolClass);

// The acknowledge and the frame of a framed request; a frame may come over several events.
void frameAnswer(Link &link);

} // namespace Moby
