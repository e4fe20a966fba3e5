// The value chooser of the two-value PIDs: before a live-value window opens for a fuel trim or
// an oxygen sensor, the user picks its first or second value. The pick goes into the entry of the
// window being opened (the master while it is the only one counted, else LiveWinOpening).
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class FlexGrid;

class SelectPIDValue : public QDialog, public FirstUse<SelectPIDValue>
{
    Q_OBJECT
public:
    SelectPIDValue();
    void Form_Load();
    void Form_Activate();
    void MSFlexGrid1_Click(int row);

    // Shows the chooser modal; true when a value was picked, false when it was closed without.
    bool choose();

    FlexGrid *MSFlexGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The entry of the window being opened; none when no window is counted.
    int openingWindow() const;
};
