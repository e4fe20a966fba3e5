// The kinds of link, chosen by the COM table's path: "tcp:" and an address for a network
// adapter, "ble:" and an address for a Bluetooth LE one, a device path for a serial one. A new kind is one more entry here and its transport.
#pragma once

#include "platform/transport/Transport.h"

#include <QString>
#include <functional>
#include <memory>

namespace Transports {

struct Kind
{
    QString prefix; // the paths it serves begin with this (in any case); empty: any path
    Transport::Has has;
    std::function<std::unique_ptr<Transport>()> make;
};

// The kind serving a path: the first whose prefix the path begins with, else the serial one.
const Kind &kindOf(const QString &path);
inline Transport::Has hasOf(const QString &path) { return kindOf(path).has; }
// What the link behind a COM number has, by the table in force.
Transport::Has hasOf(int commPort);

// A kind for the paths with its prefix, in front of the built-in ones (a test's in-memory link);
// one with the same prefix is replaced. uninstall() takes it out again.
void install(const Kind &kind);
void uninstall(const QString &prefix);

} // namespace Transports
