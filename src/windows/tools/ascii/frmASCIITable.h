// The character table: the 256 codes on three tabs (control, standard, extended), each row with
// its decimal, hexadecimal and binary value, character or abbreviation and description. A right
// click on a grid opens the setup of the Binary column.
#pragma once

#include "platform/Forms.h"
#include "platform/ToolWindow.h"

class FlexGrid;
class QTabBar;

class frmASCIITable : public ToolWindow, public FirstUse<frmASCIITable>
{
    Q_OBJECT
public:
    // The settings of the window's left and top edges.
    inline static const QString kKeyX = QStringLiteral("ASCIITableX"), kKeyY = QStringLiteral("ASCIITableY");

    frmASCIITable();
    // Builds the whole content with the setup's bit options; the setup's OK calls it again.
    void Form_Load();

    void rangeTabs_Click();
    // A mouse button released over a grid: the right one opens the setup, modal.
    void Grid_MouseUp(Qt::MouseButton button);

    QTabBar *rangeTabs = nullptr;
    FlexGrid *ASCIIGridControl = nullptr, *ASCIIGridStandard = nullptr, *ASCIIGridExtended = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
