/*
 * Builds a dialog of two bit-order choices and an inversion box, stacked in one column.
 */
#include "tools/PrefencesBinary.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

PrefencesBinary::PrefencesBinary()
    : Option1(new QRadioButton(QStringLiteral("MSB > LSB (Standard)"), this))
    , Option2(new QRadioButton(QStringLiteral("LSB > MSB"), this))
    , Check1(new QCheckBox(QStringLiteral("Inverted"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Option1);
    layout->addWidget(Option2);
    layout->addWidget(Check1);
    // Radio buttons with one parent exclude each other, so one stays chosen from here on.
    Option1->setChecked(true);
}
