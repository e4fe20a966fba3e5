// The vehicle information window (shown modally from the main window so far).
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QTabWidget;

class frmOBDInfo : public QDialog, public FirstUse<frmOBDInfo>
{
    Q_OBJECT
public:
    frmOBDInfo();
    void Form_Load();

    QTabWidget *SSTab1 = nullptr;
};
