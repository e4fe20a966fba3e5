// The bit/hex calculator window (shown, hidden and placed by the main window and the exit so far).
#pragma once

#include "platform/Forms.h"
#include "tools/ToolWindow.h"

class frmCalculator : public ToolWindow, public FirstUse<frmCalculator>
{
    Q_OBJECT
public:
    frmCalculator() = default;
    void Form_Load() { placeFromSettings(QStringLiteral("CalculatorX"), QStringLiteral("CalculatorY")); }
};
