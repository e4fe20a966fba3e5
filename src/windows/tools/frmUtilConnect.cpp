// What a connect asks of the utilities window: the controls it locks while it runs, the options
// that show the interface and speed it found, and the simulation switch it holds off.
#include "tools/frmUtil.h"

#include "link/LinkState.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr quint32 kLineGrey = 0xC0C0C0;
constexpr quint32 kLineBlack = 0;
} // namespace

void frmUtil::lockForConnect(bool locked)
{
    // What a connect reads when it starts must not change under it: the interface, the units,
    // the ELM327's speed, the port (a removal renumbers the adapters after it) and the Bluetooth
    // LE adapters. Released, the speed options come back only for the ELM327.
    for (QRadioButton *option : optInterface)
        option->setEnabled(!locked);
    MetricOption->setEnabled(!locked);
    USOption->setEnabled(!locked);
    if (locked || SelIF == 1) {
        OptionBaud[3]->setEnabled(!locked);
        OptionBaud[4]->setEnabled(!locked);
        setLineColour(locked ? kLineGrey : kLineBlack);
    }
    cmdSelectPort->setEnabled(!locked);
    cmdFindPorts->setEnabled(!locked);
    cmdNetworkPort->setEnabled(!locked);
    cmdBlePort->setEnabled(!locked && cboBle->currentIndex() >= 0);
    cmdBleScan->setEnabled(!locked);
}

// The options' own handlers make the choice, as a click on them does.
void frmUtil::chooseInterface(int index)
{
    if (optInterface[index]->isChecked())
        optInterface_Click(index);
    else
        optInterface[index]->setChecked(true);
}

void frmUtil::chooseSpeedOption(int index)
{
    if (OptionBaud[index]->isChecked())
        OptionBaud_Click(index);
    else
        OptionBaud[index]->setChecked(true);
}

void frmUtil::showSpeedOption(int index)
{
    OptionBaud[index]->setChecked(true);
}

void frmUtil::enableSimulationSwitch(bool enabled)
{
    cmdDebugON->setEnabled(enabled);
}

QString frmUtil::searchStatus() const
{
    return lblFindPorts->text();
}
