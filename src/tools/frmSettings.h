// The report header settings window (shown modally from the main window so far).
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class frmSettings : public QDialog, public FirstUse<frmSettings>
{
    Q_OBJECT
public:
    frmSettings() = default;
    void Form_Load();
};
