// kelvaro-cli live: the values of the chosen unit, one row per cycle, until the count or the time
// is up or a stop comes.
#include "CliCommands.h"

#include "LinkRun.h"
#include "LiveTable.h"
#include "OutputFailure.h"
#include "OutputQueue.h"
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "livedata/channels/LiveAnswer.h"
#include "platform/EventPump.h"
#include "platform/ReplacingFile.h"
#include "platform/SerialPortControl.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace Cli {

namespace {

// How long the end of a run gives the readers of its outputs to take what still waits for them.
constexpr int kOutputDrainMs = 1000;

// One request of a cycle: its value, or empty. A request that got no answer at all before its
// time-out (a prompt and nothing else) takes the time-out still, as a silent adapter's would: an
// adapter that sends its prompt before its answer would else make a row of blanks without pause.
// A damaged answer (a line dropped as longer than any answer's among them) is one. promptAlone:
// the request got such a prompt, as much no answer as a time-out.
QString requestValue(const LiveRequest &r, const std::function<bool()> &ended, bool &promptAlone)
{
    QElapsedTimer sent;
    sent.start();
    SendLiveRequest(r.request);
    const QString value = LiveAnswer::value(r.request, r.firstValue);
    promptAlone = value.isEmpty() && !TimeoutFlag && !MobyChip && LastReplyLine.isEmpty() && !AnswerDamaged;
    if (promptAlone && Link::instance().Comm1->isOpen()) {
        const qint64 left = scaledTimeout(kRequestTimeoutMs) - sent.elapsed();
        if (left > 0)
            EventPump::waitUntil(ended, int(left));
    }
    return value;
}

// An output of the run's rows: standard output, or a CSV that is no regular file.
struct RowOutput
{
    OutputQueue *queue;
    QString name; // "standard output", or the file's name
};

bool anyWaiting(const QList<RowOutput> &outputs)
{
    return std::any_of(outputs.cbegin(), outputs.cend(), [](const RowOutput &o) { return o.queue->waiting(); });
}

// Says of each output what it could not write, giving up what still waits: false when a row
// did not go out whole, or an output failed.
bool allWritten(const QList<RowOutput> &outputs, QTextStream &err)
{
    bool all = true;
    for (const RowOutput &output : outputs) {
        output.queue->abandon();
        const qsizetype lost = output.queue->rowsNotWritten();
        if (lost == 0 && !output.queue->failed())
            continue;
        all = false;
        const QString rows = lost == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(lost);
        if (!output.queue->failed()) {
            fail(err, QStringLiteral("%1: %2 not written: its reader did not take them in time").arg(output.name, rows));
            continue;
        }
        fail(err, QStringLiteral("%1: %2").arg(output.name, failureReason(output.queue->errorCode()))
                      + (lost > 0 ? QStringLiteral(": %1 not written").arg(rows) : QString()));
    }
    return all;
}

} // namespace

