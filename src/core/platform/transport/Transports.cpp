#include "platform/transport/Transports.h"

#include "platform/ComPortTable.h"
#include "platform/transport/BleTransport.h"
#include "platform/transport/SerialTransport.h"
#include "platform/transport/TcpTransport.h"

#include <QList>

namespace Transports {

namespace {

QList<Kind> &installed()
{
    static QList<Kind> kinds;
    return kinds;
}

const Kind &network()
{
    static const Kind kind{QStringLiteral("tcp:"), TcpTransport::kHas, [] { return std::make_unique<TcpTransport>(); }};
    return kind;
}

const Kind &bluetooth()
{
    static const Kind kind{QStringLiteral("ble:"), BleTransport::kHas, [] { return std::make_unique<BleTransport>(); }};
    return kind;
}

const Kind &serial()
{
    static const Kind kind{QString(), SerialTransport::kHas, [] { return std::make_unique<SerialTransport>(); }};
    return kind;
}

} // namespace

const Kind &kindOf(const QString &path)
{
    for (const Kind &kind : installed())
        if (path.startsWith(kind.prefix, Qt::CaseInsensitive))
            return kind;
    if (path.startsWith(network().prefix, Qt::CaseInsensitive))
        return network();
    if (path.startsWith(bluetooth().prefix, Qt::CaseInsensitive))
        return bluetooth();
    return serial();
}

Transport::Has hasOf(int commPort)
{
    return hasOf(ComPortTable::devicePath(commPort));
}

void install(const Kind &kind)
{
    uninstall(kind.prefix);
    installed().prepend(kind);
}

void uninstall(const QString &prefix)
{
    installed().removeIf([&](const Kind &k) { return k.prefix == prefix; });
}

} // namespace Transports
