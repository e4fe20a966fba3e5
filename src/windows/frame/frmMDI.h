// The frame window: fixed size, holds the child windows and the status bar with its clock.
#pragma once

#include "link/Link.h"
#include "platform/Forms.h"

#include <QMainWindow>
#include <array>

class QLabel;
class QMdiArea;
class QTimer;

class frmMDI : public QMainWindow, public FirstUse<frmMDI>
{
    Q_OBJECT
public:
    frmMDI();
    ~frmMDI() override;

    // The label of status field `index` (Link::Panel); the fields' texts are the link's.
    QLabel *panel(int index) const;
    void showPanelText(int index, const QString &text);
    // The field's tool tip; an empty one gives it its own back.
    void showPanelToolTip(int index, const QString &tip);

    void Form_Load() { MDIForm_Load(); }
    void MDIForm_Load();
    void MDIForm_Unload();
    void FormMdiCaption(const QString &baud);
    void clockTimer_Timer();

    QMdiArea *mdiArea() const { return m_area; }
    // The inner size of the frame in twips, also before the frame is first shown.
    QSize clientSizeTwips() const;
    QTimer *clockTimer = nullptr; // status-bar clock

    static QString versionText(); // "major.minor" & "revision", e.g. "1.00"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_area = nullptr;
    std::array<QLabel *, 8> m_panels{};
};
