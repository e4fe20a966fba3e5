/*
 * A clickable label for an address: a QLabel inside the widget shows the text, and an event filter
 * on it turns cursor moves into the normal or the hover look and a left click into opening the
 * address. Hover is tracked only while m_checkHover and m_enabled are both set, and the label
 * holds a slot in MurlTimer for that time. Properties come from the surroundings' font and colours
 * and fixed defaults, or from a PropertyBag.
 */
#include "platform/UrlLabel.h"

#include "platform/DesktopOpen.h"
#include "platform/MurlTimer.h"
#include "platform/PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <type_traits>

namespace {

// The value under key converted to T, or false when the stored value cannot be one.
template <class T>
bool readAs(const PropertyBag &bag, const QString &key, const QVariant &def, T &out)
{
    // A missing key gives def, which then passes the same checks as a stored value. The caller may
    // use out only when the result is true.
    const QVariant value = bag.readProperty(key, def);
    if (!value.canConvert<T>())
        return false;
    out = value.value<T>();
    // canConvert() judges by type, so a string that names no colour gets this far and becomes an
    // invalid QColor.
    if constexpr (std::is_same_v<T, QColor>)
        return out.isValid();
    return true;
}

const QString kDefaultCaption = QStringLiteral("URL Label");

} // namespace

// Common part of the two other constructors; the unnamed int only tells it apart from the one that
// takes just a parent.
UrlLabel::UrlLabel(QWidget *parent, int)
    : QWidget(parent)
    , m_lblText(new QLabel(this))
{
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setTextFormat(Qt::PlainText);
    m_lblText->setAutoFillBackground(true);
    // The inner label covers the contents area and receives the mouse events there, so they are
    // picked up through the filter.
    m_lblText->installEventFilter(this);
    m_lblText->setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
}

UrlLabel::UrlLabel(QWidget *parent)
    : UrlLabel(parent, 0)
{
    InitProperties();
}

UrlLabel::UrlLabel(const PropertyBag &bag, QWidget *parent)
    : UrlLabel(parent, 0)
{
    ReadProperties(bag);
}

// Gives the MurlTimer slot back. The inner label is still alive here, because QWidget deletes its
// children only after this body has run.
UrlLabel::~UrlLabel()
{
    SetHoverTracking(false);
}

void UrlLabel::setBackColor(const QColor &colour)
{
    m_backColor = colour;
    // Both widgets fill their own background, so both palettes need the colour.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_lblText)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
    }
}

// Shows the colour at once with the underline as it is, even under the cursor; the next hover
// check puts the right look back.
void UrlLabel::setNormTextColor(const QColor &colour)
{
    m_normTextColor = colour;
    showLook(m_lblText->font().underline(), colour);
}

// Only stored here: the colour appears with the next HoverCheck() that finds the cursor inside.
void UrlLabel::setHoverTextColor(const QColor &colour)
{
    m_hoverTextColor = colour;
}

void UrlLabel::setNormUnderline(bool underline)
{
    m_normUnderline = underline;
    // The active text colour is the one now shown, so only the underline changes.
    showLook(underline, m_lblText->palette().color(QPalette::Active, QPalette::WindowText));
}

void UrlLabel::setHoverUnderline(bool underline)
{
    m_hoverUnderline = underline;
}

void UrlLabel::setFont(const QFont &font)
{
    // Kept as given, because WriteProperties() compares and stores this font and not the one
    // shown.
    m_font = font;
    // The underline belongs to the look of the moment, not to the font.
    QFont shown = font;
    shown.setUnderline(m_lblText->font().underline());
    m_lblText->setFont(shown);
}

QString UrlLabel::Caption() const
{
    return m_lblText->text();
}

void UrlLabel::setCaption(const QString &caption)
{
    m_lblText->setText(caption);
}

void UrlLabel::setURL(const QString &url)
{
    m_url = url;
    m_lblText->setToolTip(url);
}

