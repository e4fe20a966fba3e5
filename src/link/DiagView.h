// What the link and the decoder show or ask. The windows draw it (DiagWindows); a program without
// windows installs its own view or gets the headless one, whose defaults are stated here.
#pragma once

#include "platform/MessageBoxTypes.h"

#include <QString>

class DiagView
{
public:
    virtual ~DiagView() = default;

    // Status field index (Link::Panel) has a new text or tool tip.
    virtual void panelChanged(int index, const QString &text);
    virtual void panelToolTip(int index, const QString &tip);

    // One line of the traffic list (AddTraffic).
    virtual void traffic(const QString &text);
    // The traffic list emptied at the start of a connect.
    virtual void clearTraffic();
    // The frame's caption names the interface and the serial speed.
    virtual void speedCaption(const QString &baud);
    // The busy pointer while the link works, the normal one when it waits for the user.
    virtual void pointerBusy(bool busy);
    // Numbered hint; its answer, where it has one, is in the settings as the hint stores it.
    virtual void hint(int number);
    // A message box; headless: its default button.
    virtual MessageBox::Answer message(const MessageBox::Request &request);

    // ---- Connect and close ----
    // The port opened (ok) or could not be opened.
    virtual void portOpened(bool ok);
    // A connect starts to open the port: the connect button waits.
    virtual void connecting();
    // The simulation's connect: the link counts as connected without a port.
    virtual void simulationConnected();
    // The interface search's progress window shown or stopped.
    virtual void searchCounter(bool shown);
    // The live-data channel lists depend on the interface type: they are made afresh.
    virtual void channelListsStale();
    // An ELM327 answered where an ELM320/322/323 was chosen: the ELM327 at 9600 Baud becomes the
    // interface and is stored. Headless: the choice itself (PortChoice).
    virtual void elm327FamilyTaken();
    // The speed search ended at a speed other than 9600: the ELM327's 38400 is chosen. Headless:
    // the choice itself (PortChoice).
    virtual void elm327SpeedChosen(const QString &speed);
    // The port close begins; showWindow: its progress window, with the close's title, steps and end.
    virtual void closeStarted(bool showWindow);
    virtual void closeTitle(const QString &title);
    virtual void closeStep(int value);
    virtual void closeFinished();
    // The supported-PID or supported-test tables changed.
    virtual void supportedPidsChanged();
    virtual void supportedTestsChanged(bool resetGrid);
    // The port is closed and the link idle: every window back to its idle state.
    virtual void portClosed();
    // A bus error line, or the port lost under the link: the close a user would start. Headless:
    // the port closes.
    virtual void closeAfterLinkError();
    virtual void linkLost();
};

// The installed view, else the headless one.
DiagView &view();
// nullptr: back to the headless view.
void setView(DiagView *view);
