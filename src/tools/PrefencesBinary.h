// The bit-order options of the ASCII table.
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

class PrefencesBinary : public QDialog, public FirstUse<PrefencesBinary>
{
    Q_OBJECT
public:
    PrefencesBinary();
    void Form_Load() {}

    QRadioButton *Option1 = nullptr; // "MSB > LSB (Standard)"
    QRadioButton *Option2 = nullptr; // "LSB > MSB"
    QCheckBox *Check1 = nullptr;     // "Inverted"
};
