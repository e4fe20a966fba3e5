// The automatic interface search: every listed port is tried for a mOByDic through the ordinary
// connect, then for an ELM chip with a reset written straight to the port at one or more speeds.
// The first interface that answers is stored as the program's interface and port. The window
// that starts it lends its controls through the Host.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

class SerialPortControl;

class InterfaceSearch
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void clearTraffic() = 0;
        // The connect button, the host window and the control panel locked for the search.
        virtual void lockWindows() = 0;
        // The ports probed afresh, as the port list shows them ("COM1 = /dev/ttyUSB0").
        virtual QStringList findPorts() = 0;
        // The list's entry `index` made the program's port.
        virtual void selectPort(int index) = 0;
        // The interface option (0 ELM320/322/323, 1 ELM327, 2 mOByDic) and the speed option
        // (3 9600, 4 38400) checked.
        virtual void checkInterface(int option) = 0;
        virtual void checkSpeed(int option) = 0;
        // The interface options and port buttons locked while a probe runs; released after it.
        virtual void lockOptions() = 0;
        virtual void releaseControls(bool speedOptions) = 0;
        virtual void setLabel(const QString &text) = 0;
        // The ordinary connect, as its button starts it.
        virtual void connect() = 0;
        // The connect button and the debug button offered again.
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
