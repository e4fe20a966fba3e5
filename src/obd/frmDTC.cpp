/*
 * Builds the trouble-code window with two tabs, one for the code grids, text selectors and clear
 * button, one for the freeze frame. The constructor makes the widgets, Form_Load fetches the texts
 * and places the window, and InitDTCForm empties the grids for new results.
 */
#include "obd/frmDTC.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

frmDTC::frmDTC()
    : SSTab1(new QTabWidget(this))
    , Combo1(new QComboBox(this))
    , fgdDTC(new QTableWidget(0, 2))
    , fgdPDTC(new QTableWidget(0, 2))
    , fgdFFData(new QTableWidget(0, 3))
    , ManCombo(new QComboBox(this))
    , LanCombo(new QComboBox(this))
    , FuelCombo(new QComboBox(this))
    , cmdClear(new QPushButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    // The pages and grids start without a parent; the layouts and addTab hand them over, so they
    // are deleted with the window.
    auto *codes = new QWidget;
    auto *codesLayout = new QVBoxLayout(codes);
    codesLayout->addWidget(fgdDTC);
    codesLayout->addWidget(fgdPDTC);
    codesLayout->addWidget(ManCombo);
    codesLayout->addWidget(LanCombo);
    codesLayout->addWidget(FuelCombo);
    codesLayout->addWidget(cmdClear);
    auto *frame = new QWidget;
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(Combo1);
    frameLayout->addWidget(fgdFFData);
    SSTab1->addTab(codes, QString());
    SSTab1->addTab(frame, QString());
}

void frmDTC::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form DTC !"));
    WriteLog(QStringLiteral("DTC: Set database properties !"));
    // Comes before the caption, which reads text 85.
    LoadWindowTexts(QStringLiteral("DTC"), 85);
    setCaption(Lang[85]);
    setTwipsGeometry(2000, 0, 9880, 8500);
    WriteLog(QStringLiteral("Form DTC successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmDTC::InitDTCForm()
{
    // Removes the rows with their items; the columns stay.
    fgdDTC->setRowCount(0);
    fgdPDTC->setRowCount(0);
    fgdFFData->setRowCount(0);
}
