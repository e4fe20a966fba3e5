/*
 * Measures whether captions fit their controls and shrinks the fonts of those that do not. The
 * check depends on the kind of control: style metrics for buttons, text size for labels, title
 * width for group boxes. fitCaptions repeats it after each half-point step and gives up at the
 * smallest size, even if the caption is still too wide. Control sizes must be final before it
 * runs, as they go into the measurement.
 */
#include "platform/CaptionFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace CaptionFit {

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr int kGroupTitleMargins = 16; // the group box's frame and the blanks beside its title

// The caption as drawn: "&&" is an ampersand, a single "&" marks the mnemonic and is not drawn.
QString shownText(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An ampersand at the very end has nothing to mark and is kept. "Save && &Quit" is
        // measured as "Save & Quit".
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

int textWidth(const QWidget *control, const QString &caption)
{
    return control->fontMetrics().horizontalAdvance(shownText(caption));
}

bool buttonFits(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style is asked for the inner rectangle, because the border and padding around the text
    // depend on it.
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int needed = textWidth(button, button->text());
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    return needed <= contents.width();
}

bool indicatorButtonFits(const QAbstractButton *button, QStyle::PixelMetric indicator, QStyle::PixelMetric spacing)
{
    const QStyle *style = button->style();
    const int needed = style->pixelMetric(indicator, nullptr, button) + style->pixelMetric(spacing, nullptr, button)
                       + textWidth(button, button->text());
    return needed <= button->width();
}

bool labelFits(const QLabel *label)
{
    // Rich text is not measured and counts as fitting, so its font is left alone.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return true;
    // Wrapped text adapts to the width, so only the height it then needs decides.
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const int frame = 2 * label->frameWidth() + 2 * label->margin();
    const QSize text = label->fontMetrics().size(0, label->text()); // a line each for its line breaks
    return text.width() + frame <= label->width() && text.height() + frame <= label->height();
}

} // namespace

bool fits(const QWidget *control)
{
    if (const auto *button = qobject_cast<const QPushButton *>(control))
        return button->text().isEmpty() || buttonFits(button);
    if (const auto *box = qobject_cast<const QCheckBox *>(control))
        return box->text().isEmpty() || indicatorButtonFits(box, QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing);
    if (const auto *option = qobject_cast<const QRadioButton *>(control))
        return option->text().isEmpty()
               || indicatorButtonFits(option, QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_RadioButtonLabelSpacing);
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return labelFits(label);
    if (const auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title().isEmpty() || textWidth(group, group->title()) + kGroupTitleMargins <= group->width();
    return true;
}

void fitCaptions(QWidget *window)
{
    // The search goes through all levels, so controls inside groups are checked as well.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QWidget *parent = control->parentWidget();
        if (parent && parent->layout())
            continue; // sized by the layout, not by its place in the window
        QFont font = control->font();
        // A font sized in pixels reports -1 points and cannot be stepped down in points.
        if (fits(control) || font.pointSizeF() <= 0)
            continue;
        // A group's smaller title font is not handed down to the controls inside it.
        for (QWidget *inside : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            QFont own = inside->font();
            // Setting the size to its own value is not idle: it marks the size as chosen for this
            // control, which stops it from being inherited from the parent.
            own.setPointSizeF(own.pointSizeF());
            inside->setFont(own);
        }
        // The next size is tested before the step: 7.0 goes to 6.5 and 6.0, then stops, as 5.5 is
        // below the limit.
        while (!fits(control) && font.pointSizeF() - 0.5 >= kSmallestPoints) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            control->setFont(font);
        }
    }
}

} // namespace CaptionFit
