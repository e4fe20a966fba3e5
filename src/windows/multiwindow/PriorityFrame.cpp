#include "multiwindow/PriorityFrame.h"

#include "frame/MdiChild.h"
#include "platform/WindowHelpers.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

const QColor kBackground(255, 255, 192);

struct OptionDesign
{
    int index;
    const char *caption;
    int top;
    int width;
};

constexpr OptionDesign kOptions[] = {
    {1, "High      (Every scan)", 0, 2295},
    {2, "Middle   (Every 2'nd scan)", 240, 2295},
    {4, "Low      (Every 4'th scan)", 480, 2295},
    {8, "Lowest (Every 8'th scan)", 720, 2295},
    {16, "User      (Every 16'th scan)", 960, 2415},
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

QString PriorityFrame::userCaption(int n)
{
    const QString head = QStringLiteral("User      (Every ");
    if (n == 1)
        return QStringLiteral("User      (Every scan)");
    const char *ending = n == 2 ? "'nd scan)" : n == 3 ? "'rd scan)" : "'th scan)";
    return head + QString::number(n) + QLatin1String(ending);
}
