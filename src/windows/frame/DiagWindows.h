// The windows' view of the link and the decoder: each event drawn where the windows show it.
#pragma once

#include "link/DiagView.h"

class DiagWindows : public DiagView
{
public:
    void panelChanged(int index, const QString &text) override;
    void panelToolTip(int index, const QString &tip) override;
    void traffic(const QString &text) override;
    void clearTraffic() override;
    void speedCaption(const QString &baud) override;
    void pointerBusy(bool busy) override;
    void hint(int number) override;
    MessageBox::Answer message(const MessageBox::Request &request) override;

    void portOpened(bool ok) override;
    void connecting() override;
    void simulationConnected() override;
    void searchCounter(bool shown) override;
    void channelListsStale() override;
    void elm327FamilyTaken() override;
    void elm327SpeedChosen(const QString &speed) override;
    void closeStarted(bool showWindow) override;
    void closeTitle(const QString &title) override;
    void closeStep(int value) override;
    void closeFinished() override;
    void supportedPidsChanged() override;
    void supportedTestsChanged(bool resetGrid) override;
    void portClosed() override;
    void closeAfterLinkError() override;
    void linkLost() override;

    void monitorStatus(const MonitorReport &report) override;
    void fuelSystemStatus(quint8 first, quint8 second) override;
    void obdStandard(const QString &text) override;
    void vehicleIdFrame(bool first, const QString &characters) override;
    void infoListFrame(InfoList list, bool first, const InfoFrame &bytes) override;
    void troubleCode(bool pending, int row, const QString &code) override;
    void codesClearOffered() override;
    void freezeFrameCode(const std::optional<QString> &code) override;
    void freezeFrameRow(int row, const std::array<QString, 5> &cells) override;
    void liveTextsNeeded() override;
    void oxygenSensorsListed(const QList<QPair<QString, int>> &sensors) override;
    void oxygenTestsStarted() override;
    void oxygenTestsSupported(int count) override;
    void oxygenTestResult(int tid, const QStringList &results) override;

    void discoveryStarted() override;
    void discoveryProgress(bool full) override;
    void unitsListed(const QStringList &entries) override;
    void chooseUnit() override;
    QString chooseProtocol() override;
    QStringList offeredProtocols() override;
    void freezeFrameClearOffered() override;
    void freezeFrameMissing() override;
    void frameSelectorEnabled() override;
    void oxygenSensorsReset() override;
    void oxygenSensorPrompt(const QString &prompt) override;
    void linkReady() override;
};
