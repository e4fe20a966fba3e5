/*
 * Holds the bit order and inversion for the character table in its own controls, with no copy
 * elsewhere. The table reads them through lsbFirst() and inverted() while it builds its rows, so
 * OK has to keep the dialog alive, while closing it gives the choice up.
 */
#include "tools/ascii/PreferencesBinary.h"

#include "common/General.h"
#include "platform/MdiChild.h"
#include "platform/WindowHelpers.h"
#include "tools/ascii/frmASCIITable.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

PreferencesBinary::PreferencesBinary()
{
    setWindowTitle(LangOr(Text::BinarySetupTitle, QStringLiteral("Setup Binary")));
    setFixedSize(Twips::toPx(2655), Twips::toPx(1695));
    auto *background = placedTwips<QFrame>(this, 0, 0, 2655, 1695);
    background->setFrameShape(QFrame::StyledPanel);
    backgroundPanel = background;
    msbFirstOption = new QRadioButton(LangOr(Text::StandardBitOrderCaption, QStringLiteral("MSB > LSB (Standard)")),
                                      backgroundPanel);
    lsbFirstOption = new QRadioButton(QStringLiteral("LSB > MSB"), backgroundPanel);
    invertedCheckBox =
        new QCheckBox(LangOr(Text::InvertedBitsCaption, QStringLiteral("Inverted")), backgroundPanel);
    OKButton = new QPushButton(QStringLiteral("OK"), backgroundPanel);
    placeTwips(msbFirstOption, 120, 120, 2415, 255);
    placeTwips(lsbFirstOption, 120, 420, 2415, 255);
    placeTwips(invertedCheckBox, 120, 720, 2415, 255);
    placeTwips(OKButton, 720, 1140, 1215, 375);
    OKButton->setToolTip(LangOr(Text::BinarySetupOkTip, QStringLiteral("Save settings and close window")));
    OKButton->setDefault(true);
    // Radio buttons with the same parent exclude each other, so exactly one order is chosen from
    // the start.
    msbFirstOption->setChecked(true);
    connect(OKButton, &QPushButton::clicked, this, &PreferencesBinary::OKButton_Click);
}

void PreferencesBinary::Form_Load()
{
    WindowHelpers::makeTopmost(this);
}

bool PreferencesBinary::lsbFirst() const
{
    return lsbFirstOption->isChecked();
}

bool PreferencesBinary::inverted() const
{
    return invertedCheckBox->checkState() == Qt::Checked;
}

// Checking the first button is what clears the second, as Qt does not let the checked button of an
// exclusive group be unchecked directly.
void PreferencesBinary::takeStandardOrder()
{
    msbFirstOption->setChecked(true);
    lsbFirstOption->setChecked(false);
    invertedCheckBox->setChecked(false);
}

void PreferencesBinary::OKButton_Click()
{
    // Hiding ends the modal exec() but keeps the controls, which Form_Load() reads next.
    hide();
    // Asking isLoaded() first avoids touching instance() for a table that is not open.
    if (frmASCIITable::isLoaded())
        frmASCIITable::instance().Form_Load();
}

void PreferencesBinary::reject()
{
    QDialog::reject();
    unload();
}
