/*
 * Builds a reading in two rounds: bitmap requests first tell which IDs each unit supports, then
 * the merged IDs are requested in ascending order and the answers decoded. While read() waits
 * inside request(), answerReceived() fills a shared list, which request() then hands over and
 * leaves empty. The finished reading replaces the stored one in a single assignment at the end, so
 * lastReading() shows the previous one until then. showSimulated() fills the same store from fixed
 * bytes without using the link.
 */
#include "obd/OnBoardTestReader.h"

#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/ObdState.h"
#include "platform/SerialPortControl.h"

#include <QMap>
#include <QScopedValueRollback>

namespace OnBoardTests {

namespace {

struct Answer
{
    QByteArray bytes;
    QString unit;
};

Reading g_last;
bool g_collecting = false;
QList<Answer> g_answers;

// A missing port object counts as closed, so callers need no null check of their own.
bool portOpen()
{
    const SerialPortControl *port = Link::instance().Comm1;
    return port && port->isOpen();
}

struct Answers
{
    QList<Answer> answers;
    bool unanswered = false; // no prompt within the time-out
    bool unreadable = false; // damaged when asked again
};

Answers request(quint8 id)
{
    g_answers.clear();
    // The callback empties the list so that lines kept from a damaged attempt do not mix with
    // those of the repeat.
    const bool readable = SendAskingAgain(QStringLiteral("06") + ByteToHex(id), [] { g_answers.clear(); });
    // A prompt alone is no answer either: neither NO DATA nor a line of any unit came.
    const bool silent = !MobyChip && !TimeoutFlag && AnswerLines == 0;
    // A closed port explains the silence by itself and is not reported as an unanswered request;
    // the callers' loops check the port and end.
    const bool unanswered = (TimeoutFlag || silent) && portOpen();
    return {std::exchange(g_answers, {}), unanswered, !readable};
}

// The IDs each unit names in the bitmaps from 00 on; each bitmap's last bit says the next exists.
QMap<QString, QList<quint8>> supportedByUnit(Reading &reading)
{
    QMap<QString, QList<quint8>> supported;
    // base is an int so that 0xE0 + 0x20 gives 0x100 and ends the loop; a quint8 would wrap to 0
    // and start over.
    for (int base = 0x00; base <= 0xE0 && portOpen(); base += 0x20) {
        bool next = false;
        const Answers answers = request(quint8(base));
        reading.unanswered = answers.unanswered;
        reading.listUnreadable = reading.listUnreadable || answers.unreadable;
        if (answers.unanswered)
            break;
        for (const Answer &a : answers.answers) {
            const auto flags = supportedIds(a.bytes, quint8(base));
            if (!flags) {
                // A bitmap of the request that came without its whole four bytes.
                if (a.bytes.size() >= 2 && quint8(a.bytes[1]) == base)
                    reading.listUnreadable = true;
                continue;
            }
            QList<quint8> &ids = supported[a.unit];
            // Only 31 flags are IDs to read: with base 0x20, i = 0 gives 0x21 and i = 30 gives
            // 0x3F, while flag 31 stands for 0x40, the next bitmap request.
            for (int i = 0; i < 31; ++i)
                if ((*flags)[i])
                    ids << quint8(base + 1 + i);
            // One unit with a further bitmap is enough to go on, whatever the others say.
            next = next || (*flags)[31];
        }
        if (!next)
            break;
    }
    return supported;
}

} // namespace

const Reading &lastReading()
{
    return g_last;
}

void forgetReading()
{
    g_last = Reading();
}

void answerReceived(QByteArrayView answer, const QString &unit)
{
    // The bytes are copied because the entry is read only after the request has ended, when the
    // view may no longer be valid.
    if (g_collecting)
        g_answers.append({answer.toByteArray(), unit});
}

const Reading &read()
{
    const QScopedValueRollback<bool> collecting(g_collecting, true);
    Reading reading;
    reading.read = true;
    const bool can = ProtocolClass != QLatin1String("NOCAN");
    const QMap<QString, QList<quint8>> supported = supportedByUnit(reading);
    QList<quint8> ids; // every unit's, each once, in order
    for (const QList<quint8> &unitIds : supported)
        for (quint8 id : unitIds)
            if (!ids.contains(id))
                ids << id;
    std::sort(ids.begin(), ids.end());
    reading.supported = !ids.isEmpty();

    QMap<QString, QList<TestResult>> byUnit;
    for (quint8 id : std::as_const(ids)) {
        // This also stops before the first ID when a bitmap request went unanswered, since
        // supportedByUnit() sets the same flag.
        if (!portOpen() || reading.unanswered)
            break;
        const Answers answers = request(id);
        if (answers.unanswered) {
            reading.unanswered = true;
            break;
        }
        // Marking the ID unread does not skip it: answers collected beside the damaged one are
        // still decoded below.
        if (answers.unreadable)
            reading.unread << Unread{QString(), id, can};
        for (const Answer &a : answers.answers) {
            // value() gives an empty list for a unit without a bitmap, so its answers are skipped
            // too.
            if (!supported.value(a.unit).contains(id))
                continue; // a unit that did not name the ID
            if (can) {
                if (const auto tests = canTests(a.bytes, id, a.unit))
                    byUnit[a.unit] << *tests;
                else if (a.bytes.size() >= 2 && quint8(a.bytes[1]) == id)
                    reading.unread << Unread{a.unit, id, can};
            } else if (const auto test = noCanTest(a.bytes, id, a.unit)) {
                byUnit[a.unit] << *test;
            } else if (a.bytes.size() >= 2 && quint8(a.bytes[1]) == id) {
                reading.unread << Unread{a.unit, id, can};
            }
        }
    }
    // QMap walks its keys in order, which groups the results by unit; within a unit they follow
    // the ascending IDs.
    for (const QList<TestResult> &results : std::as_const(byUnit))
        reading.results << results;
    g_last = reading;
    return g_last;
}

const Reading &showSimulated()
{
    const QString unit = QStringLiteral("7E8");
    // MID, then TID, UAS ID, value, minimum, maximum of each test.
    const QList<QByteArray> answers{
        QByteArray::fromHex("46 01 01 0B 01C2 0190 01F4 01 05 10 0050 0000 0096"),
        QByteArray::fromHex("46 02 07 0B 0064 0000 0190"),
        QByteArray::fromHex("46 21 80 20 0073 0000 0080"),
        QByteArray::fromHex("46 3C 82 FE FF38 FE0C 0000"),
        QByteArray::fromHex("46 41 81 14 0005 0002 0010"),
        QByteArray::fromHex("46 A1 0B 24 0003 0000 00C8 A1 0C 24 000C 0000 FFFF"),
        QByteArray::fromHex("46 A2 0B 24 0000 0000 0032 A2 0C 24 0000 0000 0032"),
        QByteArray::fromHex("46 A4 0B 24 0012 0000 0032 A4 0C 24 0041 0000 0032"),
    };
    Reading reading;
    reading.read = true;
    reading.supported = true;
    // The bytes take the same decoder as real answers. The first test gives 0x01C2 = 450, or 0.450
    // V, between 0.400 and 0.500 V; the last gives 0x0041 = 65 against a maximum of 50 and fails.
    for (const QByteArray &bytes : answers)
        if (const auto tests = canTests(bytes, quint8(bytes[1]), unit))
            reading.results << *tests;
    g_last = reading;
    return g_last;
}

} // namespace OnBoardTests
