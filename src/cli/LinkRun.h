// One command's time on the link: the control panel's Connect with the CLI's view installed, the
// line and exit status of a connect that failed or a link that broke, Ctrl+C, SIGTERM and SIGHUP,
// and the close at the end.
#pragma once

#include "CliOptions.h"
#include "CliView.h"
#include "StopSignals.h"

#include <QObject>
#include <QTextStream>
#include <functional>

namespace Cli {

// How far a command needs the link: the car, or at least the adapter for its own commands.
enum class Reach { Car, AdapterAtLeast };

class LinkRun : public QObject
{
public:
    LinkRun(const Options &options, QTextStream &err);
    ~LinkRun() override; // closes the port when it is open
    LinkRun(const LinkRun &) = delete;
    LinkRun &operator=(const LinkRun &) = delete;

    // Connects; Success, or the exit status of a connect that failed, whose line is written.
    int connect(Reach reach);

    CliView view;

    // Ctrl+C, SIGTERM or SIGHUP came: the port was closed at once. The exit status of a command it
    // stopped: 128 and the signal's number, as a shell reports it.
    bool stopped() const { return m_signals.received() != 0; }
    int stoppedStatus();
    // Closes the port at once, ending a request that waits: for a stop, or a run's end in time.
    void closeNow();
    // The port closed under the command, not by closeNow(): the line is written, the status returned.
    bool linkGone() const;
    int linkGoneStatus();

    // "COM1 (/dev/ttyUSB0)", "COM5 (192.168.0.10:35000)", or "COM7" without a table entry.
    QString portName() const;

    // The discovery again with the unit of entry chosen, for its own readings. False when that
    // unit no longer answers, or the port closed meanwhile.
    bool rediscover(const QString &entry);

    // Says on standard error which unit a discovery took when several answered, or when the one
    // that answered is not the engine unit.
    void tellChosenUnit();

    // A unit the command was asked for that did not answer: its line and exit status.
    int missingUnitStatus(const QString &unit);

private:
    enum class Outcome {
        Connected, Stopped, PortNotOpened, Dropped, AdapterSilent, NotAnAdapter, SetUpUnanswered, BusError, CheckBytesWrong,
        AnswersUnreadable, CarSilent,
    };
    Outcome connectOnce(bool discover);
    int failed(Outcome outcome);
    QString openFailure() const;
    void awaitReset();
    // The line on what a connect found on the port, as no interface type was stored.
    void tellFoundInterface();
    // What a search that found no interface tried, for the end of the failure's line.
    QString searched() const;
    // The line on an adapter that fell silent under the command, naming it by its kind of link.
    QString silentAdapterLine(const QString &path) const;

    QTextStream &m_err;
    StopSignals m_signals;
    bool m_portLost = false; // the device or connection went away under the link
    bool m_closedNow = false;
    bool m_searchFailed = false; // the connect searched the port for its interface and found none
    int m_protocol = -1;         // --protocol's "AT SP" number, -1 without it
    int m_waitHook = 0;
};

// Connects, runs body while connected and closes the port; body returns the exit status.
int connected(const Options &options, QTextStream &err, Reach reach, const std::function<int(LinkRun &)> &body);

} // namespace Cli
