#include "support/LoopbackEndpoints.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Address
{
    sockaddr_storage storage{};
    socklen_t size = 0;
    sockaddr *get() { return reinterpret_cast<sockaddr *>(&storage); }
};

Address loopback(bool ipv6, quint16 port)
{
    Address a;
    if (ipv6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&a.storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_loopback;
        in6->sin6_port = htons(port);
        a.size = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&a.storage);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in4->sin_port = htons(port);
        a.size = sizeof(sockaddr_in);
    }
    return a;
}

// A non-blocking connect; true when it completes (or fails) within ms.
bool settlesWithin(bool ipv6, quint16 port, int ms, int *fd)
{
    *fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    Address to = loopback(ipv6, port);
    if (::connect(*fd, to.get(), to.size) == 0)
        return true;
    if (errno != EINPROGRESS)
        return true;
    pollfd p{*fd, POLLOUT, 0};
    return ::poll(&p, 1, ms) > 0;
}

} // namespace

LoopbackEndpoint::LoopbackEndpoint(Kind kind, bool ipv6) : m_ipv6(ipv6)
{
    m_socket = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    Address any = loopback(ipv6, 0);
    if (m_socket < 0 || ::bind(m_socket, any.get(), any.size) != 0)
        return;
    Address bound;
    bound.size = sizeof bound.storage;
    ::getsockname(m_socket, bound.get(), &bound.size);
    m_port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6 *>(&bound.storage)->sin6_port
                        : reinterpret_cast<sockaddr_in *>(&bound.storage)->sin_port);
    if (kind == Kind::Refusing) {
        m_works = true; // bound, so no one else takes the port, and never listening
        return;
    }
    // A queue of length 0 holds one connection: the filler's. The system then drops every later
    // request without an answer, and the requester waits for one.
    if (::listen(m_socket, 0) != 0 || !settlesWithin(ipv6, m_port, 1000, &m_filler))
        return;
    int probe = -1;
    m_works = !settlesWithin(ipv6, m_port, 300, &probe);
    ::close(probe);
}

LoopbackEndpoint::~LoopbackEndpoint()
{
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_socket >= 0)
        ::close(m_socket);
}

QString LoopbackEndpoint::endpoint() const
{
    return (m_ipv6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1")) + QLatin1Char(':') + QString::number(m_port);
}
