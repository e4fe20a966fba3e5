/*
 * Creates the unit list as an editable box, so text outside the list is possible.
 */
#include "obd/frmECU.h"

#include <QComboBox>

frmECU::frmECU()
    : Combo1(new QComboBox(this))
{
    Combo1->setEditable(true);
}