void UrlLabel::setEnabled(bool enabled)
{
    // The control's own setting, kept apart from isEnabled(), which is also false while a parent
    // is disabled.
    m_enabled = enabled;
    m_lblText->setEnabled(enabled);
    QWidget::setEnabled(enabled);
    UpdateHoverTracking();
}

void UrlLabel::setCheckHover(bool check)
{
    m_checkHover = check;
    UpdateHoverTracking();
}

void UrlLabel::UpdateHoverTracking()
{
    SetHoverTracking(m_checkHover && m_enabled);
}

// Slots count from 1, so m_timerSlot 0 means not registered. Repeated calls with the same wish
// neither take a second slot nor give one back twice.
void UrlLabel::SetHoverTracking(bool wanted)
{
    // The inner label reports the cursor's moves over it only while the hover look is wanted.
    m_lblText->setMouseTracking(wanted);
    if (wanted) {
        if (m_timerSlot == 0) {
            // The slot must be set before HoverCheck() runs, which does nothing at slot 0.
            m_timerSlot = MurlTimer::RegisterLabel(this);
            // Tracking that starts under a resting cursor gets no enter event.
            if (m_lblText->underMouse())
                HoverCheck(mapFromGlobal(QCursor::pos()));
        }
        return;
    }
    // Drops a hover look still on screen, for example when the label is disabled under the cursor.
    showLook(m_normUnderline, m_normTextColor);
    if (m_timerSlot != 0) {
        MurlTimer::UnregisterLabel(m_timerSlot);
        m_timerSlot = 0;
    }
}

// The point is in this widget's coordinates, not the inner label's. At a width of 100, x from 1 to
// 99 is inside, while 0 and 100 are outside.
void UrlLabel::HoverCheck(const QPoint &at)
{
    if (m_timerSlot == 0)
        return;
    // Strictly inside: the left and top edges count as outside, as the right and bottom ones.
    const bool inside = at.x() > 0 && at.x() < width() && at.y() > 0 && at.y() < height();
    if (inside)
        showLook(m_hoverUnderline, m_hoverTextColor);
    else
        showLook(m_normUnderline, m_normTextColor);
}

void UrlLabel::showLook(bool underline, const QColor &colour)
{
    // Font and palette are set only on a real change, since this runs at every tracked mouse move
    // and setting them costs a new layout or repaint.
    if (m_lblText->font().underline() != underline) {
        QFont f = m_lblText->font();
        f.setUnderline(underline);
        m_lblText->setFont(f);
    }
    if (m_lblText->palette().color(QPalette::Active, QPalette::WindowText) != colour) {
        QPalette p = m_lblText->palette();
        // The disabled group keeps the style's greyed text.
        p.setColor(QPalette::Active, QPalette::WindowText, colour);
        // Set together with the active group, so the colour does not change when the window loses
        // the focus.
        p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        m_lblText->setPalette(p);
    }
}

// Font and colours of the parent widget, or the application's without a parent. They serve as
// defaults for reading and writing alike, so a value equal to the parent's is not stored and
// follows the parent at the next load.
UrlLabel::Ambient UrlLabel::ambient() const
{
    const QWidget *container = parentWidget();
    const QPalette palette = container ? container->palette() : QApplication::palette();
    return {container ? container->font() : QApplication::font(), palette.color(QPalette::Window),
            palette.color(QPalette::WindowText)};
}

void UrlLabel::InitProperties()
{
    const Ambient a = ambient();
    setFont(a.font);
    setBackColor(a.backColor);
    setNormTextColor(a.foreColor);
    setHoverTextColor(a.foreColor);
    // A new label starts with kNewLabelUrl, while a bag without a URL gives kDefaultUrl.
    setURL(kNewLabelUrl);
    setEnabled(true);
    setCaption(kDefaultCaption);
    setNormUnderline(false);
    setHoverUnderline(true);
    setCheckHover(true);
}

