/*
 * Fills and shows a small window whose label holds three progress lines. The start-up and exit
 * calls differ only in the caption and text numbers they hand to showWith; a search may later read
 * and replace the label's text.
 */
#include "platform/WaitBox.h"

#include "common/General.h"
#include "platform/WindowHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

WaitBox::WaitBox()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , messageLabel(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(messageLabel);
    setFixedSize(320, 110);
}

void WaitBox::showStartUp()
{
    showWith(QStringLiteral("KELVARO - ") + Lang[Text::PleaseWaitTitle], Text::LoadingSettingsWaitLine,
             Text::LoadingTextsWaitLine, Text::SearchingPortsWaitLine);
}

void WaitBox::showExit()
{
    showWith(QStringLiteral("KELVARO - ") + Lang[Text::ProgramEndTitle], Text::SavingSettingsWaitLine,
             Text::ClosingWindowsWaitLine, Text::GoodByeWaitLine);
}

QString WaitBox::message() const
{
    return messageLabel->text();
}

void WaitBox::setMessage(const QString &text)
{
    messageLabel->setText(text);
}

void WaitBox::showWith(const QString &caption, int a, int b, int c)
{
    setWindowTitle(caption);
    const QString dots = QStringLiteral("...");
    const QString crlf = QStringLiteral("\r\n");
    messageLabel->setText(Lang[a] + dots + crlf + Lang[b] + dots + crlf + Lang[c] + dots);
    // show() returns before the box is painted, so a caller that goes straight on working must let
    // events run for the text to appear.
    show();
}
