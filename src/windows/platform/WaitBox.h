// The wait box: a plain window with a caption and one label, shown at start-up and at exit.
#pragma once

#include "platform/Forms.h"

#include <QWidget>

class QLabel;

class WaitBox : public QWidget, public FirstUse<WaitBox>
{
    Q_OBJECT
public:
    WaitBox();
    void Form_Load() {}

    void showStartUp(); // "KELVARO - " & PleaseWaitTitle with the loading lines
    void showExit();    // "KELVARO - " & ProgramEndTitle with the closing lines

    // The box's text, which a search adds what it found to.
    QString message() const;
    void setMessage(const QString &text);

    QLabel *messageLabel = nullptr;

private:
    void showWith(const QString &caption, int a, int b, int c);
};
