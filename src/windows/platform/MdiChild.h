// Base of the frame's child windows: each lives in a sub-window of the frame's MDI area.
#pragma once

#include <QWidget>

class QMdiSubWindow;

class MdiChild : public QWidget
{
    Q_OBJECT
public:
    MdiChild();

    void showWindow();   // shows (not modal) and brings it to the front
    void hideWindow();
    bool isShown() const;
    void setCaption(const QString &caption);
    QString caption() const;

    // Position and size of the whole child window in twips, relative to the frame's client area.
    void setTwipsGeometry(int left, int top, int width, int height);
    // Right of the control panel over the rest of the frame's inner area.
    void placeBesideControlPanel();
    int leftTwips() const;
    int topTwips() const;
    int widthTwips() const;
    int heightTwips() const;

    QMdiSubWindow *subWindow() const { return m_sub; }
    void discard();

signals:
    void activated();

private:
    QMdiSubWindow *m_sub = nullptr;
};

// Places a control at a position and size given in twips.
void placeTwips(QWidget *w, int left, int top, int width, int height);

// A new control of parent, placed in twips.
template <class W>
W *placedTwips(QWidget *parent, int left, int top, int width, int height)
{
    auto *w = new W(parent);
    placeTwips(w, left, top, width, height);
    return w;
}

namespace Design {

// A new control at its design place in twips, with its design caption when it shows one.
template <class W>
W *at(QWidget *parent, int left, int top, int width, int height, const QString &caption = QString())
{
    W *w = placedTwips<W>(parent, left, top, width, height);
    if constexpr (requires { w->setText(caption); })
        if (!caption.isEmpty())
            w->setText(caption);
    return w;
}

} // namespace Design
