// The automatic interface search: every listed port is tried for a mOByDic through the ordinary
// connect, then for an ELM chip with a reset written straight to the port at one or more speeds.
// The first interface that answers is stored as the program's interface and port.
#include "frame/General.h"
#include "frame/TrafficListBox.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/frmCounter.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/MousePointer.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "tools/frmUtil.h"

#include <QScopedValueRollback>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>

namespace {

const QString kEqualsRule(39, QLatin1Char('='));
const QString kDashRule(58, QLatin1Char('-'));


// One object lives for one click. run() repeats pass(), which tries each listed port with
// probeMoby() and then probeElm(); a success ending runs before pass() returns true. The probes
// read their results from global flags and texts that change while events are pumped, so each must
// be reset before the request it belongs to.
class InterfaceSearch
{
public:
    explicit InterfaceSearch(frmUtil &util)
        : m_util(util), m_mdi(frmMDI::instance()), m_control(frmControl::instance()), m_port(*m_mdi.Comm1)
    {
    }

    void run();

private:
    enum class Found { Nothing, Elm32x, Elm327 };

    bool pass(); // true: an interface was found and its ending has run
    bool probeMoby(const QString &n);
    Found probeElm(int b);
    void nothingFound(bool cancelled);

    // The found lines, the utilities label, hint 16 and the stored port.
    void announceFound(const QString &interface, const QString &label);
    // What every success ending leaves: panels back, the connect button enabled, the window gone.
    void endFound();
    void mobyFound();
    void elmFound(Found kind, int b);
    void releaseControls(bool speedOptions);
    void lockOptions();
    void restorePanels();
    void closedPortPanel();
    QString portNumber() const { return QString::number(m_port.commPort()); }
    QString listedPort(int index) const
    {
        return QString::number(PortChoice::listedNumber(m_util.cboPort->itemText(index)));
    }

