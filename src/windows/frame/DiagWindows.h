// The windows' view of the link and the decoder: every role drawn where the windows show it.
#pragma once

#include "obd/Views.h"

// Four interfaces meet in one object without data members, so an override can rely only on its
// arguments, the forms and the globals. The presenter, connection and discovery parts are defined
// in DiagWindows.cpp together with some of the decoded results; the other decoded results are in
// DiagWindowsDecoded.cpp.
class DiagWindows : public Presenter, public ConnectionEvents, public DiscoveryEvents, public DecodedResults
{
public:
    // The windows become the view of every role, and the frame the shell the windows ask; the
    // window program does this at its start.
    static void install();

    // ---- Presenter ----
    void statusFieldChanged(int field, const QString &text) override;
    void statusToolTipChanged(int field, const QString &tip) override;
    void trafficLineAdded(const QString &text) override;
    void trafficCleared() override;
    void speedChanged(const QString &baud) override;
    void busyChanged(bool busy) override;
    void hintDue(int number) override;
    MessageBox::Answer messageDue(const MessageBox::Request &request) override;

    // ---- Connection ----
    void connectStarted() override;
    void portOpened(bool ok) override;
    void simulationConnected() override;
    void searchStarted() override;
    void searchEnded() override;
    void interfaceTypeChanged() override;
    void elm327FamilyTaken() override;
    void interfaceFound() override;
    void elm327SpeedChosen(const QString &speed) override;
    // Without progress the progress window is not opened here. closeStageNamed and closeProgressed
    // fetch that window unasked, so they belong to a close with progress.
    void closeStarted(bool withProgress) override;
    void closeStageNamed(const QString &stage) override;
    void closeProgressed(int done, int total) override;
    void closeFinished() override;
    void portClosed() override;
    void linkErrorClosing() override;
    // Does nothing when the control panel is not loaded, whereas linkErrorClosing loads it if need
    // be; both then run the panel's own close.
    void linkLost() override;

    // ---- Discovery ----
    void discoveryStarted() override;
    void discoveryProgressed(int done, int total) override;
    void unitsFound(const QStringList &entries, int chosen) override;
    // The result counts in the dialog's list, which may have grown by units the user added. It can
    // therefore lie beyond `entries`: with two entries, a unit added as the third gives 2.
    std::optional<int> chooseUnit(const QStringList &entries, int proposed) override;
    std::optional<ProtocolChoice> chooseProtocol(const QStringList &items) override;
    void linkReady() override;

    // ---- Decoded results ----
    void monitorStatus(const MonitorReport &report) override;
    void fuelSystemStatus(quint8 first, quint8 second) override;
    void obdStandard(const QString &text) override;
    void vehicleIdFrame(bool first, const QString &characters) override;
    void infoListFrame(InfoList list, bool first, const QStringList &completed, const QString &building) override;
    void troubleCode(bool pending, int row, const QString &code) override;
    void troubleCodesForgotten(bool pending) override;
    void codesClearable() override;
    // Answers without header, from another service or timed out end here as well. "0902", "0904"
    // and "0906" have their text blanked, "0101", "03" and "07" show the unreadable text, and a
    // request such as "0100" changes nothing.
    void answerUnreadable(const QString &request) override;
    void answerTimedOut(const QString &request) override;
    // Acts on every request, and only the low eight bits of `code` are used. "0101" and requests
    // beginning with "0202" get the short refused word as their brief text.
    void answerRefused(const QString &request, int code) override;
    void answerWithoutHeader(const QString &request) override;
    void answerOfAnotherService(const QString &request, quint8 service, quint8 code) override;
    void freezeFrameCode(const std::optional<QString> &code) override;
    void freezeFrameRow(int row, const std::array<QString, 5> &cells) override;
    void freezeFrameFuelSystemStatus(quint8 first, quint8 second) override;
    void freezeFrameClearable() override;
    void freezeFrameCodeMissing() override;
    void freezeFramesKnown() override;
    void oxygenSensorsCleared() override;
    void oxygenSensorPrompt(const QString &prompt) override;
    void oxygenSensorsListed(const QList<QPair<QString, int>> &sensors) override;
    // Only loads the oxygen-sensor window, so that it exists before results arrive.
    void oxygenTestsStarted() override;
    void oxygenTestsSupported(int count) override;
    void oxygenTestResult(int tid, const QStringList &results) override;
    void supportedPidsChanged() override;
    void supportedTestsChanged(bool resetGrid) override;

private:
    // The text that stands where the result of `request` would be shown, brief where the field
    // is narrow.
    void resultMissing(const QString &request, const QString &text, const QString &brief);
};
