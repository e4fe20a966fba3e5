// Another window of the floor.
#pragma once

class frmOther : public QDialog, public FirstUse<frmOther>
{
public:
    void cmdGo_Click();
    QString value() const;
    QLineEdit *txtValue = nullptr;
    QPushButton *cmdGo = nullptr;
};