    frmUtil &m_util;
    frmMDI &m_mdi;
    frmControl &m_control;
    SerialPortControl &m_port;
    // Indexed directly by panel number, so entries 0 and 1 stay empty.
    std::array<QString, 7> m_panels; // 2 to 6 as they were before the click
    // Set by run() for the second pass, which leaves out the mOByDic probe and network ports and
    // resets with ATWS instead of ATZ.
    bool m_extended = false;
    // Bounds of the speed loop, counted from 1: 1 to 2 are 9600 and 38400, and the extended pass
    // sets 3 to 9, which are 56000 to 500000.
    int m_firstSpeed = 1;
    int m_lastSpeed = 2;
};

void InterfaceSearch::run()
{
    frmMain::instance().lstDataTraffic->clear();
    for (int i = frmMDI::stbChip; i <= frmMDI::stbECU; ++i)
        m_panels[i] = m_mdi.panelText(i);

    for (;;) {
        if (pass())
            return;
        // Copied before the flag is cleared, because nothingFound() still needs it to choose its
        // message.
        const bool cancelled = SearchCancel;
        SearchCancel = false;
        frmCounter::instance().stop();
        MousePointer::setNormal();
        m_util.lblFindPorts->setText(QStringLiteral("NO INTERFACE FOUND !"));
        if (!m_extended) {
            ShowHint(18);
            const QString answer = Settings::get(QStringLiteral("InfoMessage18_YesNo"), QStringLiteral("0"));
            // The hint leaves its answer in the settings; text that is not a number converts to 0
            // and so counts as a no.
            if (answer.trimmed().toDouble() == 1) {
                AddTraffic(kEqualsRule);
                AddTraffic(QStringLiteral("Search ELM327 with extended Baurates !"));
                AddTraffic(kEqualsRule);
                m_firstSpeed = 3;
                m_lastSpeed = 9;
                m_extended = true;
                continue;
            }
        }
        nothingFound(cancelled);
        return;
    }
}

// Returns false both when the ports are used up and when the user cancels; SearchCancel tells
// run() which it was. The flag is looked at here only after a probe has returned.
bool InterfaceSearch::pass()
{
    SearchCancel = false;
    SearchByFinder = true;
    frmCounter::instance().showCounter();
    MousePointer::setBusy();
    ProtocolClass.clear();

    if (!m_extended) {
        AddTraffic(kEqualsRule);
        AddTraffic(QStringLiteral("Start automatic interface detection !"));
        AddTraffic(kEqualsRule);
    }
    AddTraffic(QStringLiteral("Start searching COM-Ports !"));
    AddTraffic(kEqualsRule);
    m_control.cmdConnect->setEnabled(false);
    // The waits pump events, so both windows stay locked against clicks until releaseControls()
    // enables them again on either ending.
    m_util.setEnabled(false);
    m_control.setEnabled(false);

    m_util.cmdFindOnlyCOMPort();
    QComboBox *list = m_util.cboPort;
    AddTraffic(kDashRule);
    for (int i = 0; i < list->count(); ++i)
        AddTraffic(QStringLiteral("Port: COM") + listedPort(i) + QStringLiteral(" found !"));
    AddTraffic(kDashRule);

    for (int i = 0; i < list->count(); ++i) {
        const QString n = listedPort(i);
        // A network adapter has no speeds to try: one ELM probe in the first pass, as an ELM327.
        const bool network = ComPortTable::isNetworkPort(n.toInt());
        if (network && m_extended)
            continue;
        AddTraffic(kEqualsRule);
        AddTraffic(QStringLiteral("Start searching COM") + n);
        AddTraffic(kEqualsRule);
        // A type left over from an earlier port would make probeMoby() report a find without an
        // answer.
        MobyMode.clear();
        // Stays true through the port selection and the mOByDic probe; probeMoby() clears it on
        // failure, mobyFound() on success.
        if (!m_extended)
            FinderRunning = true;
        // probeElm() sets only the speed, so the port number it opens must already be in place
        // from here.
        list->setCurrentIndex(i);
        m_util.cmdSelectPort_Click();

        if (!m_extended) {
            if (probeMoby(n)) {
                mobyFound();
                return true;
            }
            if (SearchCancel)
                return false;
        }
        // A network port gets both bounds as 2, hence one probe; b = 2 is also what makes
        // probeElm() choose the ELM327 option.
        for (int b = network ? 2 : m_firstSpeed; b <= (network ? 2 : m_lastSpeed); ++b) {
            const Found found = probeElm(b);
            if (found != Found::Nothing) {
                elmFound(found, b);
                return true;
            }
            if (SearchCancel)
                return false;
        }
    }
    return false;
}

// Runs the ordinary connect with the mOByDic option chosen and judges it by the MobyMode it leaves
// behind: only 2600, 2700 and 2800 count as found. On success the port is not closed here, as
// mobyFound() does that after its announcement.
bool InterfaceSearch::probeMoby(const QString &n)
{
    AddTraffic(kDashRule);
    AddTraffic(QStringLiteral("Start searching mOByDic interfaces !"));
    AddTraffic(kDashRule);
    m_util.optInterface[2]->setChecked(true);
    m_util.OptionBaud[3]->setChecked(true);
    lockOptions();
    m_mdi.setPanelText(frmMDI::stbPort, Lang[168] + QStringLiteral(": COM") + n + QStringLiteral("- ") + Lang[197]);
    AddTraffic(QStringLiteral("Search on COM") + n);
    AddTraffic(QStringLiteral("COM") + n + QStringLiteral(" port settings: ") + m_mdi.shownSettings());
    m_util.lblFindPorts->setText(Lang[685] + QStringLiteral(" mOByDic ") + Lang[687] + QStringLiteral(" COM") + n);

    // Called as a plain function, so it runs although pass() has disabled the button.
    m_control.cmdConnect_Click();

    if (MobyMode == QLatin1String("2600") || MobyMode == QLatin1String("2700") || MobyMode == QLatin1String("2800"))
        return true;
    // The ELM probes open the port themselves, and the failed connect may have changed the panels.
    m_port.close();
    restorePanels();
    FinderRunning = false;
    return false;
}

// Opens the port at speed b, sends a reset and identifies the chip from ChipIdReply. On a match
// the port is left open, because elmFound() may still send through it; a probe without a match
// closes it.
InterfaceSearch::Found InterfaceSearch::probeElm(int b)
{
    // b counts from 1 and the table from 0: b = 1 gives 9600,N,8,1 and b = 2 gives 38400,N,8,1.
    m_port.setSettings(BaudSettings[b - 1]);
    AddTraffic(kDashRule);
    AddTraffic(QStringLiteral("Start searching ELM interfaces , ") + m_mdi.shownSettings() + QStringLiteral(" !"));
    AddTraffic(kDashRule);

    if (m_port.open() == CommError::PortAlreadyOpen) {
        AddTraffic(QStringLiteral("Port: COM") + portNumber() + QStringLiteral(" Error> ") + m_port.errorText());
        return Found::Nothing;
    }
    if (!m_port.isOpen())
        return Found::Nothing;

    // Only b = 1 selects interface 0 with baud option 3; each higher b, the extended speeds
    // included, selects interface 1 with baud option 4.
    m_util.optInterface[b == 1 ? 0 : 1]->setChecked(true);
    m_util.OptionBaud[b == 1 ? 3 : 4]->setChecked(true);
    lockOptions();

    const QString reset = m_extended ? QStringLiteral("ATWS") : QStringLiteral("ATZ");
    // Another reset goes out only if QuestionReply was set, the port is still open and fewer than
    // three were sent. A silent port therefore costs one time-out per speed, not three.
    for (int attempt = 1;; ++attempt) {
        // Cleared before sending, so that nothing from the previous attempt or speed is taken for
        // this answer.
        QuestionReply = false;
        ChipIdReply.clear();
        m_util.lblFindPorts->setText(Lang[685] + QStringLiteral(" ELM ") + Lang[687] + QStringLiteral(" COM")
                                     + portNumber());
        ResetPending = false;
        m_port.outputText(reset + QLatin1Char('\r'));
        AddTraffic(QStringLiteral("Send ") + reset + QStringLiteral("<CR>"));
        m_mdi.Timer1->start(scaledTimeout(kRequestTimeoutMs));
        // Both flags must be down before the wait, or one left from an earlier request would end
        // it at once.
        TimeoutFlag = false;
        ReadyFlag = false;
        AddTraffic(QStringLiteral("Wait for reply !"));
        // An error line closes the port and stops the timer: that ends the wait like a time-out.
        EventPump::waitUntil([this] { return ReadyFlag || TimeoutFlag || !m_port.isOpen(); });
        // ReadyFlag is tested first, so an answer that came in before the port closed still
        // counts; otherwise the closed port is handled as a time-out.
        if (!ReadyFlag && !m_port.isOpen()) {
            m_mdi.Timer1->stop();
            TimeoutFlag = true;
        }
        if (TimeoutFlag)
            AddTraffic(QStringLiteral("Interface timeout !"));
        ReadyFlag = false;
        AddTraffic(QStringLiteral("Receive: ") + (ChipIdReply.isEmpty() ? QStringLiteral("NODATA") : ChipIdReply));

        // Six characters leave out a version behind the name: "ELM327v1.5" gives "ELM327".
        const QString chip = ChipIdReply.left(6);
        if (chip == QLatin1String("ELM323") || chip == QLatin1String("ELM322") || chip == QLatin1String("ELM320"))
            return Found::Elm32x;
        if (chip == QLatin1String("ELM327"))
            return Found::Elm327;
        if (!(QuestionReply && attempt < 3 && m_port.isOpen()))
            break;
    }
    AddTraffic(QStringLiteral("No interface found !"));
    m_port.close();
    return Found::Nothing;
}

void InterfaceSearch::announceFound(const QString &interface, const QString &label)
{
    AddTraffic(kEqualsRule);
    AddTraffic(QStringLiteral("Hurray ") + interface + QStringLiteral(" interface found !"));
    AddTraffic(kEqualsRule);
    AddTraffic(QString());
    AddTraffic(QString());
    MousePointer::setNormal();
    m_util.lblFindPorts->setText(label + QStringLiteral(" COM") + portNumber());
    ShowHint(16);
    // Stored as the bare number, such as 3 for COM3.
    Settings::save(QStringLiteral("CommPort"), portNumber());
}

// Last step of both success endings. It comes after the port is closed, because closedPortPanel()
// reports it as closed.
void InterfaceSearch::endFound()
{
    restorePanels();
    closedPortPanel();
    m_control.cmdConnect->setEnabled(true);
    m_util.cmdDebugON->setEnabled(true);
    frmCounter::instance().stop();
}

void InterfaceSearch::mobyFound()
{
    announceFound(QStringLiteral("mOByDic ") + MobyMode, QStringLiteral("mOByDic ") + MobyMode);
    releaseControls(false);
    m_port.close();
    AddTraffic(QStringLiteral("COM") + portNumber() + QStringLiteral(" port close !"));
    // The ELM ending needs no such line, since the failed probeMoby() has already cleared the flag
    // by then.
    FinderRunning = false;
    endFound();
}

void InterfaceSearch::elmFound(Found kind, int b)
{
    const bool elm327 = kind == Found::Elm327;
    if (elm327 && m_extended) {
        // Back to the chip's stored speed; the connect climbs again from there.
        ResetPending = true;
        m_port.outputText(QStringLiteral("ATZ\r"));
        AddTraffic(QStringLiteral("Send ATZ<CR>"));
    }
    announceFound(ChipIdReply, Lang[732]);
    if (elm327) {
        m_util.optInterface[1]->setChecked(true);
        m_util.OptionBaud[b == 1 ? 3 : 4]->setChecked(true);
    } else {
        m_util.optInterface[0]->setChecked(true);
        m_util.OptionBaud[3]->setChecked(true);
    }
    // Only an ELM327 leaves the two speeds open to choice; for the other ELM chips they stay
    // disabled with option 3 checked.
    releaseControls(elm327);
    m_port.close();
    endFound();
}

// Ending of a search without success: goes back to interface 0 with baud option 3, and to the
// first listed port if there is one.
void InterfaceSearch::nothingFound(bool cancelled)
{
    ShowHint(17);
    m_util.lblFindPorts->setText(PortChoice::searchHint());
    AddTraffic(kEqualsRule);
    AddTraffic(cancelled ? QStringLiteral("User canceld: Try it again or manually !")
                         : QStringLiteral("No interface found: Try it manually !"));
    AddTraffic(kEqualsRule);
    AddTraffic(QString());
    AddTraffic(QString());
    m_util.optInterface[0]->setChecked(true);
    m_util.OptionBaud[3]->setChecked(true);
    releaseControls(false);
    restorePanels();
    closedPortPanel();
    QComboBox *list = m_util.cboPort;
    if (list->count() > 0) {
        list->setCurrentIndex(0);
        m_util.cmdSelectPort_Click();
        // A port number already stored is kept here; the first entry is saved only where there is
        // none.
        if (Settings::get(QStringLiteral("CommPort"), QString()).isEmpty())
            Settings::save(QStringLiteral("CommPort"), listedPort(0));
    }
    m_control.cmdConnect->setEnabled(true);
    m_util.cmdDebugON->setEnabled(true);
}

// The interface options and the port buttons as they are while a probe runs.
void InterfaceSearch::lockOptions()
{
    // A control added here must also be enabled in releaseControls(), or it stays disabled after
    // the search.
    for (QWidget *w : std::initializer_list<QWidget *>{m_util.optInterface[0], m_util.optInterface[1],
                                                       m_util.optInterface[2], m_util.OptionBaud[3],
                                                       m_util.OptionBaud[4], m_util.cmdFindPorts,
                                                       m_util.cmdSelectPort, m_util.CMDAll})
        w->setEnabled(false);
}

// Undoes lockOptions() and the window lock from pass(). The connect button is not included:
// endFound() and nothingFound() enable it as their closing steps.
void InterfaceSearch::releaseControls(bool speedOptions)
{
    for (int i = 0; i <= 2; ++i)
        m_util.optInterface[i]->setEnabled(true);
    m_util.OptionBaud[3]->setEnabled(speedOptions);
    m_util.OptionBaud[4]->setEnabled(speedOptions);
    m_util.cmdFindPorts->setEnabled(true);
    m_util.cmdSelectPort->setEnabled(true);
    m_util.CMDAll->setEnabled(true);
    m_util.setEnabled(true);
    m_control.setEnabled(true);
}

// Writes back the texts run() saved. Panel 1 is left out because closedPortPanel() composes it
// afresh.
void InterfaceSearch::restorePanels()
{
    for (int i = frmMDI::stbChip; i <= frmMDI::stbECU; ++i)
        m_mdi.setPanelText(i, m_panels[i]);
}

void InterfaceSearch::closedPortPanel()
{
    m_mdi.setPanelText(frmMDI::stbPort,
                       Lang[168] + QStringLiteral(": COM") + portNumber() + QStringLiteral("- ") + Lang[164]);
}

} // namespace

void frmUtil::cmdFindPorts_Click()
{
    // Puts the flag back to its former value on every way out of the search, an exception
    // included.
    const QScopedValueRollback<bool> running(InterfaceSearchRunning, true);
    InterfaceSearch(*this).run();
}
