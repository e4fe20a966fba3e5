#include "multiwindow/PriorityFrame.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "platform/MdiChild.h"
#include "platform/WindowHelpers.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <utility>

namespace {

const QColor kBackground(255, 255, 192);

struct OptionDesign
{
    int index;
    const char *caption;
    int text; // its text in the table (the user option's caption is composed: userCaption)
    int top;
    int width;
};

constexpr OptionDesign kOptions[] = {
    {1, "High      (Every scan)", Text::PriorityHighCaption, 0, 2295},
    {2, "Middle   (Every 2'nd scan)", Text::PriorityMiddleCaption, 240, 2295},
    {4, "Low      (Every 4'th scan)", Text::PriorityLowCaption, 480, 2295},
    {8, "Lowest (Every 8'th scan)", Text::PriorityLowestCaption, 720, 2295},
    {16, "User      (Every 16'th scan)", Text::PriorityUserNthScanCaption, 960, 2415},
};

void paintBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kBackground);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

PriorityFrame::PriorityFrame(QWidget *parent)
    : QGroupBox(QStringLiteral("Priority"), parent), m_group(new QButtonGroup(this))
{
    setToolTip(QStringLiteral("Select priority !"));
    paintBackground(this);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Picture2 = placedTwips<QWidget>(this, 120, 240, 2415, 1455);
    paintBackground(Picture2);
    QFont plain = font();
    plain.setBold(false);
    for (const OptionDesign &o : kOptions) {
        auto *button = placedTwips<QRadioButton>(Picture2, 0, o.top, o.width, 255);
        button->setText(QString::fromLatin1(o.caption));
        button->setFont(plain);
        QPalette bp = button->palette();
        bp.setColor(QPalette::WindowText, QColor(192, 0, 192));
        button->setPalette(bp);
        m_group->addButton(button, o.index);
        m_options[o.index] = button;
    }
    option(1)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &PriorityFrame::optionClicked);

    HScroll1 = placedTwips<QScrollBar>(Picture2, 0, 1200, 1575, 255);
    HScroll1->setOrientation(Qt::Horizontal);
    HScroll1->setRange(1, 32);
    HScroll1->setValue(16);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(1);
    HScroll1->hide();

    Command12 = placedTwips<QPushButton>(Picture2, 1680, 1200, 735, 255);
    Command12->setText(QStringLiteral("OK"));
    Command12->setToolTip(QStringLiteral("Save changes and close frame !"));
    hide();
}

void PriorityFrame::applyTexts()
{
    setTitle(LangOr(Text::PriorityCaption, QStringLiteral("Priority")));
    setToolTip(LangOr(Text::PriorityFrameTip, QStringLiteral("Select priority !")));
    for (const OptionDesign &o : kOptions)
        if (o.index != kUserIndex)
            option(o.index)->setText(LangOr(o.text, QString::fromLatin1(o.caption)));
    option(kUserIndex)->setText(userCaption(HScroll1->value()));
    Command12->setToolTip(LangOr(Text::PrioritySaveTip, QStringLiteral("Save changes and close frame !")));
}

QString PriorityFrame::userCaption(int n)
{
    if (n == 1)
        return LangOr(Text::PriorityUserEveryScanCaption, QStringLiteral("User      (Every scan)"));
    // Three texts for English's ordinal endings; a language without them writes one text thrice.
    const auto [text, design] = n == 2   ? std::pair{Text::PriorityUserSecondScanCaption, "User      (Every %1'nd scan)"}
                                : n == 3 ? std::pair{Text::PriorityUserThirdScanCaption, "User      (Every %1'rd scan)"}
                                         : std::pair{Text::PriorityUserNthScanCaption, "User      (Every %1'th scan)"};
    return ComposedText::fill(LangOr(text, QString::fromLatin1(design)), {QString::number(n)});
}
