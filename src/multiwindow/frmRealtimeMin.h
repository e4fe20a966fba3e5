// The master live-value window.
#pragma once

#include "platform/Forms.h"

#include <QWidget>

class QLabel;

class frmRealtimeMin : public QWidget, public FirstUse<frmRealtimeMin>
{
    Q_OBJECT
public:
    frmRealtimeMin();
    void Form_Load();

    // Created in the constructor as a child, so Qt deletes it with the window.
    QLabel *Label2;
};
