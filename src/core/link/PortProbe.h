// The search for the COM ports a user may choose, as the utilities window's port list shows them:
// COM1 to COM32 in turn, each one in the port table and not refused by the system is listed;
// then the table's entries numbered beyond COM32, the network adapters and any serial port
// given such a number, the same way.
#pragma once

#include "platform/ComPortTable.h"

#include <QList>
#include <QString>
#include <functional>

class SerialPortControl;

namespace PortProbe {

inline constexpr int kHighestPort = 32;

struct Entry
{
    int number = 0;
    QString text; // "COM3 = /dev/ttyUSB0", as the list shows it
    QString path; // the table's path, "tcp:" and host:port for a network adapter
};

struct Progress
{
    std::function<void(int number)> trying; // before COM number is tried
    std::function<void(const Entry &)> found;
};

// Tries each serial port of the table by opening and closing it on port, the program's own port
// object: the port it holds open counts as busy, is listed and stays open; a busy port is
// listed, a number without a device is not. A network adapter is listed untried: it may serve
// one client only, and an absent one costs seconds.
QList<Entry> listedPorts(SerialPortControl &port, const Progress &progress = {});

} // namespace PortProbe
