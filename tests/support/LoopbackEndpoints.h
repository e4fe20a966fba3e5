// Loopback addresses that fail a connect the two ways a network adapter can: nothing listening
// (refused at once) and a host that never answers.
#pragma once

#include <QString>

class LoopbackEndpoint
{
public:
    enum class Kind {
        Refusing,   // a bound port with no listener: the system answers a reset
        Unanswered, // a listener that accepts nothing, its queue full: requests are dropped unseen
    };
    explicit LoopbackEndpoint(Kind kind, bool ipv6 = false);
    ~LoopbackEndpoint();
    LoopbackEndpoint(const LoopbackEndpoint &) = delete;
    LoopbackEndpoint &operator=(const LoopbackEndpoint &) = delete;

    // Whether it fails as its kind says; an unanswered one is tried once to see that it hangs.
    bool works() const { return m_works; }
    QString endpoint() const; // "127.0.0.1:40123", "[::1]:40123"

private:
    bool m_ipv6;
    int m_socket = -1;
    int m_filler = -1;
    quint16 m_port = 0;
    bool m_works = false;
};
