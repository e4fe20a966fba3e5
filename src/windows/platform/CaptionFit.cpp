#include "platform/CaptionFit.h"

#include "platform/FlexGrid.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QTextDocument>

namespace CaptionFit {

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr int kGroupTitleMargins = 16; // the group box's frame and the blanks beside its title

constexpr char kOwnToolTip[] = "captionFitOwnTip"; // a control's tool tip before a cut caption took it

// The caption as drawn: "&&" is an ampersand, a single "&" marks the mnemonic and is not drawn.
QString shownText(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

constexpr int kLineEditMargin = 2; // the blank a line edit keeps each side of its text

bool showsCaption(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    if (qobject_cast<const QLineEdit *>(control)
        && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)))
        return false; // the combo box or spin box it belongs to shows its text
    return qobject_cast<const QAbstractButton *>(control) || qobject_cast<const QLabel *>(control)
           || qobject_cast<const QGroupBox *>(control) || qobject_cast<const QTabBar *>(control)
           || qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control)
           || qobject_cast<const QPlainTextEdit *>(control);
}

// Whether the program alone sets the control's text; the user's typing is never refitted.
bool shownOnly(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->isReadOnly();
    if (const auto *list = qobject_cast<const QComboBox *>(control))
        return !list->isEditable();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return text->isReadOnly();
    return true;
}

// The caption of a control that shows one; a rich-text label's counts as none.
QString captionOf(const QWidget *control)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()) ? QString() : label->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    if (const auto *bar = qobject_cast<const QTabBar *>(control)) {
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i)
            tabs << bar->tabText(i);
        return tabs.join(QLatin1Char('\n'));
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text(); // an empty field shows its example
    if (const auto *list = qobject_cast<const QComboBox *>(control))
        return list->currentText();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return text->toPlainText();
    return {};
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
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // A caption on two lines is measured line by line, and its lines must fit the height too.
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    int needed = text.width();
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    const bool lines = button->text().contains(QLatin1Char('\n'));
    return needed <= contents.width() && (!lines || text.height() <= contents.height());
}

bool indicatorButtonFits(const QAbstractButton *button, QStyle::PixelMetric indicator, QStyle::PixelMetric spacing)
{
    const QStyle *style = button->style();
    const int needed = style->pixelMetric(indicator, nullptr, button) + style->pixelMetric(spacing, nullptr, button)
                       + textWidth(button, button->text());
    return needed <= button->width();
}

int labelFrame(const QLabel *label)
{
    return 2 * label->frameWidth() + 2 * label->margin();
}

bool labelFits(const QLabel *label)
{
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return true;
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const QSize text = label->fontMetrics().size(0, label->text()); // a line each for its line breaks
    return text.width() + labelFrame(label) <= label->width() && text.height() + labelFrame(label) <= label->height();
}

// The tabs side by side, without scroll buttons, within the tab control.
bool tabsFit(const QTabBar *bar)
{
    const QWidget *tabs = bar->parentWidget();
    return !tabs || bar->sizeHint().width() <= tabs->width();
}

bool lineEditFits(const QLineEdit *edit)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return true;
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins margins = edit->textMargins();
    const int room = edit->width() - 2 * frame - 2 * kLineEditMargin - margins.left() - margins.right();
    const QFontMetrics metrics = edit->fontMetrics();
    return metrics.horizontalAdvance(edit->text()) <= room
           && metrics.height() <= edit->height() - 2 * frame - margins.top() - margins.bottom();
}

bool comboFits(const QComboBox *list)
{
    if (list->currentText().isEmpty())
        return true;
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    const QFontMetrics metrics = list->fontMetrics();
    return metrics.horizontalAdvance(list->currentText()) + 2 * kLineEditMargin <= field.width()
           && metrics.height() <= field.height();
}

// A read-only text box shows all its lines without scrolling.
bool textBoxFits(const QPlainTextEdit *text)
{
    if (text->toPlainText().isEmpty())
        return true;
    const int frame = 2 * text->frameWidth();
    QTextDocument laidOut;
    laidOut.setDefaultFont(text->font());
    laidOut.setDocumentMargin(text->document()->documentMargin());
    laidOut.setPlainText(text->toPlainText());
    laidOut.setTextWidth(text->width() - frame);
    return laidOut.size().height() <= text->height() - frame;
}

