// Phase 1 of discovery: which control units answer "0100", under which names, and which one the
// user works with.
#include "frame/General.h"
#include "frame/frmMain.h"
#include "link/DiagView.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "link/frmCounter.h"
#include "obd/Discovery.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/frmECU.h"
#include "platform/SerialPortControl.h"

#include <QComboBox>

namespace {

// The list of the unit dialog rebuilt from the units of the last pass, the first one selected.
void listUnits()
{
    frmECU &dialog = frmECU::instance();
    dialog.Combo1->clear();
    frmMain::instance().InitMainForm();
    for (int k = 1; k <= qMin(ECUCount, kMaxUnits); ++k) {
        const std::optional<QString> address = unitAddress(ProtocolClass, ECUHeader1[k], ECUHeader2[k], ECUHeader3[k]);
        if (!address)
            continue;
        if (const std::optional<QString> entry = unitEntry(ProtocolClass, *address, dialog.Combo1->count()))
            dialog.addEntry(*entry);
    }
    dialog.Combo1->setCurrentIndex(0);
}

} // namespace

namespace Discovery {

bool SearchControlUnits()
{
    for (int i = 0; i <= kMaxUnits; ++i)
        ECUHeader1[i] = ECUHeader2[i] = ECUHeader3[i] = QStringLiteral("0");
    ProtocolSearch protocol;

    for (;;) {
        NoDataReply = false;
        if (SelIF == 0)
            ProtocolClass = QStringLiteral("NOCAN");
        ECUCount = 0;
        ECUSearch = true;
        AddTraffic(QStringLiteral("Search available ECUs..."));
        SendCommand(true, QStringLiteral("0100"));
        ECUSearch = false;
        if (ErrorFlag || TimeoutFlag) {
            StopClosing();
            return false;
        }
        if (ECUCount > 0)
            listUnits();
        if (NoDataReply) {
            if (!ProtocolSearchTurn(protocol))
                return false;
            continue;
        }
        AdvanceProgress();

        if (SelIF == 1) {
            SendCommand(true, QStringLiteral("ATDP"));
            if (!Link::instance().Comm1->isOpen()) {
                StopClosing(); // closed under the request: no further pass on a closed port
                return false;
            }
            const QString shown = Link::instance().panelText(Link::stbLineFeed);
            if (shown != SavedPanelText) {
                SavedPanelText = shown;
                continue; // the protocol is known now: search again with its header layout
            }
            if (ErrorFlag || TimeoutFlag) {
                StopClosing(); // not left open with the idle caption
                return false;
            }
        }
        break;
    }

    if (frmCounter::isLoaded())
        frmCounter::instance().stop();
    view().pointerBusy(false);
    frmECU &dialog = frmECU::instance();
    dialog.exec();
    view().pointerBusy(true);
    for (const QString &entry : ECUEntries)
        AddTraffic(QStringLiteral("Found: ") + entry);
    return true;
}

} // namespace Discovery
