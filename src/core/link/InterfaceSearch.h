// The automatic interface search: every listed port is tried for a mOByDic through the ordinary
// connect, then for an ELM chip with a reset written straight to the port at one or more speeds.
// The first interface that answers is stored as the program's interface and port. The window
// that starts it is told of its course through the Host.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

class SerialPortControl;

class InterfaceSearch
{
public:
    // What the search reports as it goes, and the two things it asks of the window that runs it.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The search starts: the traffic of before is gone.
        virtual void searchStarted() = 0;
        // A pass over the ports starts: the connect button, the host window and the control panel
        // are locked for it.
        virtual void passStarted() = 0;
        // The ports to search, probed afresh, as the port list shows them ("COM1 = /dev/ttyUSB0").
        virtual QStringList portsToSearch() = 0;
        // The list's entry `index` is now the program's port: the one probed next, or the one left
        // chosen when nothing was found.
        virtual void portTaken(int index) = 0;
        // The interface (0 ELM320/322/323, 1 ELM327, 2 mOByDic) and the speed (3 9600, 4 38400)
        // the search took for the probe under way or for what it found.
        virtual void interfaceTaken(int option) = 0;
        virtual void speedTaken(int option) = 0;
        // A probe runs: the interface and port controls are locked. The probes are over: they are
        // free again, the speed choice only where `speedChoosable`.
        virtual void probeStarted() = 0;
        virtual void probesEnded(bool speedChoosable) = 0;
        // What the search does or found, in one line.
        virtual void statusChanged(const QString &text) = 0;
        // A mOByDic probe: the ordinary connect, as its button starts it.
        virtual void connectDue() = 0;
        // The search has ended: the connect and debug buttons are offered again.
        virtual void searchEnded() = 0;
    };

    explicit InterfaceSearch(Host &host);
    void run();

private:
    enum class Found { Nothing, Elm32x, Elm327 };

    bool pass(); // true: an interface was found and its ending has run
    bool probeMoby(const QString &n);
    Found probeElm(int b);
    void nothingFound(bool cancelled);

    // The found lines, the label, hint 16 and the stored port.
    void announceFound(const QString &interface, const QString &label);
    // What every success ending leaves: panels back, the connect button enabled, the window gone.
    void endFound();
    void mobyFound();
    void elmFound(Found kind, int b);
    void restorePanels();
    void closedPortPanel();
    QString portNumber() const;
    QString listedPort(int index) const;

    Host &m_host;
    SerialPortControl &m_port;
    QStringList m_ports;             // the port list's entries
    QStringList m_denied;            // the devices this user may not open, in the order tried
    std::array<QString, 7> m_panels; // 2 to 6 as they were before the search
    bool m_extended = false;
    int m_firstSpeed = 1;
    int m_lastSpeed = 2;
};