// A group's smaller title font is not handed down to the controls inside it.
void keepInsideFonts(QWidget *control)
{
    for (QWidget *inside : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QFont own = inside->font();
        own.setPointSizeF(own.pointSizeF());
        inside->setFont(own);
    }
}

void setPoints(QWidget *control, double points)
{
    QFont font = control->font();
    if (font.pointSizeF() == points)
        return;
    if (qobject_cast<QGroupBox *>(control))
        keepInsideFonts(control);
    font.setPointSizeF(points);
    control->setFont(font);
}

// From the design size down, half a point at a time, to the first size that fits; whether one
// did.
bool shrink(QWidget *control, double from)
{
    setPoints(control, from);
    bool whole = fits(control);
    for (double points = from; !whole && points - 0.5 >= kSmallestPoints;) {
        points -= 0.5;
        setPoints(control, points);
        whole = fits(control);
    }
    return whole;
}

QFont designSized(const QWidget *control, double designPoints)
{
    QFont font = control->font();
    font.setPointSizeF(designPoints);
    return font;
}

// The room a caption has: the control's size; the tabs have their tab control's width.
QSize roomOf(const QWidget *control)
{
    if (qobject_cast<const QTabBar *>(control) && control->parentWidget())
        return control->parentWidget()->size();
    return control->size();
}

// What a control's caption was fitted to.
struct Fitted
{
    double designPoints; // its font size at the load
    QString caption;
    QFont font; // its font then, at the design size
    QSize room; // its size then (a tab bar's: its tab control's)
    bool whole; // whether the caption then fitted

    static Fitted now(const QWidget *control, double designPoints, bool whole)
    {
        return {designPoints, captionOf(control), designSized(control, designPoints), roomOf(control), whole};
    }
    bool holds(const QWidget *control) const
    {
        return caption == captionOf(control) && font == designSized(control, designPoints)
               && room == roomOf(control);
    }
};

// Lays the window out as it will be shown: controls in layouts take their final sizes.
void layOut(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window; w; w = w->parentWidget())
        chain.prepend(w);
    for (QWidget *w : chain)
        if (QLayout *layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
}

// A caption that no font fits is read in the tool tip; the control's own tip comes back once
// its caption fits again.
void showWholeInToolTip(QWidget *control, bool fitted)
{
    const QVariant own = control->property(kOwnToolTip);
    if (!fitted) {
        if (!own.isValid())
            control->setProperty(kOwnToolTip, control->toolTip());
        control->setToolTip(shownText(captionOf(control)));
    } else if (own.isValid()) {
        control->setToolTip(own.toString());
        control->setProperty(kOwnToolTip, QVariant());
    }
}

// Draws a one-line label whose text no font fits with its end elided.
void paintElided(QLabel *label)
{
    QPainter painter(label);
    QStyleOptionFrame frame;
    frame.initFrom(label);
    frame.rect = label->frameRect();
    frame.frameShape = label->frameShape();
    frame.lineWidth = label->lineWidth();
    frame.midLineWidth = label->midLineWidth();
    if (label->frameShadow() == QFrame::Sunken)
        frame.state |= QStyle::State_Sunken;
    else if (label->frameShadow() == QFrame::Raised)
        frame.state |= QStyle::State_Raised;
    label->style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, label);
    const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    QStringList lines = label->text().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = label->fontMetrics().elidedText(line, Qt::ElideRight, inside.width());
    label->style()->drawItemText(&painter, inside, QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                                 label->palette(), label->isEnabled(), lines.join(QLatin1Char('\n')),
                                 label->foregroundRole());
}

