// The decoder's results as the trouble-code window shows them: the codes in their grids, the
// freeze frame's lamp, fuel-system and code cells and rows, and what stands where a result is
// missing.
#include "obd/frmDTC.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "obd/MonitorStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

void frmDTC::showLampStatus(bool lampOn, int codes)
{
    fgdFFData->setText(1, 2, lampOn ? Lang[Text::YesWord] : Lang[Text::NoWord]);
    fgdFFData->setText(1, 3, lampOn ? Lang[Text::OnWord] : Lang[Text::OffWord]);
    // A count of 0 leaves the clear button as it was.
    if (lampOn || codes > 0)
        cmdClear->setEnabled(true);
}

void frmDTC::showFuelSystemStatus(quint8 first, quint8 second)
{
    m_frameFuelStatus = {first, second};
    fgdFFData->setText(3, 2, Lang[Text::FreezeFrameYes]); // the frame holds it
    fgdFFData->setText(3, 3, ByteToHex(first) + ByteToHex(second));
    // Only ever ticked here; the window's reset clears them.
    const auto tick = [](const std::array<QCheckBox *, 6> &states, quint8 value) {
        const int item = fuelStatusText(value).checkItem;
        if (item > 0 && states[item])
            states[item]->setChecked(true);
    };
    tick(chkFuel1, first);
    tick(chkFuel2, second);
}

void frmDTC::showTroubleCode(bool pending, int row, const QString &code)
{
    FlexGrid *grid = pending ? fgdPDTC : fgdDTC;
    grid->setText(row, 0, code);
    grid->setText(row, 1, codeText(code));
}

void frmDTC::forgetTroubleCodes(bool pending)
{
    FlexGrid *grid = pending ? fgdPDTC : fgdDTC;
    for (int row = 1; row < kGridRows; ++row) {
        grid->setText(row, 0, QString());
        grid->setText(row, 1, QString());
    }
    grid->setText(1, 1, Lang[Text::NoCodesStoredMessage]); // none, until the answer lists its codes
}

void frmDTC::showResultMissing(const QString &request, const QString &text, const QString &brief, const QString &tip)
{
    if (request == QLatin1String("0101")) {
        fgdFFData->setText(1, 3, brief); // the lamp's cell: neither on nor off
        fgdFFData->setCellToolTip(1, 3, tip);
        return;
    }
    if (request.startsWith(QLatin1String("0202"))) {
        // The freeze frame's code, and above the grid why there is none in place of "no data".
        fgdFFData->setText(2, 3, brief);
        fgdFFData->setCellToolTip(2, 3, tip);
        if (!text.isEmpty())
            showFreezeFrameRefused(text);
        return;
    }
    if (request != QLatin1String("03") && request != QLatin1String("07"))
        return;
    // After the codes the answer gave, in place of "No DTCs stored" when it gave none.
    FlexGrid *grid = request == QLatin1String("07") ? fgdPDTC : fgdDTC;
    for (int row = 1; row < kGridRows; ++row) {
        if (grid->text(row, 0).isEmpty()) {
            grid->setText(row, 1, text);
            return;
        }
    }
}

void frmDTC::enableClear()
{
    cmdClear->setEnabled(true);
}

void frmDTC::enableFreezeFrameClear()
{
    cmdClearFF->setEnabled(true);
}

void frmDTC::enableFrameChoice()
{
    Combo1->setEnabled(true);
}

void frmDTC::showFreezeFrame(const std::optional<QString> &code)
{
    if (!code) {
        fgdFFData->setText(2, 2, Lang[Text::FreezeFrameNo]);
        return;
    }
    fgdFFData->setText(2, 3, *code);
    fgdFFData->setText(2, 2, Lang[Text::FreezeFrameYes]);
    showFreezeFrameCode(*code);
}

void frmDTC::showFreezeFrameRow(int row, const std::array<QString, 5> &cells)
{
    for (int column = 0; column < 5; ++column)
        fgdFFData->setText(row, column, cells[column]);
}

void frmDTC::nameUnit(const QString &name)
{
    const auto named = [&name](const QString &caption) { return ComposedText::qualified(caption, name); };
    fmeDTC->setTitle(named(Lang[Text::CurrentCodesCaption]));
    fmePDTC->setTitle(named(Lang[Text::PendingCodesCaption]));
    ffmeDTC->setTitle(named(Lang[Text::FreezeFrameCodeCaption]));
    fmeFF_StoredData->setTitle(named(Lang[Text::FreezeFrameDataCaption]));
}

void frmDTC::showCodesPage()
{
    SSTab1->setCurrentIndex(0);
}
