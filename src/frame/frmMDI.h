// The frame window: fixed size, holds the child windows, the serial port and the status bar.
#pragma once

#include "platform/Forms.h"

#include <QMainWindow>

class QMdiArea;

class frmMDI : public QMainWindow, public FirstUse<frmMDI>
{
    Q_OBJECT
public:
    frmMDI();
    void Form_Load();

    QMdiArea *mdiArea() const { return m_area; }

private:
    QMdiArea *m_area = nullptr;
};
