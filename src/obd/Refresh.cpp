// Discovery on a working link, as far as it goes so far: the control-unit search with "0100".
// The protocol choice and the supported tables come with the discovery itself.
#include "frame/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "link/frmCounter.h"
#include "obd/ObdState.h"
#include "obd/frmECU.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

void frmMDI::Refresh()
{
    if (frmCounter::isLoaded())
        frmCounter::instance().stop();
    frmMain &main = frmMain::instance();
    main.ProgressBar1->setValue(10);

    // Old headers are wiped so that a pass with fewer units leaves no address from the one before.
    for (int i = 0; i <= 16; ++i)
        ECUHeader1[i] = ECUHeader2[i] = ECUHeader3[i] = QStringLiteral("0");
    NoDataReply = false;
    if (SelIF == 0)
        ProtocolClass = QStringLiteral("NOCAN");
    ECUCount = 0;
    // Marks the request as a unit search and must be set, like the zero count, before SendCommand.
    // The results are read right after that call, so the answers have to be handled by the time it
    // returns.
    ECUSearch = true;
    AddTraffic(QStringLiteral("Search available ECUs..."));
    SendCommand(true, QStringLiteral("0100"));
    ECUSearch = false;
    main.InitMainForm();
    main.ProgressBar1->setValue(50);

    if (TimeoutFlag || NoDataReply || ECUCount == 0) {
        ClosePort();
        return;
    }

    QComboBox *units = frmECU::instance().Combo1;
    units->clear();
    // The header arrays are read up to slot 16 only, even if more units were counted.
    for (int k = 1; k <= qMin(ECUCount, 16); ++k) {
        // A CAN11 address is spread over two parts: "7" and "E8" give &H7E8. Other protocols use
        // the third part alone.
        const QString address = ProtocolClass == QLatin1String("CAN11") ? ECUHeader1[k] + ECUHeader2[k] : ECUHeader3[k];
        // A unit that answered more than once is listed once.
        if (units->findText(QStringLiteral("&H") + address, Qt::MatchStartsWith) < 0)
            units->addItem(QStringLiteral("&H") + address + QStringLiteral(" ECU"));
    }
    units->setCurrentIndex(0);
    main.ProgressBar1->setValue(100);

    frmControl &control = frmControl::instance();
    control.cmdConnect->setText(Lang[10]);
    control.cmdConnect->setEnabled(true);
    control.cmdClosePort->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!SimulationMode)
        main.cmdHelpus->setEnabled(true);
}
