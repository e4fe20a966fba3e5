/*
 * Asks port after port for an interface, first a mOByDic and then an ELM chip at a range of
 * speeds, until one names itself or the user cancels. run() drives a first pass and, if the user
 * agrees, a second one for an ELM327 left at a raised speed. The probes read their answers from
 * shared link state such as ChipIdReply, MobyMode and TimeoutFlag, so leftovers there must be
 * cleared before each wait. A find stores the port and hands type and speed to the host; with or
 * without one, the status panels are put back at the end.
 */
#include "link/InterfaceSearch.h"

#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/Views.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "platform/transport/Transports.h"
#include "platform/SerialRights.h"
#include "platform/Settings.h"

#include <QTimer>

namespace {

const QString kEqualsRule(39, QLatin1Char('='));
const QString kDashRule(58, QLatin1Char('-'));

// What a user who may not open the devices does about it: each device, then the command (one per
// group) that lets the user open them, and the groups the user joined since logging in, for which
// a new login is enough.
QStringList rightsAdvice(const QStringList &devices)
{
    QStringList lines;
    QStringList commands;
    QStringList joined;
    for (const QString &device : devices) {
        lines << Lang[Text::SerialDeviceForbiddenMessage] + QStringLiteral(": ") + device;
        if (SerialRights::joinedSinceLogin(device))
            joined << SerialRights::groupOf(device);
        else
            commands << SerialRights::joinCommand(device);
    }
    // Two devices of one group give two device lines but a single command.
    commands.removeDuplicates();
    joined.removeDuplicates();
    if (!commands.isEmpty())
        lines << Lang[Text::JoinSerialGroupMessage] << commands;
    if (!joined.isEmpty())
        lines << Lang[Text::LogInAgainMessage] << joined;
    return lines;
}

} // namespace

InterfaceSearch::InterfaceSearch(Host &host)
    : m_host(host), m_port(*Link::instance().Comm1)
{
}

QString InterfaceSearch::portNumber() const
{
    return QString::number(m_port.commPort());
}

QString InterfaceSearch::listedPort(int index) const
{
    // value() yields a default entry for an index outside the list instead of failing.
    return QString::number(PortChoice::listedNumber(m_ports.value(index)));
}

