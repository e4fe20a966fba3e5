// The utilities window's port and interface choice: the port probe, the port list, the set-port
// button and the interface and ELM327 speed options.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/PortProbe.h"
#include "livedata/frmRealtime.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WaitBox.h"
#include "platform/WindowHelpers.h"
#include "platform/transport/BleTransport.h"
#include "platform/transport/TcpTransport.h"
#include "tools/frmUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

// Its three bytes are equal, so the byte order of red and blue makes no difference.
constexpr quint32 kGrey = 0xC0C0C0;

} // namespace

// Wires the controls to their handlers. The radio buttons use toggled rather than clicked, so a
// choice made by code, as in the interface search or Form_Paint, has the same effect as the
// user's. toggled also fires for the button being switched off, hence the test of on.
void frmUtil::connectPortSelection()
{
    for (int i = 0; i < 3; ++i)
        connect(optInterface[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optInterface_Click(i);
        });
    for (int i = 3; i <= 4; ++i)
        connect(OptionBaud[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptionBaud_Click(i);
        });
    connect(CMDAll, &QPushButton::clicked, this, &frmUtil::CMDAll_Click);
    connect(cmdSelectPort, &QPushButton::clicked, this, &frmUtil::cmdSelectPort_Click);
    connect(cmdNetworkPort, &QPushButton::clicked, this, &frmUtil::cmdNetworkPort_Click);
    connect(txtNetworkPort, &QLineEdit::textChanged, this, &frmUtil::showNetworkPortButton);
    // Choosing a network or Bluetooth LE entry offers its adapter for removal.
    connect(cboPort, &QComboBox::activated, this, [this](int index) {
        // activated comes only from the user's choice, so setCurrentIndex calls elsewhere do not
        // land here.
        const QString path = cboPort->itemData(index).toString();
        const Transports::Kind &kind = Transports::kindOf(path);
        // Kinds are told apart by address, as kind() gives the one object for each transport.
        if (&kind == &TcpTransport::kind())
            txtNetworkPort->setText(ComPortTable::shownPath(path));
        if (&kind == &BleTransport::kind())
            if (const std::optional<QString> address = kind.addressOf(path))
                offerBleAdapter(*address);
    });
}

void frmUtil::addPortEntry(int number, const ComPortTable::Table &table)
{
    cboPort->addItem(ComPortTable::describe(number, table), table.value(number));
}

// Works as a switch: an endpoint not yet stored is added, one already stored is removed. Text that
// does not parse is refused with a message and changes nothing.
void frmUtil::cmdNetworkPort_Click()
{
    const QString text = txtNetworkPort->text().trimmed();
    NetworkEndpoint::Problem problem = NetworkEndpoint::Problem::None;
    const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(text, &problem);
    if (!endpoint) {
        MessageBox::show(PortChoice::refusedEndpoint(text, problem), MessageBox::Icon::Exclamation);
        return;
    }
    // The parsed endpoint's own text is compared and stored, not the typed one, so the lookup here
    // and the one in showNetworkPortButton use the same form.
    const QString entry = endpoint->text();
    QStringList endpoints = ComPortTable::storedAddresses(TcpTransport::kind());
    const bool stored = endpoints.contains(entry);
    if (stored)
        endpoints.removeAll(entry);
    else
        endpoints << entry;
    ComPortTable::setStoredAddresses(TcpTransport::kind(), endpoints);
    txtNetworkPort->setText(entry);
    // The list is rebuilt only after the addresses are saved, since it is made from the current
    // port table.
    listAdapterPorts(stored ? QString() : entry);
    // setText above signals a change only if the text differs, so the caption is refreshed here in
    // any case: the same text now means the opposite action.
    showNetworkPortButton();
    followChosenAdapter(stored);
}

void frmUtil::followChosenAdapter(bool removed)
{
    Link &link = Link::instance();
    // Falls back to the stored port only after a removal, with the port closed and another number
    // selected; an open link is left alone.
    if (removed && !link.Comm1->isOpen() && BPortSelected != PortChoice::storedCommPort()) {
        PortChoice::loadStoredPort();
        link.setPanelText(Link::stbPort, Lang[Text::PortWord] + QStringLiteral(": COM") + QString::number(BPortSelected)
                                             + QStringLiteral("- ") + Lang[Text::PortClosedWord]);
    }
}