int pollLive(const Options &options, QTextStream &out, QTextStream &err)
{
    QList<LiveRequest> requests;
    QStringList headings;
    for (const QString &argument : options.arguments) {
        requests << liveRequest(argument);
        headings << liveHeading(requests.last());
    }
    // Standard error waits as the rows do: a message into a pipe nobody reads holds nothing up.
    OutputQueue messages(err);
    OutputQueueDevice messageDevice(messages);
    QTextStream said(&messageDevice);
    bool stopped = false;
    // What waits for standard error when the run is over: given as long as rows are, unless a
    // signal stopped the run, which ends the program at once.
    const auto ending = [&](int status) {
        said.flush();
        if (!stopped && status < 128)
            EventPump::waitUntil([&] { return !messages.waiting() || messages.failed(); }, kOutputDrainMs);
        return status;
    };

    // A file is written beside the one it replaces, which it takes the place of once its first
    // row is written whole: a run that gives none leaves an earlier file as it was, and no other.
    // A FIFO or a device takes the rows as its reader does.
    std::unique_ptr<ReplacingFile> file;
    std::unique_ptr<OutputQueue> csvInPlace;
    const bool csvToStdout = options.csv == QLatin1String("-");
    const LiveTable csv(headings, true);
    if (options.csv && !csvToStdout) {
        file = std::make_unique<ReplacingFile>(*options.csv);
        // A folder, a file the user may not write and a disk already full fail here, before the
        // car is asked.
        if (!file->open(ReplacingFile::InPlace::WritesNeverWait)) {
            fail(said, QStringLiteral("%1: %2").arg(*options.csv, file->errorString()));
            return ending(Failed);
        }
        if (file->inPlaceHandle() >= 0) {
            csvInPlace = std::make_unique<OutputQueue>(file->inPlaceHandle());
            csvInPlace->put(csv.header().toUtf8(), false);
            if (csvInPlace->failed()) {
                fail(said, QStringLiteral("%1: %2").arg(*options.csv, csvInPlace->errorString()));
                return ending(Failed);
            }
        }
    }
    // A row that cannot be written into the file ends the run: the file then ends with the last
    // whole row, or, before the first, an earlier file stays as it was. The first row brings the
    // header with it.
    const auto writeRow = [&](const QString &row) {
        const QByteArray bytes = (file->committed() ? QByteArray() : csv.header().toUtf8()) + row.toUtf8();
        if (file->write(bytes) && file->commit())
            return true;
        fail(said, QStringLiteral("%1: %2; the run ends, the file %3").arg(*options.csv, file->errorString(),
                                                                       file->committed() ? QStringLiteral("keeps the rows before this one")
                                                                                        : QStringLiteral("is left as it was")));
        return false;
    };
    OutputQueue shownRows(out);
    QList<RowOutput> rowOutputs{{&shownRows, QStringLiteral("standard output")}};
    if (csvInPlace)
        rowOutputs.append({csvInPlace.get(), *options.csv});

    const int status = connected(options, said, Reach::Car, [&](LinkRun &run) {
        // An output that fails (its reader went away) ends the run as the time's end does; one
        // that failed while the run connected ends it before it begins.
        bool outputFailed = false;
        for (const RowOutput &output : std::as_const(rowOutputs))
            outputFailed = outputFailed || output.queue->failed();
        for (const RowOutput &output : std::as_const(rowOutputs))
            output.queue->onFailure([&] {
                outputFailed = true;
                run.closeNow();
            });
        if (!options.unit)
            run.tellChosenUnit();
        const LiveTable shown(headings, csvToStdout);
        shownRows.put(shown.header().toUtf8(), false);

        // The time is up at its second even while a request waits: the close ends the wait.
        bool timeUp = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] {
            timeUp = true;
            run.closeNow();
        });
        const auto ended = [&] { return timeUp || outputFailed || run.stopped() || !Link::instance().Comm1->isOpen(); };
        // A bus error blanks its one value and only several in a row end the run; a unit that
        // turns slow gets a longer answer wait.
        const LiveRunScope live;
        QElapsedTimer clock;
        clock.start(); // the first request goes out now
        if (options.seconds)
            deadline.start(*options.seconds * 1000);
        int cycles = 0;
        bool fileFailed = false;
        QStringList disagreementSaid, refusalSaid, straySaid, headerlessSaid, leftOutSaid;
        // What the run knows of each request, kept by the first of the requests with its text: a
        // request asked twice in a cycle is one request.
        struct Said
        {
            // A request is missing from the run when no row holds its value and its unit did not
            // say no (a refusal, NO DATA): no answer came, none that could be read (damaged,
            // without a header, another service's refusal), or the unit only put it off. Units
            // that answer differently without headers did answer: that blank is said, as it is.
            bool valueRead = false, unreadOrPutOff = false;
            // Why its value is blank, said once until its answer no longer has that reason: a mute
            // PID would else say it every cycle.
            bool timingOut = false; // its last answer did not come
            bool damaged = false;   // it came damaged
            bool otherPid = false;  // it named another PID
            bool chipWord = false;  // the chip's word came in its place
        };
        QList<Said> saidOf(requests.size());
        QList<qsizetype> firstOf(requests.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            firstOf[i] = i;
            for (qsizetype j = 0; j < i; ++j)
                if (requests[j].request == requests[i].request) {
                    firstOf[i] = j;
                    break;
                }
        }
        // The message is made only when it is said: a lambda, no std::function to build every request.
        const auto sayWhile = [&](bool &saying, bool holds, const auto &message) {
            if (!holds)
                saying = false;
            else if (!saying) {
                saying = true;
                fail(said, message());
            }
        };
        while (!ended()) {
            const double at = clock.elapsed() / 1000.0;
            if (options.seconds && at >= *options.seconds)
                break;
            QStringList values;
            for (qsizetype i = 0; i < requests.size(); ++i) {
                const LiveRequest &r = requests[i];
                Said &s = saidOf[firstOf[i]];
                bool promptAlone = false;
                values << requestValue(r, ended, promptAlone);
                const bool blank = values.last().isEmpty() && !ended();
                // A lost answer costs its value for this cycle only.
                const bool noAnswer = blank && (TimeoutFlag || promptAlone);
                sayWhile(s.timingOut, noAnswer, [&] {
                    const QString within = QString::number(scaledTimeout(kRequestTimeoutMs) / 1000.0);
                    if (TimeoutFlag && AnswerPromptMissing)
                        return QStringLiteral("%1: the answer came, the adapter's prompt did not within %2 s; the value "
                                              "is left blank")
                            .arg(r.request, within);
                    return QStringLiteral("%1: no answer within %2 s; the value is left blank").arg(r.request, within);
                });
                // The chip could not read the car's answer off the bus, and said so.
                const bool chipSaid = blank && !noAnswer && !AnswerChipWord.isEmpty();
                sayWhile(s.chipWord, chipSaid, [&] {
                    return QStringLiteral("%1: the adapter said %2; the value is left blank").arg(r.request, AnswerChipWord);
                });
                // A damaged answer is no value, and said as the time-out is, as is one short of its
                // PID's bytes; another service's refusal in its place is said below as what it is.
                // Beside the unit's whole refusal a damaged line is another unit's.
                const bool spoiled = blank && !noAnswer && !chipSaid && !AnswerStrayRefusal && AnswerRefusal < 0
                                     && (AnswerDamaged || LiveAnswer::shortOfItsPid(r.request, r.firstValue));
                sayWhile(s.damaged, spoiled,
                         [&] { return QStringLiteral("%1: the answer came damaged; the value is left blank").arg(r.request); });
                // An answer to another PID alone: a clone that answers the wrong request.
                const std::optional<quint8> named = blank ? LiveAnswer::otherPid(r.request) : std::nullopt;
                sayWhile(s.otherPid, named.has_value(), [&] {
                    return QStringLiteral("%1: the answer named PID %2, not %3; the value is left blank")
                        .arg(r.request, ByteToHex(*named), r.request.mid(2, 2));
                });
                // Without headers the units' answers differ: the blank is said once a request.
                if (AnswerUnitsDisagree && !disagreementSaid.contains(r.request)) {
                    disagreementSaid << r.request;
                    fail(said, QStringLiteral("%1: the control units answer differently and the adapter shows no "
                                              "headers to tell them apart: the value is left blank")
                                   .arg(r.request));
                }
                if (!values.last().isEmpty())
                    s.valueRead = true;
                const bool unread = noAnswer || chipSaid || spoiled || named
                                    || (blank && (AnswerStrayRefusal || AnswerHeaderlessLines > 0));
                if (unread || NegativeAnswers::putsOff(AnswerRefusal))
                    s.unreadOrPutOff = true;
                // A value the unit refused, or one that came only in lines that tell no unit: said
                // once a request.
                if (AnswerRefusal >= 0 && !refusalSaid.contains(r.request)) {
                    refusalSaid << r.request;
                    fail(said, QStringLiteral("%1: refused by the unit (%2): %3; the value is left blank")
                                   .arg(r.request, NegativeAnswers::answerWords(r.request, quint8(AnswerRefusal)),
                                        NegativeAnswers::englishReason(quint8(AnswerRefusal))));
                }
                if (AnswerStrayRefusal && !straySaid.contains(r.request)) {
                    straySaid << r.request;
                    const QString service = ByteToHex(AnswerStrayRefusal->service);
                    fail(said, QStringLiteral("%1: the unit answered with a refusal of service %2 (%3): %4, which is no "
                                              "answer to %1; %5")
                                   .arg(r.request, service, NegativeAnswers::answerWords(service, AnswerStrayRefusal->code),
                                        NegativeAnswers::englishReason(AnswerStrayRefusal->code),
                                        values.last().isEmpty() ? QStringLiteral("the value is left blank")
                                                                : QStringLiteral("it is left out")));
                }
                if (AnswerHeaderlessLines > 0 && values.last().isEmpty() && !headerlessSaid.contains(r.request)) {
                    headerlessSaid << r.request;
                    fail(said, QStringLiteral("%1: the answer came without a header among lines with headers and tells no "
                                              "control unit: the value is left blank")
                                   .arg(r.request));
                }
                // Beside the chosen unit's value a line that tells no unit is left out, not read.
                if (AnswerHeaderlessLines > 0 && !values.last().isEmpty() && !leftOutSaid.contains(r.request)) {
                    leftOutSaid << r.request;
                    fail(said, QStringLiteral("%1: a line without a header among lines with headers tells no control unit "
                                              "and is left out")
                                   .arg(r.request));
                }
                if (ended())
                    break;
            }
            // A cycle cut short by the end is no row.
            if (ended() || values.size() < requests.size())
                break;
            // The file first: a row shown is one the file holds.
            if (file && !csvInPlace && !writeRow(csv.row(at, values))) {
                fileFailed = true;
                break;
            }
            if (csvInPlace)
                csvInPlace->put(csv.row(at, values).toUtf8());
            shownRows.put(shown.row(at, values).toUtf8());
            ++cycles;
            if (options.count && cycles >= *options.count)
                break;
        }
        stopped = run.stopped();
        int runStatus = Success;
        if (fileFailed) {
            runStatus = Failed;
        } else if (run.linkGone() && !outputFailed) {
            runStatus = run.linkGoneStatus();
        } else {
            // A run stopped by a signal ends as it always does, whatever its values were.
            const bool missing =
                std::any_of(saidOf.cbegin(), saidOf.cend(), [](const Said &s) { return s.unreadOrPutOff && !s.valueRead; });
            runStatus = run.stopped() || !missing ? Success : NoAnswer;
        }
        // The port closes at the run's end whatever the outputs do; their readers then have a
        // bounded time to take what waits.
        if (anyWaiting(rowOutputs) && !stopped) {
            run.closeNow();
            EventPump::waitUntil([&] { return !anyWaiting(rowOutputs) || run.stopped(); }, kOutputDrainMs);
            stopped = run.stopped();
        }
        // A row that did not go out whole is said, and the run is no success.
        if (!allWritten(rowOutputs, said) && runStatus == Success)
            runStatus = Failed;
        return runStatus;
    });
    return ending(status);
}

} // namespace Cli