// Returns once the whole search is over: a find is finished inside pass(), everything else in
// nothingFound(). The panel texts are saved before the first pass, so a second one cannot save
// what the probes wrote.
void InterfaceSearch::run()
{
    m_host.searchStarted();
    for (int i = Link::stbChip; i <= Link::stbECU; ++i)
        m_panels[i] = Link::instance().panelText(i);

    for (;;) {
        if (pass())
            return;
        // Read before it is cleared: pass() returns false for a cancel and for silence alike, and
        // nothingFound() words the two differently.
        const bool cancelled = SearchCancel;
        SearchCancel = false;
        Views::connection().searchEnded();
        Views::presenter().busyChanged(false);
        m_host.statusChanged(QStringLiteral("NO INTERFACE FOUND !"));
        if (!m_extended) {
            Views::presenter().hintDue(18);
            // The answer to the hint comes back through the settings and is compared as a number;
            // a missing one counts as 0 and ends the search. m_extended stays set afterwards, so
            // the question comes only once.
            const QString answer = Settings::get(QStringLiteral("InfoMessage18_YesNo"), QStringLiteral("0"));
            if (answer.trimmed().toDouble() == 1) {
                AddTraffic(kEqualsRule);
                AddTraffic(QStringLiteral("Search ELM327 with extended Baurates !"));
                AddTraffic(kEqualsRule);
                // Speeds count from one here: 3 to 9 are entries 2 to 8 of BaudSettings, the
                // raised speeds above the two boot speeds.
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

bool InterfaceSearch::pass()
{
    SearchCancel = false;
    // Set anew for each pass, because protocolSearchStarted() clears it.
    SearchByFinder = true;
    Views::connection().searchStarted();
    Views::presenter().busyChanged(true);
    ProtocolClass.clear();

    if (!m_extended) {
        AddTraffic(kEqualsRule);
        AddTraffic(QStringLiteral("Start automatic interface detection !"));
        AddTraffic(kEqualsRule);
    }
    AddTraffic(QStringLiteral("Start searching COM-Ports !"));
    AddTraffic(kEqualsRule);
    m_host.passStarted();

    m_ports = m_host.portsToSearch();
    AddTraffic(kDashRule);
    for (int i = 0; i < m_ports.size(); ++i)
        AddTraffic(QStringLiteral("Port: COM") + listedPort(i) + QStringLiteral(" found !"));
    AddTraffic(kDashRule);

    for (int i = 0; i < m_ports.size(); ++i) {
        const QString n = listedPort(i);
        // A link without speeds (a network adapter): one ELM probe in the first pass, as an ELM327.
        const bool speeds = Transports::hasOf(n.toInt()).speed;
        if (!speeds && m_extended)
            continue;
        AddTraffic(kEqualsRule);
        AddTraffic(QStringLiteral("Start searching COM") + n);
        AddTraffic(kEqualsRule);
        // probeMoby() judges by this text alone, so a mode left from earlier would pass for an
        // answer on this port.
        MobyMode.clear();
        // While this is set, InitInterface() does not start its own interface search, and
        // initMoby() returns right after the identification.
        if (!m_extended)
            FinderRunning = true;
        m_host.portTaken(i);

        if (!m_extended) {
            if (probeMoby(n)) {
                mobyFound();
                return true;
            }
            if (SearchCancel)
                return false;
        }
        // Without speeds the loop runs once with b = 2, which makes probeElm() take the link for
        // an ELM327.
        for (int b = speeds ? m_firstSpeed : 2; b <= (speeds ? m_lastSpeed : 2); ++b) {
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

bool InterfaceSearch::probeMoby(const QString &n)
{
    AddTraffic(kDashRule);
    AddTraffic(QStringLiteral("Start searching mOByDic interfaces !"));
    AddTraffic(kDashRule);
    m_host.interfaceTaken(2);
    m_host.speedTaken(3);
    m_host.probeStarted();
    Link &link = Link::instance();
    link.setPanelText(Link::stbPort,
                      Lang[Text::PortWord] + QStringLiteral(": COM") + n + QStringLiteral("- ") + Lang[Text::OpenWord]);
    AddTraffic(QStringLiteral("Search on COM") + n);
    AddTraffic(QStringLiteral("COM") + n + QStringLiteral(" port settings: ") + link.shownSettings());
    m_host.statusChanged(Lang[Text::SearchCaption] + QStringLiteral(" mOByDic ") + Lang[Text::OnPortWord]
                         + QStringLiteral(" COM") + n);

    // MobyMode is read right after this call, so the connect must have its answer, or its
    // time-out, before it returns.
    m_host.connectDue();

    if (MobyMode == QLatin1String("2600") || MobyMode == QLatin1String("2700") || MobyMode == QLatin1String("2800"))
        return true;
    // With FinderRunning set, initMoby() leaves the port open even after a time-out. It is closed
    // here, and probeElm() opens it again with its own settings.
    m_port.close();
    restorePanels();
    FinderRunning = false;
    return false;
}

// After a find the port stays open, since elmFound() may still have to send a reset through it.
InterfaceSearch::Found InterfaceSearch::probeElm(int b)
{
    m_port.setSettings(BaudSettings[b - 1]);
    AddTraffic(kDashRule);
    AddTraffic(QStringLiteral("Start searching ELM interfaces , ") + Link::instance().shownSettings()
               + QStringLiteral(" !"));
    AddTraffic(kDashRule);

    const CommError opened = m_port.open();
    if (opened == CommError::PortAlreadyOpen || opened == CommError::NoPermission) {
        AddTraffic(QStringLiteral("Port: COM") + portNumber() + QStringLiteral(" Error> ") + m_port.errorText());
        // Told once the search has found nothing: the rights, not the search, keep it closed.
        const QString device = ComPortTable::devicePath(m_port.commPort());
        // The open is tried again at each speed, so a device is noted only the first time. A port
        // that is already open gets the log line but no advice.
        if (opened == CommError::NoPermission && !m_denied.contains(device))
            m_denied << device;
        return Found::Nothing;
    }
    if (!m_port.isOpen())
        return Found::Nothing;

    // A first guess from the speed: b = 1 is entry 0, 9600, the speed of an ELM320/322/323.
    // elmFound() sets the type again from the answer.
    m_host.interfaceTaken(b == 1 ? 0 : 1);
    m_host.speedTaken(b == 1 ? 3 : 4);
    m_host.probeStarted();

    // ATZ would send an ELM327 back to its stored speed, and its answer would be missed at a
    // raised one. ATWS restarts the chip but keeps the speed.
    const QString reset = m_extended ? QStringLiteral("ATWS") : QStringLiteral("ATZ");
    for (int attempt = 1;; ++attempt) {
        QuestionReply = false;
        ChipIdReply.clear();
        m_host.statusChanged(Lang[Text::SearchCaption] + QStringLiteral(" ELM ") + Lang[Text::OnPortWord]
                             + QStringLiteral(" COM") + portNumber());
        ResetPending = false;
        m_port.outputText(reset + QLatin1Char('\r'));
        Link::instance().requestWritten(); // its answer is what comes from now on
        AddTraffic(QStringLiteral("Send ") + reset + QStringLiteral("<CR>"));
        Link::instance().requestTimer->start(scaledTimeout(kRequestTimeoutMs));
        // Both flags must be down before the wait, or one left from the previous attempt would end
        // it at once.
        TimeoutFlag = false;
        ReadyFlag = false;
        AddTraffic(QStringLiteral("Wait for reply !"));
        // An error line closes the port and stops the timer: that ends the wait like a time-out.
        EventPump::waitUntil([this] { return ReadyFlag || TimeoutFlag || !m_port.isOpen(); });
        if (!ReadyFlag && !m_port.isOpen()) {
            // Stopped so that it cannot run out during a later request.
            Link::instance().requestTimer->stop();
            TimeoutFlag = true;
        }
        if (TimeoutFlag)
            AddTraffic(QStringLiteral("Interface timeout !"));
        ReadyFlag = false;
        AddTraffic(QStringLiteral("Receive: ") + (ChipIdReply.isEmpty() ? QStringLiteral("NODATA") : ChipIdReply));

        // Only the family counts: "ELM327 v1.5" is cut to "ELM327".
        const QString chip = ChipIdReply.left(6);
        if (chip == QLatin1String("ELM323") || chip == QLatin1String("ELM322") || chip == QLatin1String("ELM320"))
            return Found::Elm32x;
        if (chip == QLatin1String("ELM327"))
            return Found::Elm327;
        // Only a reply that set QuestionReply earns a repeat: attempts 1 and 2 may go round again,
        // the third ends the probe. Silence ends it after one.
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
    Views::presenter().busyChanged(false);
    m_host.statusChanged(label + QStringLiteral(" COM") + portNumber());
    Views::presenter().hintDue(16);
    // The number comes from m_port, which must still be set to the port that answered.
    PortChoice::storeCommPort(portNumber().toInt());
}

void InterfaceSearch::endFound()
{
    // The port panel is written after the restore, so that its closed text is the one that stands.
    restorePanels();
    closedPortPanel();
    m_host.searchEnded();
    Views::connection().searchEnded();
}

void InterfaceSearch::mobyFound()
{
    announceFound(QStringLiteral("mOByDic ") + MobyMode, QStringLiteral("mOByDic ") + MobyMode);
    m_host.probesEnded(false);
    m_port.close();
    AddTraffic(QStringLiteral("COM") + portNumber() + QStringLiteral(" port close !"));
    // probeMoby() clears this only when it found nothing, so after a find it falls here.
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
    announceFound(ChipIdReply, Lang[Text::InterfaceFoundAtWords]);
    // The answer overrules the probe's guess: an ELM327 found at b = 1 was probed as type 0 and
    // becomes type 1, still with speed 3. An ELM320/322/323 found at b = 2 goes back to type 0 and
    // speed 3.
    if (elm327) {
        m_host.interfaceTaken(1);
        m_host.speedTaken(b == 1 ? 3 : 4);
    } else {
        m_host.interfaceTaken(0);
        m_host.speedTaken(3);
    }
    m_host.probesEnded(elm327);
    m_port.close();
    endFound();
}

void InterfaceSearch::nothingFound(bool cancelled)
{
    Views::presenter().hintDue(17);
    m_host.statusChanged(PortChoice::searchHint());
    AddTraffic(kEqualsRule);
    AddTraffic(cancelled ? QStringLiteral("User canceld: Try it again or manually !")
                         : QStringLiteral("No interface found: Try it manually !"));
    const QStringList advice = m_denied.isEmpty() ? QStringList() : rightsAdvice(m_denied);
    for (const QString &line : advice)
        AddTraffic(line);
    AddTraffic(kEqualsRule);
    AddTraffic(QString());
    AddTraffic(QString());
    m_host.interfaceTaken(0);
    m_host.speedTaken(3);
    m_host.probesEnded(false);
    restorePanels();
    closedPortPanel();
    // The first listed port is selected again, but stored only where no port was, so a failed
    // search does not replace the user's choice.
    if (!m_ports.isEmpty()) {
        m_host.portTaken(0);
        if (Settings::get(QStringLiteral("CommPort"), QString()).isEmpty())
            PortChoice::storeCommPort(listedPort(0).toInt());
    }
    m_host.searchEnded();
    // The box comes last, when the host has already been told that the search is over.
    if (!advice.isEmpty())
        Views::presenter().messageDue({advice.join(QLatin1Char('\n')), QString()});
}

// Relies on run() having filled m_panels, which is indexed by the panel numbers themselves.
void InterfaceSearch::restorePanels()
{
    for (int i = Link::stbChip; i <= Link::stbECU; ++i)
        Link::instance().setPanelText(i, m_panels[i]);
}

void InterfaceSearch::closedPortPanel()
{
    Link::instance().setPanelText(Link::stbPort, Lang[Text::PortWord] + QStringLiteral(": COM") + portNumber()
                                                     + QStringLiteral("- ") + Lang[Text::PortClosedWord]);
}
