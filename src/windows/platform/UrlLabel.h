// The hyperlink label: a caption that opens its web or mail address when clicked, with another
// colour and underline while the mouse is over it. Hover comes from the toolkit's enter, move and
// leave events on the caption, so a label costs nothing while the mouse is elsewhere.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class PropertyBag;
class QLabel;

class UrlLabel : public QWidget
{
    Q_OBJECT
public:
    // The address a newly placed label links to.
    static inline const QString kNewLabelUrl = QStringLiteral("https://kelvaro.example/");
    // The address read from stored properties that have none; a click on it opens nothing.
    static inline const QString kDefaultUrl = QStringLiteral("explorer c:\\");

    // A newly placed label: the values of InitProperties().
    explicit UrlLabel(QWidget *parent = nullptr);
    // A label with stored properties: the values of ReadProperties(bag).
    explicit UrlLabel(const PropertyBag &bag, QWidget *parent = nullptr);
    ~UrlLabel() override;

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &colour);
    QColor NormTextColor() const { return m_normTextColor; }
    void setNormTextColor(const QColor &colour);
    QColor HoverTextColor() const { return m_hoverTextColor; }
    void setHoverTextColor(const QColor &colour);
    bool NormUnderline() const { return m_normUnderline; }
    void setNormUnderline(bool underline);
    bool HoverUnderline() const { return m_hoverUnderline; }
    void setHoverUnderline(bool underline);
    QFont Font() const { return m_font; }
    void setFont(const QFont &font); // the caption's font; hides QWidget::setFont on purpose
    QString Caption() const;
    void setCaption(const QString &caption);
    QString URL() const { return m_url; }
    void setURL(const QString &url);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled); // also re-evaluates hover tracking; hides QWidget::setEnabled
    bool CheckHover() const { return m_checkHover; }
    void setCheckHover(bool check);

    // Slot in the shared list of labels that track hover; 0 while not registered.
    int TimerSlot() const { return m_timerSlot; }

    // Values of a label placed anew, taken partly from the container (the parent widget).
    void InitProperties();
    // Each key through its write operation; a missing key gives its default, an unusable value is skipped.
    void ReadProperties(const PropertyBag &bag);
    // Each property under its key; values equal to their defaults are left out.
    void WriteProperties(PropertyBag &bag) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    UrlLabel(QWidget *parent, int); // the control and its inner label, before any property is set
    void UpdateHoverTracking();
    void SetHoverTracking(bool wanted);
    // The hover look while the cursor, at a point of this control, is strictly inside it and
    // tracking is on; the normal look elsewhere.
    void HoverCheck(const QPoint &at);
    void showLook(bool underline, const QColor &colour); // writes only what differs
    void lblText_Click(); // opens web and mail addresses only, through the desktop

    struct Ambient {
        QFont font;
        QColor backColor;
        QColor foreColor;
    };
    Ambient ambient() const;

    QLabel *m_lblText = nullptr;
    QColor m_backColor;
    QColor m_normTextColor;
    QColor m_hoverTextColor;
    bool m_normUnderline = false;
    bool m_hoverUnderline = false;
    QFont m_font;
    QString m_url;
    bool m_enabled = true;
    bool m_checkHover = false;
    int m_timerSlot = 0;
    bool m_pressed = false;
};
