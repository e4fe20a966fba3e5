// The life of a connection as the link reports it: opening, connecting, the searches it runs, the
// interface choices it made, closing with its progress, and a link that broke. The link has acted
// (stored, closed) before it reports; an observer only shows it.
#pragma once

#include <QString>

class ConnectionEvents
{
public:
    virtual ~ConnectionEvents() = default;

    // A connect starts to open the port.
    virtual void connectStarted();
    // The port opened, or could not be opened.
    virtual void portOpened(bool ok);
    // The simulation's connect: the link counts as connected without a port.
    virtual void simulationConnected();
    // A search for the interface's speed, the protocol or the units runs, or has ended.
    virtual void searchStarted();
    virtual void searchEnded();
    // The interface type may have changed: what depends on it (the live-data channel lists) is
    // out of date.
    virtual void interfaceTypeChanged();
    // An ELM327 answered where an ELM320/322/323 was chosen: the ELM327 at 9600 Baud is now the
    // chosen and stored interface.
    virtual void elm327FamilyTaken();
    // The speed search ended at another speed than 9600: this ELM327 speed is now chosen and stored.
    virtual void elm327SpeedChosen(const QString &speed);
    // No interface type was stored and the connect found one on its port: SelIF and ELM327Baud
    // are now the chosen and stored ones, ChipIdReply or MobyMode says what answered.
    virtual void interfaceFound();
    // The port close begins (with a progress to show when `withProgress`), names its stage,
    // advances `done` of `total` steps, and ends; then the port is closed and the link idle.
    virtual void closeStarted(bool withProgress);
    virtual void closeStageNamed(const QString &stage);
    virtual void closeProgressed(int done, int total);
    virtual void closeFinished();
    virtual void portClosed();
    // A bus error line ended the link, or the port was lost under it. The port closes when the
    // observer leaves it open: an observer that closes it its own way (as a user's close) does so
    // here.
    virtual void linkErrorClosing();
    virtual void linkLost();
};
