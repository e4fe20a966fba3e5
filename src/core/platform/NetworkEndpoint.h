// A network adapter's address as the user writes it: host:port, an IPv6 address in brackets.
#pragma once

#include <QString>
#include <optional>

struct NetworkEndpoint
{
    // Why a text is no endpoint; the windows word it for the user.
    enum class Problem { None, Empty, NoPort, BadPort, BadHost, Path, OtherScheme };

    QString host; // a host name in lower case, an IPv4 address, or an IPv6 address without brackets
    quint16 port = 0;

    // "192.168.0.10:35000", "obd.local:35000", "[::1]:35000", "[fe80::1%eth0]:35000" (a zone is
    // an interface name); a leading "tcp:" or "tcp://" is allowed. Anything else, a control
    // character included, gives nothing, and problem (when given) says why.
    static std::optional<NetworkEndpoint> parse(const QString &text, Problem *problem = nullptr);
    // The problem as the port table says it ("no port number"); the windows have their own words.
    static QString reasonOf(Problem problem);

    // host:port, the IPv6 form in brackets; parse() reads it back to the same endpoint.
    QString text() const;
    bool isIpv6() const { return host.contains(QLatin1Char(':')); }
    bool operator==(const NetworkEndpoint &) const = default;
};
