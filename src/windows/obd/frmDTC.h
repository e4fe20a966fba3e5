// The trouble-code window: stored and pending codes with their texts, the freeze frame of a chosen
// frame number, the selectors the texts are looked up with, and the clear buttons.
#pragma once

#include "obd/ObdState.h"
#include "platform/FlexGrid.h"
#include "platform/Forms.h"
#include "platform/MdiChild.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

class frmDTC : public MdiChild, public FirstUse<frmDTC>
{
    Q_OBJECT
public:
    static constexpr int kGridRows = kCodeGridRows; // row 0 holds the headers

    frmDTC();
    void discard() { MdiChild::discard(); }

    // Public operations in slot order.
    void InitDTCForm();
    // The control panel's lamp and its MIL, code and freeze-frame readouts back to unknown: the part
    // of InitDTCForm that holds whether or not this window is loaded.
    static void resetControlPanelReadout();
    void cmdClear_Click();
    void Form_Load();

    // Event handlers.
    void cmdClearFF_Click();
    void Combo1_Click();
    void ManCombo_Change(); // also the list choice
    void RefreshButton_Click();

    // The code's text looked up with the three selectors.
    QString codeText(const QString &code) const;
    // Shows the freeze-frame code with its text and the keys of the lookup.
    void showFreezeFrameCode(const QString &code);
    // lblFF_DTC while no freeze-frame code is shown: Text::NoFreezeFrameDataMessage, a blank and the frame item.
    QString noFreezeFrameText() const;
    // The number of the chosen frame: characters 8 and 9 of "Frame #0A".
    QString chosenFrame() const;
    // The code label and its heading when the frame holds no code (or did not answer).
    void showNoFreezeFrameCode();
    // The code label when the unit refused the frame's code: why, in place of "no data".
    void showFreezeFrameRefused(const QString &why);
    bool freezeFrameRefusalShown() const { return !m_refusalShown.isEmpty(); }
    // The freeze frame's marks of the lamp, as the control panel shows it (the lamp of now: a
    // freeze frame holds none).
    void showFreezeFrameSupport();

    // What the window shows, as the reports take it: a row of the stored or pending codes and of
    // the freeze frame (from 1), whether a freeze-frame code is shown, a fuel system's name and
    // the status the freeze frame holds for it (1, 2; empty without one).
    std::array<QString, 2> codeRow(bool pending, int row) const;
    std::array<QString, 5> freezeFrameRow(int row) const;
    bool freezeFrameCodeShown() const;
    QString freezeFrameFuelStatus(int system) const;

    // The simulated car: on, the selectors held at the generic English texts; off, the maker's
    // selector free again and the program's language back.
    void holdSelectorsForSimulation(bool on);
    // The maker's selector free, the fuel system's held, as without a connected car.
    void releaseSelectors();
    // The demonstration's codes in the stored or pending grid, with their generic English texts.
    void showSimulatedCodes(bool pending, const QStringList &codes);
    // Both grids back to their headers, the clear buttons off.
    void clearSimulatedCodes();
    QString fuelSystemName(int system) const;

    // What the decoder read, shown: the lamp's cells of the freeze frame (and the clear button
    // when there is something to clear), the fuel systems' status the freeze frame holds, a code
    // in its grid's row or a grid emptied for the codes to come, the freeze frame's code (none:
    // not stored) and rows.
    void showLampStatus(bool lampOn, int codes);
    void showFuelSystemStatus(quint8 first, quint8 second);
    void showTroubleCode(bool pending, int row, const QString &code);
    void forgetTroubleCodes(bool pending);
    void showFreezeFrame(const std::optional<QString> &code);
    void showFreezeFrameRow(int row, const std::array<QString, 5> &cells);
    // In place of the result of `request` (0101, 0202…, 03, 07; others are not shown here): the
    // brief text in a narrow cell with the whole one as its tool tip `tip`, the whole one else.
    void showResultMissing(const QString &request, const QString &text, const QString &brief, const QString &tip);
    void enableClear();
    void enableFreezeFrameClear();
    void enableFrameChoice();
    // The frames' titles name the control unit read.
    void nameUnit(const QString &name);
    void showCodesPage();

    QTabWidget *SSTab1 = nullptr;
    QWidget *Picture1 = nullptr, *Picture2 = nullptr;

    // Tab 0: codes.
    QGroupBox *fmeDTCControl = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *RefreshButton = nullptr;
    // Code-text selectors: manufacturer, language and fuel type.
    QComboBox *ManCombo = nullptr, *LanCombo = nullptr, *FuelCombo = nullptr;
    std::array<QLabel *, 3> Label3{}; // captions of the manufacturer, fuel and language selectors
    QGroupBox *fmeDTC = nullptr, *fmePDTC = nullptr;
    FlexGrid *fgdDTC = nullptr, *fgdPDTC = nullptr;

    // Tab 1: freeze frame.
    QGroupBox *ffmeDTC = nullptr;
    QLabel *lblFF_DTC = nullptr;
    QGroupBox *fmeFF_StoredData = nullptr;
    QComboBox *Combo1 = nullptr; // freeze-frame choice, "Frame #" & two hex digits
    FlexGrid *fgdFFData = nullptr;
    QLabel *lblFuelSystem = nullptr;
    QGroupBox *fmeFuel = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    std::array<QCheckBox *, 6> chkFuel1{}, chkFuel2{}; // items 1 to 5
    QGroupBox *ffmeDTCControl = nullptr;
    QPushButton *cmdClearFF = nullptr;
    QLabel *Label4 = nullptr;

    // The Text::TroubleCodeTexts run as entries 1 to 40.
    std::array<QString, 41> HeadingText;

private:
    void layOut();
    void placeFrames();
    void setUpCodeGrid(FlexGrid *grid);
    void setUpFreezeFrameGrid();
    void writeFreezeFrameHeaders();
    void showLookupKeys();

    QString m_refusalShown; // the code label's refusal text, while it shows one
    // The fuel systems' status bytes of the freeze frame shown; none until its answer came.
    std::optional<std::array<quint8, 2>> m_frameFuelStatus;
};
