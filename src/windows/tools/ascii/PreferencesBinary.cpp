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
    Picture1 = background;
    Option1 = new QRadioButton(LangOr(Text::StandardBitOrderCaption, QStringLiteral("MSB > LSB (Standard)")), Picture1);
    Option2 = new QRadioButton(QStringLiteral("LSB > MSB"), Picture1);
    Check1 = new QCheckBox(LangOr(Text::InvertedBitsCaption, QStringLiteral("Inverted")), Picture1);
    OKButton = new QPushButton(QStringLiteral("OK"), Picture1);
    placeTwips(Option1, 120, 120, 2415, 255);
    placeTwips(Option2, 120, 420, 2415, 255);
    placeTwips(Check1, 120, 720, 2415, 255);
    placeTwips(OKButton, 720, 1140, 1215, 375);
    OKButton->setToolTip(LangOr(Text::BinarySetupOkTip, QStringLiteral("Save settings and close window")));
    OKButton->setDefault(true);
    Option1->setChecked(true);
    connect(OKButton, &QPushButton::clicked, this, &PreferencesBinary::OKButton_Click);
}

void PreferencesBinary::Form_Load()
{
    WindowHelpers::makeTopmost(this);
}

bool PreferencesBinary::lsbFirst() const
{
    return Option2->isChecked();
}

bool PreferencesBinary::inverted() const
{
    return Check1->checkState() == Qt::Checked;
}

void PreferencesBinary::takeStandardOrder()
{
    Option1->setChecked(true);
    Option2->setChecked(false);
    Check1->setChecked(false);
}

void PreferencesBinary::OKButton_Click()
{
    hide();
    if (frmASCIITable::isLoaded())
        frmASCIITable::instance().Form_Load();
}

void PreferencesBinary::reject()
{
    QDialog::reject();
    unload();
}