// Draws a closed drop-down list whose entry no font fits with the entry's end elided, as the list
// draws itself otherwise.
void paintElided(QComboBox *list)
{
    QStylePainter painter(list);
    painter.setPen(list->palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = list->hasFrame();
    if (list->hasFocus())
        option.state |= QStyle::State_Selected;
    option.subControls = QStyle::SC_All;
    option.currentIcon = list->itemIcon(list->currentIndex());
    option.iconSize = list->iconSize();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    option.currentText = list->fontMetrics().elidedText(list->currentText(), Qt::ElideRight,
                                                        field.width() - 2 * kLineEditMargin);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// Fits the captions that change after the load before they are drawn. A live display repaints
// its labels many times a second: a caption is measured when it, its font or its room changed.
class LaterCaptions : public QObject
{
public:
    using QObject::QObject;

    // Watches a control fitted at the load.
    void watch(QWidget *control, const Fitted &fitted)
    {
        m_fitted.insert(control, fitted);
        connect(control, &QObject::destroyed, this, [this, control] { m_fitted.remove(control); });
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const auto known = m_fitted.constFind(watched);
        if (known == m_fitted.constEnd())
            return false;
        auto *control = static_cast<QWidget *>(watched);
        bool whole = known->whole;
        if (!known->holds(control)) {
            const double designPoints = known->designPoints;
            whole = shrink(control, designPoints);
            showWholeInToolTip(control, whole);
            m_fitted.insert(control, Fitted::now(control, designPoints, whole));
        }
        auto *label = qobject_cast<QLabel *>(control);
        if (label && !label->wordWrap() && !whole) {
            paintElided(label);
            return true;
        }
        auto *list = qobject_cast<QComboBox *>(control);
        if (list && !list->isEditable() && !whole) {
            paintElided(list);
            return true;
        }
        return false;
    }

private:
    QHash<const QObject *, Fitted> m_fitted;
};

// Makes a drop-down list as wide as its longest entry before it opens (the list is never
// narrower than its box).
class WideDropDowns : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress)
            return false;
        auto *list = qobject_cast<QComboBox *>(watched);
        widen(list ? list : static_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget()));
        return false;
    }

private:
    static void widen(QComboBox *list)
    {
        QAbstractItemView *view = list->view();
        int width = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 2 * kLineEditMargin;
        if (list->count() > list->maxVisibleItems())
            width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        view->window()->setMinimumWidth(width);
    }
};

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
    if (const auto *bar = qobject_cast<const QTabBar *>(control))
        return tabsFit(bar);
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return !showsCaption(edit) || lineEditFits(edit);
    if (const auto *list = qobject_cast<const QComboBox *>(control))
        return comboFits(list);
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return textBoxFits(text);
    return true;
}

bool cellFits(const FlexGrid *grid, int row, int column)
{
    const QTableWidgetItem *cell = grid->item(row, column);
    if (!cell || cell->text().isEmpty())
        return true;
    const QVariant own = cell->data(Qt::FontRole);
    const QFontMetrics metrics(own.isValid() ? own.value<QFont>() : grid->font());
    const int gridLine = grid->showGrid() ? 1 : 0;
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const QSize text = metrics.size(0, cell->text());
    const int room = grid->shownColumnWidth(column) - margins - gridLine;
    const int height = grid->rowHeight(row) - gridLine;
    if (text.width() <= room && text.height() <= height)
        return true;
    // A row of two lines or more holds the text wrapped at its spaces, as the grid draws it.
    if (!grid->wordWrap() || room <= 0 || height < 2 * metrics.height())
        return false;
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), Qt::TextWordWrap, cell->text());
    return wrapped.width() <= room && wrapped.height() <= height;
}

bool readable(const QWidget *control)
{
    return fits(control) || control->toolTip() == shownText(captionOf(control));
}

void fitCaptions(QWidget *window)
{
    auto *later = new LaterCaptions(window);
    auto *wide = new WideDropDowns(window);
    layOut(window);
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QWidget *parent = control->parentWidget();
        if ((parent && parent->layout()) || !showsCaption(control))
            continue; // sized by the layout, not by its place in the window; or no caption
        const double points = control->font().pointSizeF();
        if (points <= 0)
            continue;
        const bool whole = fits(control) || shrink(control, points);
        if (shownOnly(control))
            later->watch(control, Fitted::now(control, points, whole));
        if (auto *list = qobject_cast<QComboBox *>(control)) {
            list->installEventFilter(wide);
            if (list->lineEdit())
                list->lineEdit()->installEventFilter(wide); // keys that open the list reach it first
        }
    }
}

} // namespace CaptionFit
