#include "support/DiscoveryDialogs.h"

#include "common/General.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace DiscoveryDialogs {

namespace {

constexpr int kTickMs = 50;

// A dialog is answered on the second tick it is seen up, so a test's own quicker answer wins.
class Answerer : public QObject
{
public:
    Answerer()
    {
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

private:
    template <class W>
    W *shown()
    {
        return W::isLoaded() && W::instance().isVisible() ? &W::instance() : nullptr;
    }

    void tick()
    {
        QWidget *up = nullptr;
        if (frmECU *w = shown<frmECU>())
            up = w;
        else if (frmManuellProtocol *w = shown<frmManuellProtocol>())
            up = w;
        else if (frmInfo *w = shown<frmInfo>(); w && HintNumber == 14)
            up = w;
        if (!up || up != m_seen) {
            m_seen = up;
            return;
        }
        m_seen = nullptr;
        if (auto *unit = qobject_cast<frmECU *>(up))
            unit->Command1_Click();
        else if (auto *protocol = qobject_cast<frmManuellProtocol *>(up))
            protocol->reject();
        else if (auto *hint = qobject_cast<frmInfo *>(up))
            hint->okButton->click();
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
};

Answerer *g_answerer = nullptr;

} // namespace

void setDefaultAnswers(bool on)
{
    if (on && !g_answerer)
        g_answerer = new Answerer;
    if (!on && g_answerer) {
        delete g_answerer;
        g_answerer = nullptr;
    }
}

} // namespace DiscoveryDialogs
