// Windows of the shell.
#pragma once

class frmPanel : public MdiChild, public FirstUse<frmPanel>
{
public:
    QLabel *lblState = nullptr;
    QString state() const;
};
