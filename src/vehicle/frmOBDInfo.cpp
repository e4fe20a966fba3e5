#include "vehicle/frmOBDInfo.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

#include <QTabWidget>
#include <QVBoxLayout>

frmOBDInfo::frmOBDInfo()
    : SSTab1(new QTabWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    SSTab1->addTab(new QWidget, QString());
    SSTab1->addTab(new QWidget, QString());
}

void frmOBDInfo::Form_Load()
{
    LoadWindowTexts(QStringLiteral("OBDINFO"), 326);
    setWindowTitle(Lang[326]);
}
