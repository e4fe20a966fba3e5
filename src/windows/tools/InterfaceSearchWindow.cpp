// The utilities window's side of the automatic interface search: its option buttons, port list
// and label, and the control panel locked while the search runs.
#include "link/InterfaceSearch.h"
#include "link/LinkState.h"
#include "platform/Shell.h"
#include "tools/frmUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

// Carries out on the window what the search calls for. The choices are made by checking the real
// buttons, so they run through the same handlers as a user's click.
class UtilitiesSearchHost : public InterfaceSearch::Host
{
public:
    explicit UtilitiesSearchHost(frmUtil &util)
        : m_util(util), m_shell(Shell::instance())
    {
    }

    void searchStarted() override { m_shell.clearTrafficList(); }

    void passStarted() override
    {
        // Connecting stays locked until searchEnded, while the window and control panel are
        // released earlier, in probesEnded.
        m_shell.enableConnect(false);
        m_util.setEnabled(false);
        m_shell.enableControlPanel(false);
    }

    QStringList portsToSearch() override
    {
        // The probe refills the list first; the texts are returned in list order, so portTaken can
        // use its index directly on cboPort.
        m_util.cmdFindOnlyCOMPort();
        QStringList entries;
        for (int i = 0; i < m_util.cboPort->count(); ++i)
            entries << m_util.cboPort->itemText(i);
        return entries;
    }

    void portTaken(int index) override
    {
        m_util.cboPort->setCurrentIndex(index);
        m_util.cmdSelectPort_Click();
    }

    void interfaceTaken(int option) override { m_util.optInterface[option]->setChecked(true); }
    // Checking a speed reaches OptionBaud_Click, which ignores it unless SelIF is 1, so the
    // interface has to be taken before the speed.
    void speedTaken(int option) override { m_util.OptionBaud[option]->setChecked(true); }

    void probeStarted() override
    {
        // Each control is disabled by itself, beside the window as a whole, so it would stay
        // locked even if the window were enabled in between. The handlers also read the disabled
        // interface options as a sign to leave the speed options and the status text alone.
        for (QWidget *w : std::initializer_list<QWidget *>{m_util.optInterface[0], m_util.optInterface[1],
                                                           m_util.optInterface[2], m_util.OptionBaud[3],
                                                           m_util.OptionBaud[4], m_util.cmdFindPorts,
                                                           m_util.cmdSelectPort, m_util.CMDAll})
            w->setEnabled(false);
    }

    void probesEnded(bool speedChoosable) override
    {
        // Undoes both locks, the single controls' and the window's. The speed options come back
        // only where the search says that a speed can be chosen.
        for (int i = 0; i <= 2; ++i)
            m_util.optInterface[i]->setEnabled(true);
        m_util.OptionBaud[3]->setEnabled(speedChoosable);
        m_util.OptionBaud[4]->setEnabled(speedChoosable);
        m_util.cmdFindPorts->setEnabled(true);
        m_util.cmdSelectPort->setEnabled(true);
        m_util.CMDAll->setEnabled(true);
        m_util.setEnabled(true);
        m_shell.enableControlPanel(true);
    }

    void statusChanged(const QString &text) override { m_util.lblFindPorts->setText(text); }
    void connectDue() override { m_shell.cmdConnect_Click(); }

    void searchEnded() override
    {
        m_shell.enableConnect(true);
        m_util.cmdDebugON->setEnabled(true);
    }

private:
    frmUtil &m_util;
    Shell &m_shell;
};

} // namespace

void frmUtil::cmdFindPorts_Click()
{
    // The flag returns to its former value on every way out of this function.
    const QScopedValueRollback<bool> running(InterfaceSearchRunning, true);
    UtilitiesSearchHost host(*this);
    InterfaceSearch(host).run();
}
