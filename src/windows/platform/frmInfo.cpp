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
    return QStringLiteral("InfoMessage") + QString::number(HintNumber);
}

} // namespace

frmInfo::frmInfo()
    : Label1(new QLabel(this))
    , Check1(new QCheckBox(LangOr(Text::DoNotShowAgainCaption, QStringLiteral("Don't show this info again !")), this))
    , Command1(new QPushButton(QStringLiteral("OK"), this))
    , Command2(new QPushButton(LangOr(Text::SupportedYes, QStringLiteral("Yes")), this))
    , Command3(new QPushButton(LangOr(Text::SupportedNo, QStringLiteral("No")), this))
{
    setWindowTitle(QStringLiteral("Information"));
    // Design geometry; ShowHint sets the tops, the height and the left of Command1 per hint.
    setFixedSize(Twips::toPx(5175), Twips::toPx(1665));
    Label1->setGeometry(twipsRect(120, 120, 4935, 660));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    Check1->setGeometry(twipsRect(120, 840, 3480, 375));
    Command1->setGeometry(twipsRect(1920, 840, 1215, 375));
    Command2->setGeometry(twipsRect(1200, 840, 1215, 375));
    Command3->setGeometry(twipsRect(2760, 840, 1215, 375));
    Command1->setDefault(true);

    connect(Command1, &QPushButton::clicked, this, &frmInfo::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmInfo::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmInfo::Command3_Click);
}

void frmInfo::layOut(const Hint &h)
{
    struct Style { int top; int height; };
    static constexpr Style kStyles[] = {{480, 1305}, {840, 1665}, {1200, 2025}};
    const Style s = kStyles[h.style - 1];
    const int top = Twips::toPx(s.top);
    for (QWidget *control : {static_cast<QWidget *>(Command1), static_cast<QWidget *>(Command2),
                             static_cast<QWidget *>(Command3), static_cast<QWidget *>(Check1)})
        control->move(control->x(), top);
    setFixedHeight(Twips::toPx(s.height));
    Label1->resize(Label1->width(), top - Label1->y() - Twips::toPx(60));

    Command1->setVisible(!h.yesNo);
    Command2->setVisible(h.yesNo);
    Command3->setVisible(h.yesNo);

    Command1->move(Twips::toPx(h.checkBox ? 3720 : 1920), Command1->y());
    Check1->setVisible(h.checkBox);

    Label1->setText(h.text);
    setWindowTitle(h.title);
}

void frmInfo::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    Command2->setText(Lang[Text::YesWord]);
    Command3->setText(Lang[Text::NoWord]);
}

void frmInfo::Form_Activate()
{
    Check1->setChecked(Settings::get(settingKey(), QStringLiteral("0")).toInt() == 1);
}

void frmInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmInfo::Command1_Click()
{
    Settings::save(settingKey(), Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    closeAndUnload(Accepted);
}

void frmInfo::Command2_Click()
{
    Settings::save(settingKey() + QStringLiteral("_YesNo"), QStringLiteral("1"));
    closeAndUnload(Accepted);
}

void frmInfo::Command3_Click()
{
    Settings::save(settingKey() + QStringLiteral("_YesNo"), QStringLiteral("0"));
    closeAndUnload(Accepted);
}

void frmInfo::reject()
{
    closeAndUnload(Rejected);
}

void frmInfo::closeAndUnload(int result)
{
    QDialog::done(result);
    unload();
}
