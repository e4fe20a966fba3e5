// The setup of the character table's Binary column: bit order and inversion. The choice lives in
// the dialog while it exists; OK hides it and rebuilds the table.
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

class PreferencesBinary : public QDialog, public FirstUse<PreferencesBinary>
{
    Q_OBJECT
public:
    PreferencesBinary();
    void Form_Load();

    void OKButton_Click();

    // The bit order and inversion the table shows binary numbers in; taken back to the standard:
    // the most significant bit first, not inverted.
    bool lsbFirst() const;
    bool inverted() const;
    void takeStandardOrder();

    QWidget *backgroundPanel = nullptr;     // background of the controls
    QRadioButton *msbFirstOption = nullptr; // "MSB > LSB (Standard)"
    QRadioButton *lsbFirstOption = nullptr; // "LSB > MSB"
    QCheckBox *invertedCheckBox = nullptr;  // "Inverted"
    QPushButton *OKButton = nullptr;

    // The close box (and Escape) destroy the dialog without a rebuild.
    void reject() override;
};
