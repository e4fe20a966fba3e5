/*
 * Lays out the hint dialog and stores the user's answer in the settings. layOut places the
 * controls for one hint, showing the dialog loads the state of its box, and a button saves under a
 * key made from HintNumber before closing. HintNumber must therefore stay the same while the
 * dialog is open.
 */
#include "platform/frmInfo.h"

#include "common/General.h"
#include "platform/Hints.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::toPx(left), Twips::toPx(top), Twips::toPx(width), Twips::toPx(height));
}

QString settingKey()
{
    // With HintNumber 4 the key is "InfoMessage4"; the Yes and No answers add "_YesNo" to it, so
    // they never overwrite the box's state.
    return QStringLiteral("InfoMessage") + QString::number(HintNumber);
}

} // namespace

frmInfo::frmInfo()
    : hintLabel(new QLabel(this))
    , dontShowAgainBox(
          new QCheckBox(LangOr(Text::DoNotShowAgainCaption, QStringLiteral("Don't show this info again !")), this))
    , okButton(new QPushButton(QStringLiteral("OK"), this))
    , yesButton(new QPushButton(LangOr(Text::SupportedYes, QStringLiteral("Yes")), this))
    , noButton(new QPushButton(LangOr(Text::SupportedNo, QStringLiteral("No")), this))
{
    setWindowTitle(QStringLiteral("Information"));
    // Design geometry; ShowHint sets the tops, the height and the left of okButton per hint.
    setFixedSize(Twips::toPx(5175), Twips::toPx(1665));
    hintLabel->setGeometry(twipsRect(120, 120, 4935, 660));
    hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintLabel->setWordWrap(true);
    dontShowAgainBox->setGeometry(twipsRect(120, 840, 3480, 375));
    okButton->setGeometry(twipsRect(1920, 840, 1215, 375));
    yesButton->setGeometry(twipsRect(1200, 840, 1215, 375));
    noButton->setGeometry(twipsRect(2760, 840, 1215, 375));
    okButton->setDefault(true);

    connect(okButton, &QPushButton::clicked, this, &frmInfo::okButton_Click);
    connect(yesButton, &QPushButton::clicked, this, &frmInfo::yesButton_Click);
    connect(noButton, &QPushButton::clicked, this, &frmInfo::noButton_Click);
}

void frmInfo::layOut(const Hint &h)
{
    struct Style { int top; int height; };
    static constexpr Style kStyles[] = {{480, 1305}, {840, 1665}, {1200, 2025}};
    // The style counts from 1 and the table from 0, with no range check: h.style must be 1, 2 or
    // 3.
    const Style s = kStyles[h.style - 1];
    const int top = Twips::toPx(s.top);
    for (QWidget *control : {static_cast<QWidget *>(okButton), static_cast<QWidget *>(yesButton),
                             static_cast<QWidget *>(noButton), static_cast<QWidget *>(dontShowAgainBox)})
        control->move(control->x(), top);
    setFixedHeight(Twips::toPx(s.height));
    // The label fills the space above the buttons less a gap of 60 twips. For style 2 that is 56 -
    // 8 - 4 = 44 pixels, the 660 twips of the design.
    hintLabel->resize(hintLabel->width(), top - hintLabel->y() - Twips::toPx(60));

    okButton->setVisible(!h.yesNo);
    yesButton->setVisible(h.yesNo);
    noButton->setVisible(h.yesNo);

    // The box ends at 3600 twips, so OK moves right to 3720 beside it; without the box OK stands
    // in the middle.
    okButton->move(Twips::toPx(h.checkBox ? 3720 : 1920), okButton->y());
    dontShowAgainBox->setVisible(h.checkBox);

    hintLabel->setText(h.text);
    setWindowTitle(h.title);
}

void frmInfo::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    yesButton->setText(Lang[Text::YesWord]);
    noButton->setText(Lang[Text::NoWord]);
}

void frmInfo::Form_Activate()
{
    // A missing or non-numeric entry counts as 0 and leaves the box clear.
    dontShowAgainBox->setChecked(Settings::get(settingKey(), QStringLiteral("0")).toInt() == 1);
}

void frmInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmInfo::okButton_Click()
{
    Settings::save(settingKey(), dontShowAgainBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    closeAndUnload(Accepted);
}

void frmInfo::yesButton_Click()
{
    // Yes and No both close with Accepted, so the answer can be told only from this entry.
    Settings::save(settingKey() + QStringLiteral("_YesNo"), QStringLiteral("1"));
    closeAndUnload(Accepted);
}

void frmInfo::noButton_Click()
{
    Settings::save(settingKey() + QStringLiteral("_YesNo"), QStringLiteral("0"));
    closeAndUnload(Accepted);
}

void frmInfo::reject()
{
    // Escape and closing the window arrive here through QDialog, so they unload the dialog as the
    // buttons do.
    closeAndUnload(Rejected);
}

void frmInfo::closeAndUnload(int result)
{
    // The result is set and the dialog hidden before it is unloaded.
    QDialog::done(result);
    unload();
}
