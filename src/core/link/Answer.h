// What came back for one request, as a value. The receive side builds it in LastAnswer while the
// request waits, and the send routine returns it (LastAnswer.h).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The chosen unit's negative answer to another service than the request's ("7F 09 22" to
// "010C"): a late refusal of an earlier request, or a request the unit took for another. No
// answer to this request, and no refusal of it either.
struct StrayRefusal
{
    quint8 service = 0; // the service the answer refuses
    quint8 code = 0;    // its response code
    bool operator==(const StrayRefusal &) const = default;
};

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
    // Its bytes without header, check byte or CAN framing: the data of one line, or a whole CAN
    // message once its frames are in (AnswerData).
    QString data;
    // Its decoded bytes (RxBuf): 1 = service + 0x40, 2 = PID, 3 on = data; the mOByDic's frame
    // from 0 on.
    std::array<quint8, 257> bytes{};
    // How many of them, from the service byte on, are the answer; -1: no data line, or not
    // counted (the mOByDic's answers) (AnswerBytes).
    int byteCount = -1;
    int lineCount = 0;              // lines shown (AnswerLines)
    int dataLines = 0;              // data lines taken (AnswerDataLines)
    bool timedOut = false;          // no prompt within the time-out (TimeoutFlag)
    bool promptMissing = false;     // ... after lines of its answer (AnswerPromptMissing)
    bool searchTimedOut = false;    // ... while the chip still searched for the car's protocol
    // A line was spoiled, cut, marked faulty or lost to a full buffer, or a message of several CAN
    // frames lost one: what came is no answer, and discovery asks again (AnswerDamaged).
    bool damaged = false;
    bool transient = false;         // STOPPED, CAN ERROR or BUS BUSY (AnswerTransient)
    // Without headers, two answer lines to a request of one value differed: several units
    // answered, and which value is whose cannot be told (AnswerUnitsDisagree).
    bool unitsDisagree = false;
    int checkByteDrops = 0;         // lines dropped for a wrong check byte (AnswerCheckByteDrops)
    // The chosen unit refused the request: the response code of its negative answer ("7F 03 22":
    // 0x22), 0x78 when it said "response pending" and no answer came within the wait that allows;
    // -1: no refusal (AnswerRefusal).
    int refusal = -1;
    // The chip's word that it could not read the car's answer off the bus ("CAN ERROR", "BUS BUSY",
    // "STOPPED"), as it wrote it; empty when none came. NO DATA is the car's answer, not such a
    // word (AnswerChipWord).
    QString chipWord;
    std::optional<StrayRefusal> strayRefusal; // its refusal of another service (AnswerStrayRefusal)
    // Lines without a header on a link whose lines carry headers: they tell no unit, and none of
    // them is taken as the chosen unit's answer (AnswerHeaderlessLines).
    int headerlessLines = 0;
    // What answered: plain NO DATA (the bus works, no unit within the chip's wait), or a bus that
    // did not answer the chip's init or search (RequestNoData, RequestBusInitFailed).
    bool noData = false;
    bool busInitFailed = false;
    std::optional<Place> lateAt;    // timed out with the port open: where a late answer may come
};