// Rebuilds only the adapter entries of the list and leaves the other ports where they are, so no
// new port probe is needed.
void frmUtil::listAdapterPorts(const QString &selected)
{
    // The adapters kept in the settings, of any kind that keeps some.
    const auto kept = [](const QString &path) { return !Transports::kindOf(path).stored.key.isEmpty(); };
    const ComPortTable::Table table = ComPortTable::current();
    const QSignalBlocker quiet(cboPort);
    // Runs backwards, because removing an entry shifts those after it.
    for (int i = cboPort->count() - 1; i >= 0; --i) {
        const int number = PortChoice::listedNumber(cboPort->itemText(i));
        // The entry's own path catches an adapter that has just left the table; the table's path
        // catches a number that an adapter now holds.
        if (kept(cboPort->itemData(i).toString()) || kept(table.value(number)))
            cboPort->removeItem(i);
    }
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!kept(*it))
            continue;
        // Inserts before the first entry whose number is not smaller: with COM1, COM3 and COM7
        // listed, COM5 goes to index 2, ahead of COM7. This relies on the list being in ascending
        // order.
        int at = 0;
        while (at < cboPort->count() && PortChoice::listedNumber(cboPort->itemText(at)) < it.key())
            ++at;
        cboPort->insertItem(at, ComPortTable::describe(it.key(), table), *it);
        if (ComPortTable::shownPath(*it) == selected)
            cboPort->setCurrentIndex(at);
    }
    // The list's own signals are held: its tool tip follows the entry now chosen here.
    cboPort->setToolTip(WindowHelpers::plainToolTip(cboPort->currentText()));
}

void frmUtil::showNetworkPortButton()
{
    // Text that is not a valid endpoint counts as not stored, so the button then offers to add.
    const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(txtNetworkPort->text());
    const bool stored = endpoint && ComPortTable::storedAddresses(TcpTransport::kind()).contains(endpoint->text());
    cmdNetworkPort->setText(Lang[stored ? Text::RemoveAdapterCaption : Text::AddAdapterCaption]);
}

void frmUtil::paintEvent(QPaintEvent *event)
{
    MdiChild::paintEvent(event);
    Form_Paint();
}

// Refills the list by probing, and reports each step in the label and each find in the wait box as
// well. Events are pumped from both callbacks so that the texts are painted while the probe still
// runs.
void frmUtil::cmdFindOnlyCOMPort()
{
    cboPort->clear();
    WaitBox &wait = WaitBox::instance();
    // Each find is appended to this first text, not to the last message, so the box shows the
    // latest port instead of a growing row.
    const QString remembered = wait.message();
    PortProbe::Progress progress;
    progress.trying = [this](int n) {
        lblFindPorts->setText(Lang[Text::SearchCaption] + QStringLiteral(" COM") + QString::number(n)
                              + QStringLiteral("..."));
        EventPump::doEvents();
    };
    progress.found = [&](const PortProbe::Entry &entry) {
        cboPort->addItem(entry.text, entry.path);
        const QString found = Lang[Text::FoundWord] + QStringLiteral(" COM") + QString::number(entry.number)
                              + QStringLiteral("...");
        wait.setMessage(remembered + QStringLiteral(" ") + found);
        lblFindPorts->setText(found);
        EventPump::doEvents();
    };
    PortProbe::listedPorts(*Link::instance().Comm1, progress);
    if (cboPort->count() > 0) {
        // The chosen port, as the status bar names it; the first when it is not listed.
        int chosen = 0;
        for (int i = 0; i < cboPort->count(); ++i)
            if (PortChoice::listedNumber(cboPort->itemText(i)) == BPortSelected)
                chosen = i;
        // The choice is only displayed here, so the list's signals are held back.
        const QSignalBlocker quiet(cboPort);
        cboPort->setCurrentIndex(chosen);
    } else {
        wait.setMessage(remembered + QStringLiteral(" ") + Lang[Text::NoPortFoundWords] + QStringLiteral(" !"));
    }
    lblFindPorts->setText(PortChoice::searchHint());
}

void frmUtil::CMDAll_Click()
{
    cboPort->clear();
    const ComPortTable::Table devices = ComPortTable::current();
    // Lists COM1 to COM16 whether or not a device answers, unlike the probe, which lists what it
    // found.
    for (int n = 1; n <= 16; ++n)
        addPortEntry(n, devices);
    cboPort->setCurrentIndex(0);
}

