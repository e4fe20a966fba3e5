#include "link/PortProbe.h"

#include "platform/SerialPortControl.h"
#include "platform/transport/Transports.h"

namespace PortProbe {

QList<Entry> listedPorts(SerialPortControl &port, const Progress &progress)
{
    QList<Entry> entries;
    const ComPortTable::Snapshot oneReading;
    const ComPortTable::Table devices = ComPortTable::current();
    auto probe = [&](int n) {
        if (progress.trying)
            progress.trying(n);
        bool invalid = false, busy = false;
        auto mark = [&](CommError e) {
            if (e == CommError::InvalidPort)
                invalid = true;
            else if (e == CommError::PortAlreadyOpen)
                busy = true;
        };
        // A link reached at an address (a network adapter) is listed untried.
        const bool untried = Transports::hasOf(devices.value(n)).address;
        if (port.isOpen() && port.commPort() == n) {
            busy = true;
        } else if (!untried) {
            if (port.isOpen())
                port.close();
            mark(port.setCommPort(n));
            if (!busy && !invalid)
                mark(port.open());
        }
        if (!invalid) {
            entries.append({n, ComPortTable::describe(n, devices), devices.value(n)});
            if (progress.found)
                progress.found(entries.last());
        }
        if (!busy && !untried)
            port.close();
    };
    for (int n = 1; n <= kHighestPort; ++n)
        probe(n);
    // The table's entries beyond the probe's range: the network adapters numbered on after the
    // serial ports, and a serial port the variable gave a higher number.
    for (auto it = devices.upperBound(kHighestPort); it != devices.cend(); ++it)
        probe(it.key());
    return entries;
}

} // namespace PortProbe
