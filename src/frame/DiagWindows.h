// The windows' view of the link and the decoder: each event drawn where the windows show it.
#pragma once

#include "link/DiagView.h"

// Implements the link's view interface on top of the forms, so that the code reporting events
// needs no knowledge of widgets. It declares no fields of its own; the overrides look up the form
// they need at the time of the call.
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
    // A close is reported as closeStarted(), then titles and steps, then closeFinished(); the flag
    // decides whether its progress window is shown.
    void closeStarted(bool showWindow) override;
    void closeTitle(const QString &title) override;
    void closeStep(int value) override;
    void closeFinished() override;
    void supportedPidsChanged() override;
    void supportedTestsChanged(bool resetGrid) override;
    void portClosed() override;
    void closeAfterLinkError() override;
    void linkLost() override;
};
