// kelvaro-cli live: the values of the chosen unit, one row per cycle, until the count or the time
// is up or a stop comes.
#include "CliCommands.h"

#include "LinkRun.h"
#include "LiveTable.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/channels/LiveAnswer.h"
#include "obd/NegativeAnswers.h"
#include "platform/EventPump.h"
#include "platform/ReplacingFile.h"
#include "platform/SerialPortControl.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <memory>

namespace Cli {

namespace {

// One request of a cycle: its value, or empty. A request that got no answer at all before its
// time-out (a prompt and nothing else) takes the time-out still, as a silent adapter's would: an
// adapter that sends its prompt before its answer would else make a row of blanks without pause.
// A damaged answer (a line dropped as longer than any answer's among them) is one.
QString requestValue(const LiveRequest &r, const std::function<bool()> &ended)
{
    QElapsedTimer sent;
    sent.start();
    SendLiveRequest(r.request);
    const QString value = LiveAnswer::value(r.request, r.firstValue);
    const bool unanswered = value.isEmpty() && !TimeoutFlag && !MobyChip && LastReplyLine.isEmpty() && !AnswerDamaged;
    if (unanswered && Link::instance().Comm1->isOpen()) {
        const qint64 left = scaledTimeout(kRequestTimeoutMs) - sent.elapsed();
        if (left > 0)
            EventPump::waitUntil(ended, int(left));
    }
    return value;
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
    // The file is written beside the one it replaces, which it takes the place of once its first
    // row is written whole: a run that gives none leaves an earlier file as it was.
    std::unique_ptr<ReplacingFile> file;
    const bool csvToStdout = options.csv == QLatin1String("-");
    const LiveTable csv(headings, true);
    if (options.csv && !csvToStdout) {
        file = std::make_unique<ReplacingFile>(*options.csv);
        // A folder, a file the user may not write and a disk already full fail here, before the
        // car is asked.
        if (!file->open() || !file->write(csv.header().toUtf8())) {
            fail(err, QStringLiteral("%1: %2").arg(*options.csv, file->errorString()));
            return Failed;
        }
    }
    // A row that cannot be written ends the run: the file then ends with the last whole row, or,
    // before the first, an earlier file stays as it was.
    const auto writeRow = [&](const QString &row) {
        if (file->write(row.toUtf8()) && file->commit())
            return true;
        fail(err, QStringLiteral("%1: %2; the run ends, the file %3").arg(*options.csv, file->errorString(),
                                                                      file->committed() ? QStringLiteral("keeps the rows before this one")
                                                                                       : QStringLiteral("is left as it was")));
        return false;
    };
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        if (!options.unit)
            run.tellChosenUnit();
        const LiveTable shown(headings, csvToStdout);
        out << shown.header();
        out.flush();

        // The time is up at its second even while a request waits: the close ends the wait.
        bool timeUp = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] {
            timeUp = true;
            run.closeNow();
        });
        const auto ended = [&] { return timeUp || run.stopped() || !Link::instance().Comm1->isOpen(); };
        // A bus error blanks its one value and only several in a row end the run; a unit that
        // turns slow gets a longer answer wait.
        const LiveRunScope live;
        QElapsedTimer clock;
        clock.start(); // the first request goes out now
        if (options.seconds)
            deadline.start(*options.seconds * 1000);
        int cycles = 0;
        QStringList disagreementSaid, refusalSaid, headerlessSaid, leftOutSaid;
        QSet<QString> timingOut; // requests whose last answer did not come: their time-out was said
        QSet<QString> damaged;   // requests whose last answer came damaged, which was said
        while (!ended()) {
            const double at = clock.elapsed() / 1000.0;
            if (options.seconds && at >= *options.seconds)
                break;
            QStringList values;
            for (const LiveRequest &r : requests) {
                values << requestValue(r, ended);
                // A lost answer costs its value for this cycle only: said once until the request
                // answers again, as a mute PID would else say it every cycle.
                if (TimeoutFlag && !ended() && !timingOut.contains(r.request)) {
                    timingOut << r.request;
                    fail(err, QStringLiteral("%1: no answer within %2 s; the value is left blank")
                                  .arg(r.request, QString::number(scaledTimeout(kRequestTimeoutMs) / 1000.0)));
                } else if (!TimeoutFlag) {
                    timingOut.remove(r.request);
                }
                // A damaged answer is no value, and said as the time-out is.
                const bool spoiled = AnswerDamaged && values.last().isEmpty() && !TimeoutFlag && !ended();
                if (spoiled && !damaged.contains(r.request)) {
                    damaged << r.request;
                    fail(err, QStringLiteral("%1: the answer came damaged; the value is left blank").arg(r.request));
                } else if (!spoiled) {
                    damaged.remove(r.request);
                }
                // Without headers the units' answers differ: the blank is said once a request.
                if (AnswerUnitsDisagree && !disagreementSaid.contains(r.request)) {
                    disagreementSaid << r.request;
                    fail(err, QStringLiteral("%1: the control units answer differently and the adapter shows no "
                                             "headers to tell them apart: the value is left blank")
                                  .arg(r.request));
                }
                // A value the unit refused, or one that came only in lines that tell no unit: said
                // once a request, and the run is no success.
                if (AnswerRefusal >= 0 && !refusalSaid.contains(r.request)) {
                    refusalSaid << r.request;
                    fail(err, QStringLiteral("%1: refused by the unit (%2): %3; the value is left blank")
                                  .arg(r.request, NegativeAnswers::answerWords(r.request, quint8(AnswerRefusal)),
                                       NegativeAnswers::englishReason(quint8(AnswerRefusal))));
                }
                if (AnswerHeaderlessLines > 0 && values.last().isEmpty() && !headerlessSaid.contains(r.request)) {
                    headerlessSaid << r.request;
                    fail(err, QStringLiteral("%1: the answer came without a header among lines with headers and tells no "
                                             "control unit: the value is left blank")
                                  .arg(r.request));
                }
                // Beside the chosen unit's value a line that tells no unit is left out, not read.
                if (AnswerHeaderlessLines > 0 && !values.last().isEmpty() && !leftOutSaid.contains(r.request)) {
                    leftOutSaid << r.request;
                    fail(err, QStringLiteral("%1: a line without a header among lines with headers tells no control unit "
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
            if (file && !writeRow(csv.row(at, values)))
                return int(Failed);
            out << shown.row(at, values);
            out.flush();
            ++cycles;
            if (options.count && cycles >= *options.count)
                break;
        }
        if (run.linkGone())
            return run.linkGoneStatus();
        // A run stopped by a signal ends as it always does, whatever its values were.
        const bool allRead = refusalSaid.isEmpty() && headerlessSaid.isEmpty();
        return int(run.stopped() || allRead ? Success : NoAnswer);
    });
}

} // namespace Cli