// Applies the port chosen in the list to the serial control. A changed number means closing an
// open port, setting the number and opening again; if a step fails, the old number is put back and
// the choice is not passed on.
void frmUtil::cmdSelectPort_Click()
{
    Link &link = Link::instance();
    SerialPortControl *port = link.Comm1;
    QString error;
    const int oldNumber = port->commPort();
    const QString text = cboPort->currentText();
    if (text.size() < 3)
        error = tr("No port chosen");
    else
        m_selectedPort = PortChoice::listedNumber(text);
    if (m_selectedPort != oldNumber) {
        const bool wasOpen = port->isOpen();
        if (wasOpen)
            port->close();
        // Each step runs only while error is empty, so the first failure is the one reported and
        // nothing is opened after it.
        if (error.isEmpty() && port->setCommPort(m_selectedPort) != CommError::None)
            error = port->errorText();
        if (error.isEmpty() && wasOpen && port->open() != CommError::None)
            error = port->errorText();
        if (!error.isEmpty()) {
            if (port->isOpen())
                port->close();
            MessageBox::show(error, MessageBox::Icon::Exclamation);
            // The port is left closed here, even if it was open before.
            port->setCommPort(oldNumber);
            return;
        }
    }
    // The number is read back from the control, so what is passed on is what the control really
    // holds.
    PortChoice::chooseCommPort(port->commPort());
    link.setPanelText(Link::stbPort, Lang[Text::PortWord] + QStringLiteral(": COM") + QString::number(BPortSelected)
                                         + QStringLiteral("- ") + Lang[Text::PortClosedWord]);
    // During a search the options are disabled, and the label then belongs to the search's own
    // status.
    if (optInterface[0]->isEnabled() && optInterface[1]->isEnabled() && optInterface[2]->isEnabled())
        lblFindPorts->setText(PortChoice::searchHint());
}

void frmUtil::Form_Paint()
{
    // The stored type is loaded first because SelIF picks the button to check.
    PortChoice::loadStoredInterfaceType();
    // Tells optInterface_Click that this is display, not a choice. Repainting with the button
    // already checked fires no toggled signal, so the handler does not run on every paint.
    const QScopedValueRollback<bool> showing(m_showingStored, true);
    optInterface[SelIF]->setChecked(true);
}

// Takes over the interface, then brings the speed options, the main window's caption and the
// realtime window into line with it. Only interface 1 has a choice of speed; the others are shown
// with 9600.
void frmUtil::optInterface_Click(int index)
{
    // Showing the default stores nothing: a first connect still finds the interface.
    if (m_showingStored && !PortChoice::interfaceStored())
        PortChoice::takeInterface(quint8(index));
    else
        PortChoice::chooseInterface(quint8(index));
    // While a search has locked the options, their enabled state is left for probesEnded to
    // restore.
    const bool unlocked = optInterface[1]->isEnabled();
    if (unlocked && optInterface[1]->isChecked()) {
        OptionBaud[3]->setEnabled(true);
        OptionBaud[4]->setEnabled(true);
        setLineColour(0);
    }
    if (unlocked && (optInterface[0]->isChecked() || optInterface[2]->isChecked())) {
        OptionBaud[3]->setEnabled(false);
        OptionBaud[4]->setEnabled(false);
        // This fires OptionBaud_Click, which returns at once unless SelIF is 1, so showing 9600
        // for another interface does not replace the chosen ELM327 speed.
        OptionBaud[3]->setChecked(true);
        OptionBaud[4]->setChecked(false);
        setLineColour(kGrey);
    }
    // Any stored speed other than "9600" selects the 38400 button.
    if (index == 1)
        OptionBaud[ELM327Baud == QLatin1String("9600") ? 3 : 4]->setChecked(true);
    Shell::instance().FormMdiCaption(index == 1 ? ELM327Baud : QStringLiteral("9600"));
    if (optInterface[0]->isEnabled())
        frmRealtime::instance().InitRealTimeForm();
    if (optInterface[0]->isEnabled() && optInterface[1]->isEnabled() && optInterface[2]->isEnabled())
        lblFindPorts->setText(PortChoice::searchHint());
    // The frame has no minimise or maximise box; nothing to clear again.
}

void frmUtil::OptionBaud_Click(int index)
{
    // The speed belongs to interface 1 alone; changes of these buttons under another interface are
    // display only.
    if (SelIF != 1)
        return;
    // Button 3 stands for 9600 and button 4 for 38400; the caption then takes the speed from
    // ELM327Baud.
    PortChoice::chooseElm327Speed(index == 3 ? QStringLiteral("9600") : QStringLiteral("38400"));
    Shell::instance().FormMdiCaption(ELM327Baud);
}
