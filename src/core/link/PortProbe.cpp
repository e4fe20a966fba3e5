#include "link/PortProbe.h"

#include "platform/SerialPortControl.h"

namespace PortProbe {

QList<Entry> listedPorts(SerialPortControl &port, const Progress &progress)
{
    QList<Entry> entries;
    const ComPortTable::Table devices = ComPortTable::current();
    for (int n = 1; n <= kHighestPort; ++n) {
        if (progress.trying)
            progress.trying(n);
        bool invalid = false, busy = false;
        auto mark = [&](CommError e) {
            if (e == CommError::InvalidPort)
                invalid = true;
            else if (e == CommError::PortAlreadyOpen)
                busy = true;
        };
        const bool network = ComPortTable::isNetwork(devices.value(n));
        if (port.isOpen() && port.commPort() == n) {
            busy = true;
        } else if (!network) {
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
        if (!busy && !network)
            port.close();
    }
    // Network adapters are numbered on after the serial ports, beyond the probe's range too.
    for (auto it = devices.upperBound(kHighestPort); it != devices.cend(); ++it) {
        if (!ComPortTable::isNetwork(*it))
            continue;
        entries.append({it.key(), ComPortTable::describe(it.key(), devices), *it});
        if (progress.found)
            progress.found(entries.last());
    }
    return entries;
}

} // namespace PortProbe
