/*
 * Builds the frame window around one MDI area that fills its centre.
 */
#include "frame/frmMDI.h"

#include <QMdiArea>

frmMDI::frmMDI()
    : m_area(new QMdiArea(this))
{
    setCentralWidget(m_area);
}

void frmMDI::Form_Load()
{
}
