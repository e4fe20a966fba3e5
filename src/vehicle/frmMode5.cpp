#include "vehicle/frmMode5.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

#include <QComboBox>
#include <QProgressBar>
#include <QTableWidget>
#include <QVBoxLayout>

frmMode5::frmMode5()
    : O2Sensor(new QComboBox(this))
    , ProgressBar1(new QProgressBar(this))
    , MSFlexGrid1(new QTableWidget(0, 5, this))
{
    O2Sensor->setEditable(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(O2Sensor);
    layout->addWidget(MSFlexGrid1);
    layout->addWidget(ProgressBar1);
}

void frmMode5::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form O2-Sensors !"));
    LoadWindowTexts(QStringLiteral("O2SENSORS"), 899);
    setCaption(Lang[902]);
    placeBesideControlPanel();
    InitMode5Grid();
    WriteLog(QStringLiteral("Form O2-Sensors successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmMode5::InitMode5Grid()
{
    MSFlexGrid1->setRowCount(10);
    for (int row = 0; row < 10; ++row) {
        MSFlexGrid1->setItem(row, 0, new QTableWidgetItem(QStringLiteral("$") + ByteToHex(quint8(row + 1))));
        for (int column = 1; column < MSFlexGrid1->columnCount(); ++column)
            MSFlexGrid1->setItem(row, column, new QTableWidgetItem);
    }
}

void frmMode5::UpdateTIDSupported()
{
}
