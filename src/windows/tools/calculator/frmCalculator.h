// The bit/hex calculator: one 16-bit value as sixteen bit boxes, a hexadecimal and a decimal
// entry and four large hexadecimal digits, kept in step; the chosen PID's value of the typed bytes
// on the LED readout with its unit.
#pragma once

#include "platform/Forms.h"
#include "platform/ToolWindow.h"
#include "tools/calculator/CalculatorPids.h"

#include <array>

class LedReadout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class frmCalculator : public ToolWindow, public FirstUse<frmCalculator>
{
    Q_OBJECT
public:
    // The settings of the window's left and top edges.
    inline static const QString kKeyX = QStringLiteral("CalculatorX"), kKeyY = QStringLiteral("CalculatorY");

    frmCalculator();
    void Form_Load();
    // Every unload stores the window's place first.
    void discard();

    // Public operations in slot order.
    // Rewrites the hexadecimal and decimal texts and the digits from the boxes, then evaluates.
    void CalculateHex();
    // The readout shows text right-aligned on its six places.
    void Anzeige1(const QString &text);
    // Fills the PID list and picks its first entry.
    void InitCombo();

    // Event handlers. The keys are the toolkit's key codes with their modifiers.
    void PID_Click();
    void hexEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void decimalEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void hexEdit_GotFocus();
    void decimalEdit_GotFocus();

    // The value the boxes hold.
    int value() const;

    std::array<QCheckBox *, 16> bitBoxes{};     // bitBoxes[k] is bit k
    std::array<QLabel *, 16> bitNumberLabels{}; // "F" under bit 15 first
    std::array<QLabel *, 4> hexDigitLabels{};   // most significant first
    std::array<QLabel *, 3> hexLabels{};        // "HEX": beside the entry, right and left of the digits
    std::array<QLabel *, 3> bitRowLabels{};     // the bit-row panel, "Bit" right and left
    QLabel *decimalLabel = nullptr;             // "DEC"
    QLabel *readoutPanel = nullptr;             // behind the readout and its unit
    QLineEdit *hexEdit = nullptr, *decimalEdit = nullptr;
    LedReadout *valueReadout = nullptr;
    QLabel *lblGen1 = nullptr;
    QComboBox *PID = nullptr;

    const CalculatorEvaluation &evaluation() const { return m_evaluation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CalcPIDValue();
    // Ticks the boxes from the two bytes.
    void setBits(int high, int low);
    void setInputsEnabled(bool enabled);
    // A rejected key: every view rewritten from the boxes and the entry's text selected.
    void restore(QLineEdit *entry);

    CalculatorEvaluation m_evaluation;
};
