// What the trouble-code window shows while the program runs against the simulated car: the
// selectors held at the generic English texts, and the demonstration's codes.
#include "obd/frmDTC.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "obd/DTCText.h"
#include "obd/DTCTextSelectors.h"
#include "platform/FlexGrid.h"

#include <QComboBox>
#include <QPushButton>

void frmDTC::holdSelectorsForSimulation(bool on)
{
    if (on) {
        ManCombo->setEnabled(false);
        FuelCombo->setEnabled(false);
        ManCombo->setEditText(DTCTextSelectors::kGeneric);
        FuelCombo->setEditText(DTCTextSelectors::kUnknownFuel);
        LanCombo->setEditText(QStringLiteral("ENGLISH"));
        return;
    }
    releaseSelectors();
    // Back to the program's language; with one that has no code texts of its own the selector
    // keeps its text ("ENGLISH" from switching on).
    const QString languageKey = DTCTextSelectors::languageKey(Language);
    if (languageKey != DTCTextSelectors::languages().constFirst())
        LanCombo->setEditText(languageKey);
}

void frmDTC::releaseSelectors()
{
    ManCombo->setEnabled(true);
    FuelCombo->setEnabled(false);
}

void frmDTC::showSimulatedCodes(bool pending, const QStringList &codes)
{
    LanCombo->setEditText(QStringLiteral("ENGLISH"));
    FlexGrid *grid = pending ? fgdPDTC : fgdDTC;
    for (int row = 1; row <= codes.size(); ++row) {
        const QString &code = codes[row - 1];
        grid->setText(row, 0, code);
        grid->setText(row, 1, GetDTCText(code, DTCTextSelectors::kGeneric, QStringLiteral("ENGLISH"),
                                         DTCTextSelectors::kUnknownFuel));
    }
    cmdClear->setEnabled(true);
}

void frmDTC::clearSimulatedCodes()
{
    cmdClear->setEnabled(false);
    cmdClearFF->setEnabled(false);
    for (FlexGrid *grid : {fgdDTC, fgdPDTC}) {
        grid->clearCells();
        grid->setText(0, 0, Lang[Text::CodeHeading] + QStringLiteral(" :"));
        grid->setText(0, 1, Lang[Text::DescriptionHeading] + QStringLiteral(" :"));
    }
}
