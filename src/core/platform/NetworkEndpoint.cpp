#include "platform/NetworkEndpoint.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isIpv6Address(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// The zone of a link-local address names the network interface ("eth0", "wlp2s0"): the system's
// name rules, without the characters that would end an entry of the port table.
bool isInterfaceName(const QString &text)
{
    static const QRegularExpression name(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]{1,15}")));
    return name.match(text).hasMatch() && text != QLatin1String(".") && text != QLatin1String("..");
}

// An IPv6 address in brackets, with an optional zone after "%". The address reader passes over
// blanks around its text, and then the whole with its zone reads as no address: a blank has no
// place in either.
bool isBracketedHost(const QString &text)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent >= 0 && !isInterfaceName(text.mid(percent + 1)))
        return false;
    return isIpv6Address(text.left(percent)) && !QHostAddress(text).isNull();
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Four decimal parts of 0 to 255; the short and octal forms the C library also reads are refused.
bool isIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts)
        if (!allDigits(part) || part.size() > 3 || part.toInt() > 255 || (part.size() > 1 && part[0] == u'0'))
            return false;
    return true;
}

// Labels of letters, digits and inner hyphens, each 1 to 63 long, 253 in all; a name of digits
// and dots only must be an IPv4 address.
bool isHostName(const QString &text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); }))
        return isIpv4(text);
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList labels = text.split(QLatin1Char('.'));
    return std::all_of(labels.cbegin(), labels.cend(), [](const QString &l) { return label.match(l).hasMatch(); });
}

std::optional<quint16> portNumber(const QString &text)
{
    if (!allDigits(text) || text.size() > 5)
        return std::nullopt;
    const int number = text.toInt();
    if (number < 1 || number > 65535)
        return std::nullopt;
    return quint16(number);
}

} // namespace

std::optional<NetworkEndpoint> NetworkEndpoint::parse(const QString &input, Problem *problem)
{
    auto refuse = [problem](Problem why) -> std::optional<NetworkEndpoint> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // A line break or other control character is no part of an address, not even at its end.
    if (hasControlCharacter(input))
        return refuse(Problem::BadHost);
    QString text = input.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    if (const QRegularExpressionMatch m = scheme.match(text); m.hasMatch()) {
        if (m.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) != 0)
            return refuse(Problem::OtherScheme);
        text = text.mid(m.capturedLength());
    } else if (text.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        text = text.mid(4);
    }
    if (text.isEmpty())
        return refuse(Problem::Empty);
    if (text.contains(QLatin1Char('/')))
        return refuse(Problem::Path);

    NetworkEndpoint endpoint;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0 || !isBracketedHost(text.mid(1, close - 1)))
            return refuse(Problem::BadHost);
        if (close + 1 >= text.size())
            return refuse(Problem::NoPort);
        if (text[close + 1] != u':')
            return refuse(Problem::BadHost);
        endpoint.host = QHostAddress(text.mid(1, close - 1)).toString();
        portText = text.mid(close + 2);
    } else {
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return refuse(isHostName(text) ? Problem::NoPort : Problem::BadHost);
        const QString host = text.left(colon);
        if (host.contains(QLatin1Char(':'))) {
            // An IPv6 address needs its brackets; anything else before a colon names a scheme.
            if (isIpv6Address(host) || isIpv6Address(text))
                return refuse(Problem::BadHost);
            static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
            return refuse(word.match(text).hasMatch() ? Problem::OtherScheme : Problem::BadHost);
        }
        if (!isHostName(host))
            return refuse(Problem::BadHost);
        endpoint.host = host.toLower();
        portText = text.mid(colon + 1);
    }
    if (portText.isEmpty())
        return refuse(Problem::NoPort);
    const std::optional<quint16> port = portNumber(portText);
    if (!port)
        return refuse(Problem::BadPort);
    endpoint.port = *port;
    if (problem)
        *problem = Problem::None;
    return endpoint;
}

QString NetworkEndpoint::text() const
{
    const QString shownHost = isIpv6() ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost + QLatin1Char(':') + QString::number(port);
}

QString NetworkEndpoint::reasonOf(Problem problem)
{
    switch (problem) {
    case Problem::None: break;
    case Problem::Empty: return QStringLiteral("no address after tcp:");
    case Problem::NoPort: return QStringLiteral("no port number");
    case Problem::BadPort: return QStringLiteral("the port number is not from 1 to 65535");
    case Problem::BadHost: return QStringLiteral("no valid host name or IP address");
    case Problem::Path: return QStringLiteral("a path after the address");
    case Problem::OtherScheme: return QStringLiteral("only tcp: addresses are taken");
    }
    return QString();
}
