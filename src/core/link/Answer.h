// What came back for one request, as a value. The receive side fills RxBuf, RxString,
// LastCommand and the answer flags while the request waits; the send routine takes them into an
// Answer when it ends and sets them from the Answer it returns, so that they are the view of the
// last answer a caller got, also after requests the link made of its own.
#pragma once

#include "link/AnswerCheck.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

struct Answer
{
    // One data line of a control unit: its header as the chip sent it (empty without headers)
    // and its data bytes as hexadecimal text.
    struct UnitLine
    {
        QString unit;
        QString data;
        bool operator==(const UnitLine &) const = default;
    };
    // Where a request timed out: the port's opening and settings. A late answer to it is waited
    // for before the next request only on the same opening at the same speed.
    struct Place
    {
        quint64 opening = 0;
        QString settings;
        bool operator==(const Place &) const = default;
    };

    QString command;                // the request as written (LastCommand)
    QStringList lines;              // an ELM or STN chip's lines as it sent them, the prompt left out
    QList<UnitLine> unitLines;      // its data lines read, the chosen unit's and the others'
    QString text;                   // the chosen unit's answer as hexadecimal text (RxString)
    QString data;                   // its bytes without header, check byte or framing (AnswerData)
    std::array<quint8, 257> bytes{}; // its decoded bytes (RxBuf)
    int byteCount = -1;             // how many of them are the answer; -1: no data line (AnswerBytes)
    int lineCount = 0;              // lines shown (AnswerLines)
    int dataLines = 0;              // data lines taken (AnswerDataLines)
    bool timedOut = false;          // no prompt within the time-out (TimeoutFlag)
    bool searchTimedOut = false;    // ... while the chip still searched for the car's protocol
    bool damaged = false;           // a line was spoiled or cut (AnswerDamaged)
    bool transient = false;         // STOPPED, CAN ERROR or BUS BUSY (AnswerTransient)
    bool unitsDisagree = false;     // without headers, the units answered differently
    int checkByteDrops = 0;         // lines dropped for a wrong check byte
    int refusal = -1;               // the chosen unit's negative answer's code (AnswerRefusal)
    QString chipWord;               // the chip's word in place of the answer (AnswerChipWord)
    std::optional<StrayRefusal> strayRefusal; // its refusal of another service (AnswerStrayRefusal)
    int headerlessLines = 0;        // lines without a header among headered ones (AnswerHeaderlessLines)
    bool noData = false;            // plain NO DATA (RequestNoData)
    bool busInitFailed = false;     // the bus did not answer the chip's init or search
    std::optional<Place> lateAt;    // timed out with the port open: where a late answer may come
};
