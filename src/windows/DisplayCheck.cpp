#include "DisplayCheck.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The value of the last "-name value" (or "--name value") among the arguments, as the toolkit
// reads its own; null when none names it.
QByteArray argumentValue(int argc, char **argv, const char *name)
{
    QByteArray value;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] != '-')
            continue;
        if (argument[1] == '-')
            ++argument;
        if (std::strcmp(argument + 1, name) == 0)
            value = argv[++i];
    }
    return value;
}

struct Platforms
{
    QByteArrayList names;
    bool named = false; // by the user, not the toolkit's choice for a desktop session
};

// The platforms the toolkit tries, in its order: those named by -platform or QT_QPA_PLATFORM (a
// list separated by ';', each name followed by its options after ':'), otherwise a Wayland
// session's and X11.
Platforms platformsTried(int argc, char **argv)
{
    QByteArray named = argumentValue(argc, argv, "platform");
    if (named.isNull())
        named = qgetenv("QT_QPA_PLATFORM");
    Platforms platforms;
    for (const QByteArray &entry : named.split(';'))
        if (const QByteArray name = entry.split(':').constFirst().trimmed().toLower(); !name.isEmpty())
            platforms.names << name;
    platforms.named = !platforms.names.isEmpty();
    if (!platforms.named) {
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
            platforms.names << "wayland";
        platforms.names << "xcb";
    }
    return platforms;
}

// An environment value as one line of the message, whatever it holds.
QString shown(const QByteArray &value)
{
    QString text = QString::fromLocal8Bit(value);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    return text;
}

// What the program writes on standard error while it lives, kept back. The X library writes a
// server's refusal there on a line of its own; held, it becomes part of the one line said.
class HeldStandardError
{
public:
    HeldStandardError()
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved < 0 || ::dup2(m_pipe[1], STDERR_FILENO) < 0)
            restore();
    }
    ~HeldStandardError()
    {
        restore();
        if (m_pipe[0] >= 0)
            ::close(m_pipe[0]);
    }
    HeldStandardError(const HeldStandardError &) = delete;
    HeldStandardError &operator=(const HeldStandardError &) = delete;

    // What was written, as far as the pipe holds it: a writer beyond that is refused, not held (a
    // refusal's reason is at most 255 bytes).
    QByteArray take()
    {
        restore();
        QByteArray held;
        char chunk[512];
        for (ssize_t n; m_pipe[0] >= 0 && (n = ::read(m_pipe[0], chunk, sizeof chunk)) > 0;)
            held.append(chunk, n);
        return held;
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        if (m_pipe[1] >= 0) {
            ::close(m_pipe[1]);
            m_pipe[1] = -1;
        }
    }

    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};

// Why the X display cannot be used; empty when it can. A server that refuses the user (root's
// shell on a desktop user's display) fails the setup just as a server that is not there; the
// reason it gives is said with it.
QString xDisplayMissing(const QByteArray &display)
{
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    HeldStandardError held;
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    const QString refusal = shown(held.take().simplified());
    if (reached)
        return {};
    if (!refusal.isEmpty())
        return QStringLiteral("the X display %1 refuses this user: %2").arg(shown(display), refusal);
    return QStringLiteral("the X display %1 is not running or cannot be reached").arg(shown(display));
}

// Why the Wayland display cannot be used; empty when it can. Its socket is found as the client
// library finds it: WAYLAND_DISPLAY (default wayland-0), absolute or in XDG_RUNTIME_DIR.
QString waylandDisplayMissing()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {}; // a connection handed over by the compositor that started the program
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QStringLiteral("XDG_RUNTIME_DIR, which holds the Wayland display %1, is not set").arg(shown(path));
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reached = false;
    if (size_t(path.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        reached = socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (socket >= 0)
            ::close(socket);
    }
    return reached ? QString() : QStringLiteral("no Wayland display listens at %1").arg(shown(path));
}

// A path as the user types it into a shell: quoted where a blank or a character the shell reads
// would otherwise change it.
QString typed(const QString &path)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_./+-]+")));
    if (plain.match(path).hasMatch())
        return path;
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// How this copy is started: by the menu or its name where it is the kelvaro a terminal finds
// (an installed one), else by its own path (a build folder's, one not on the PATH).
QString howToStart()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("kelvaro"));
    if (self.isEmpty() || (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == self))
        return QStringLiteral("start Kelvaro from the menu of the desktop, or type kelvaro");
    return QStringLiteral("start Kelvaro by typing %1").arg(shown(typed(self).toLocal8Bit()));
}

} // namespace

QString DisplayCheck::missingDisplay(int argc, char **argv)
{
    const Platforms platforms = platformsTried(argc, argv);
    QByteArray display = argumentValue(argc, argv, "display");
    if (display.isNull())
        display = qgetenv("DISPLAY");
    QStringList reasons;
    for (const QByteArray &platform : platforms.names) {
        QString reason;
        if (platform == "xcb") {
            reason = xDisplayMissing(display);
        } else if (platform.startsWith("wayland")) {
            reason = waylandDisplayMissing();
        } else {
            return {}; // one that needs no display, or one the toolkit itself says it lacks
        }
        if (reason.isEmpty())
            return {};
        if (!reasons.contains(reason))
            reasons << reason;
    }
    if (!platforms.named && display.isEmpty() && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        reasons = {QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")};
    return QStringLiteral("kelvaro: no display was found (%1): %2 in a terminal of the desktop session as the user logged "
                          "in there (not through sudo or su, nor over ssh without -X); kelvaro-cli needs no display")
        .arg(reasons.join(QStringLiteral("; ")), howToStart());
}
