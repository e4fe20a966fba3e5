// What the link and the decoder show or ask. The windows draw it (DiagWindows); a program without
// windows installs its own view or gets the headless one, whose defaults are stated here.
#pragma once

#include "obd/MonitorStatus.h"
#include "obd/VehicleInfo.h"
#include "platform/MessageBoxTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// A decoded monitor status (service 01 PID 01).
struct MonitorReport
{
    int codes = 0;       // stored trouble codes
    bool lampOn = false; // the malfunction indicator lamp
    // Continuous monitors 1 to 4 (misfire, fuel system, components, reserved) and the eight
    // non-continuous ones (catalyst ... EGR), supported and complete cells each.
    std::array<MonitorCells, 4> continuous;
    std::array<MonitorCells, 8> nonContinuous;
};

// The service 09 lists read across frames.
enum class InfoList { CalibrationIds, Cvns, InUse };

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

    // ---- Decoded answers ----
    virtual void monitorStatus(const MonitorReport &report);
    // Fuel systems 1 and 2 (bytes A and B of PID 03); their texts from fuelStatusText.
    virtual void fuelSystemStatus(quint8 first, quint8 second);
    virtual void obdStandard(const QString &text);
    // One frame of the VIN: its characters; `first` starts the VIN afresh, else they continue it.
    virtual void vehicleIdFrame(bool first, const QString &characters);
    // One frame of a service 09 list; `first` starts the list. The list's own text and
    // InfoItemCounter carry the item being built across frames (calIdFrame, cvnFrame, inUseFrame).
    virtual void infoListFrame(InfoList list, bool first, const InfoFrame &bytes);
    // Trouble code `row` (from 1) of the stored or pending list.
    virtual void troubleCode(bool pending, int row, const QString &code);
    // Codes are known: the clear is offered.
    virtual void codesClearOffered();
    // The code that stored the freeze frame; nothing when the answer names none.
    virtual void freezeFrameCode(const std::optional<QString> &code);
    // Row `row` of the freeze-frame values: PID cell, name, "stored" text, value, unit.
    virtual void freezeFrameRow(int row, const std::array<QString, 5> &cells);
    // The names of the live values are needed (the live-data texts). Headless: their texts loaded.
    virtual void liveTextsNeeded();
    // The oxygen sensors present, name and sensor number each, in sensor order.
    virtual void oxygenSensorsListed(const QList<QPair<QString, int>> &sensors);
    // A sensor supports `count` tests; then one result answer per test: three result texts.
    // An oxygen-sensor test answer is decoded (the window is made ready for it).
    virtual void oxygenTestsStarted();
    virtual void oxygenTestsSupported(int count);
    virtual void oxygenTestResult(int tid, const QStringList &results);

    // ---- Discovery ----
    // A discovery starts: the code and freeze-frame results emptied, its progress at 0.
    virtual void discoveryStarted();
    // One step of the discovery's progress; full: the last.
    virtual void discoveryProgress(bool full);
    // The control units that answered, as the unit list holds them ("&H" & address & "-" & name).
    // Headless: ECUEntries sorted as the list sorts them, the first one chosen.
    virtual void unitsListed(const QStringList &entries);
    // The user chooses the unit to work with (ECUChoice). Headless: the first one stays chosen.
    virtual void chooseUnit();
    // No protocol answered: the choice, "S" & item (semi-automatic), a protocol code & item, or
    // "Close". Headless: "Close".
    virtual QString chooseProtocol();
    // The protocol list the choice was made from. Headless: protocolItems for the chip.
    virtual QStringList offeredProtocols();
    // The freeze frame can be cleared; no freeze-frame code was read; the frame choice is open.
    virtual void freezeFrameClearOffered();
    virtual void freezeFrameMissing();
    virtual void frameSelectorEnabled();
    // The oxygen-sensor list emptied before the layout request, then its prompt.
    virtual void oxygenSensorsReset();
    virtual void oxygenSensorPrompt(const QString &prompt);
    // The discovery is done: the supported tables are known and the link is connected.
    virtual void linkReady();
};

// The installed view, else the headless one.
DiagView &view();
// nullptr: back to the headless view.
void setView(DiagView *view);
