// The ASCII table window (shown, hidden and placed by the main window and the exit so far).
#pragma once

#include "platform/Forms.h"
#include "tools/ToolWindow.h"

class frmASCIITable : public ToolWindow, public FirstUse<frmASCIITable>
{
    Q_OBJECT
public:
    frmASCIITable() = default;
    void Form_Load() { placeFromSettings(QStringLiteral("ASCIITableX"), QStringLiteral("ASCIITableY")); }
};
