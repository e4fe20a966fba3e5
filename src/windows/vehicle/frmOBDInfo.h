// The vehicle information window (modal): the car identified through the chained make, model,
// engine and ECU lists of the vehicle table, the model year, the fuel and the connector location
// on a picture, saved with what the connection learned into the support table; the second tab
// lists the support records and deletes them.
#pragma once

#include "platform/FlexGrid.h"
#include "platform/Forms.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class frmOBDInfo : public QDialog, public FirstUse<frmOBDInfo>
{
    Q_OBJECT
public:
    frmOBDInfo();

    // Public operations in slot order.
    void Combo2_Click();
    void Command3_Click(); // Delete Selected
    void Form_Load();
    void CheckAll();
    void ComboINI();
    void EingabeManu();
    void MSFlexGrid1_Click();

    // Event handlers.
    void Combo3_Click();
    void Combo4_Click();
    void Combo5_Click();
    void Combo6_Click();
    void Combo7_Click();
    void Command1_Click(); // Save
    void Command2_Click(); // NEW
    void Command4_Click(); // Delete All
    void Label1_Click(int index);
    void SSTab1_Click();

    // Shown, modal, on its first page.
    void showFromFirstPage();

    // Whether a field counts as filled (shown in the colours of the protocol box).
    bool filled(const QWidget *field) const;

    QTabWidget *SSTab1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QGroupBox *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr, *Frame6 = nullptr,
              *Frame7 = nullptr, *Frame8 = nullptr, *Frame9 = nullptr, *Frame10 = nullptr, *Frame11 = nullptr,
              *Frame12 = nullptr;
    // Make, year, model, engine, ECU number, fuel.
    QComboBox *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr, *Combo5 = nullptr, *Combo6 = nullptr,
              *Combo7 = nullptr;
    // Interface, OBD standard, protocol, connector location, supported PIDs.
    QLineEdit *Text8 = nullptr, *Text9 = nullptr, *Text10 = nullptr, *Text11 = nullptr, *Text12 = nullptr;
    QLabel *Picture1 = nullptr;
    std::array<QLabel *, 9> Label1{}; // markers 1 to 8 on the picture
    QPushButton *Command1 = nullptr, *Command2 = nullptr;

    // Tab 1.
    FlexGrid *MSFlexGrid1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text4 = nullptr;
    QPushButton *Command3 = nullptr, *Command4 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void layOut();
    QList<QComboBox *> lists() const; // in the order CheckAll walks them
    void paintPrompt(QWidget *field);
    void paintFilled(QWidget *field);
    void resetList(QComboBox *list);
    void fill(QComboBox *list, const QStringList &values);
    bool manualEntry(QComboBox *list, int caption, int frame);
    bool typedTextsStorable();
    void showRecords();

    QColor PromptBackColor, PromptForeColor;
    QList<const QWidget *> m_filled;
    bool RowSelected = false;
    qint16 FirstSelRow = 0, LastSelRow = 0;
};
