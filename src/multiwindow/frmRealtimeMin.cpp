/*
 * Builds the window around one child label; its load step does nothing.
 */
#include "multiwindow/frmRealtimeMin.h"

#include <QLabel>

frmRealtimeMin::frmRealtimeMin()
    : Label2(new QLabel(this))
{
}

void frmRealtimeMin::Form_Load()
{
}