// A property missing from the bag is set to its default; one whose stored value cannot be
// converted is not set at all and keeps what the member already holds.
void UrlLabel::ReadProperties(const PropertyBag &bag)
{
    const Ambient a = ambient();
    QFont font;
    if (readAs(bag, QStringLiteral("Font"), a.font, font))
        setFont(font);
    QColor colour;
    if (readAs(bag, QStringLiteral("BackColor"), a.backColor, colour))
        setBackColor(colour);
    if (readAs(bag, QStringLiteral("NormTextColor"), a.foreColor, colour))
        setNormTextColor(colour);
    if (readAs(bag, QStringLiteral("HoverTextColor"), a.foreColor, colour))
        setHoverTextColor(colour);
    QString text;
    if (readAs(bag, QStringLiteral("URL"), kDefaultUrl, text))
        setURL(text);
    bool flag = false;
    if (readAs(bag, QStringLiteral("Enabled"), true, flag))
        setEnabled(flag);
    if (readAs(bag, QStringLiteral("Caption"), kDefaultCaption, text))
        setCaption(text);
    if (readAs(bag, QStringLiteral("NormUnderline"), false, flag))
        setNormUnderline(flag);
    if (readAs(bag, QStringLiteral("HoverUnderline"), true, flag))
        setHoverUnderline(flag);
    if (readAs(bag, QStringLiteral("CheckHover"), true, flag))
        setCheckHover(flag);
}

// The defaults must be the same as in ReadProperties(): a value equal to its default is dropped
// here and comes back as the default given there.
void UrlLabel::WriteProperties(PropertyBag &bag) const
{
    const Ambient a = ambient();
    bag.writeProperty(QStringLiteral("Font"), m_font, a.font);
    bag.writeProperty(QStringLiteral("BackColor"), m_backColor, a.backColor);
    bag.writeProperty(QStringLiteral("NormTextColor"), m_normTextColor, a.foreColor);
    bag.writeProperty(QStringLiteral("HoverTextColor"), m_hoverTextColor, a.foreColor);
    bag.writeProperty(QStringLiteral("URL"), m_url, kDefaultUrl);
    bag.writeProperty(QStringLiteral("Enabled"), m_enabled, true);
    bag.writeProperty(QStringLiteral("Caption"), Caption(), kDefaultCaption);
    bag.writeProperty(QStringLiteral("NormUnderline"), m_normUnderline, false);
    bag.writeProperty(QStringLiteral("HoverUnderline"), m_hoverUnderline, true);
    bag.writeProperty(QStringLiteral("CheckHover"), m_checkHover, true);
}

void UrlLabel::lblText_Click()
{
    // The second check also covers a label whose parent is disabled while its own setting is still
    // on.
    if (!m_enabled || !isEnabled())
        return;
    DesktopOpen::openUrl(QUrl(m_url.trimmed())); // the result is not needed
}

bool UrlLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblText) {
        switch (event->type()) {
        case QEvent::Enter:
            // The event's position is relative to the inner label, and HoverCheck() measures
            // against this widget.
            HoverCheck(m_lblText->mapTo(this, static_cast<QEnterEvent *>(event)->position().toPoint()));
            break;
        case QEvent::MouseMove:
            HoverCheck(m_lblText->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
            if (m_timerSlot != 0)
                showLook(m_normUnderline, m_normTextColor);
            break;
        case QEvent::MouseButtonPress:
            // Remembered so that a release alone, without a press on the label before it, opens
            // nothing.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_pressed = true;
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Qt sends the release to the widget that was pressed, even when the cursor has left
            // it. Such a release ends the press without opening the address.
            if (mouse->button() == Qt::LeftButton && m_pressed) {
                m_pressed = false;
                if (m_lblText->rect().contains(mouse->position().toPoint()))
                    lblText_Click();
            }
            break;
        }
        default:
            break;
        }
    }
    // The events are only watched: the base returns false, so the inner label still handles them
    // itself.
    return QWidget::eventFilter(watched, event);
}

void UrlLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the inner label filling the widget within its margins.
    m_lblText->setGeometry(contentsRect());
}
