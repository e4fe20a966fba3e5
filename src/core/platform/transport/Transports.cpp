/*
 * Finds the kind of link that serves a path and supplies the wording for its adapter. Installed
 * kinds sit in a list in front of the built-in ones, and a path goes to the first kind whose
 * prefix it begins with, so both order and prefix decide. The address texts are the base set; the
 * device texts start from them and replace what names the adapter. install() and uninstall()
 * change the list and move a counter, by which callers can tell that something worked out from the
 * kinds is stale.
 */
#include "platform/transport/Transports.h"

#include "platform/ComPortTable.h"
#include "platform/TextNames.h"
#include "platform/transport/BleTransport.h"
#include "platform/transport/SerialTransport.h"
#include "platform/transport/TcpTransport.h"

#include <list>

namespace Transports {

namespace {

// A list, so that a kind stays where it is while others come and go.
std::list<Kind> &installed()
{
    // Created on first use, so a kind can be installed during static initialisation too.
    static std::list<Kind> kinds;
    return kinds;
}

quint64 g_installations = 0;

// The network's words for what its connect met; otherwise the fallback.
QString connectFailure(Words words, const Named &adapter, CommError error, const QString &fallback)
{
    switch (error) {
    case CommError::NoAnswer: return adapter.shown + QStringLiteral(" ") + words[Text::DoesNotAnswerWords];
    case CommError::ConnectionRefused: return adapter.shown + QStringLiteral(" ") + words[Text::RefusedConnectionWords];
    case CommError::HostNotFound: return adapter.shown + QStringLiteral(": ") + words[Text::HostNotFoundWords];
    default: return fallback;
    }
}

} // namespace

QList<const Kind *> kinds()
{
    // The pointers lead into the installed list itself: one to an installed kind holds only until
    // that kind is uninstalled or replaced.
    QList<const Kind *> all;
    for (const Kind &kind : installed())
        all << &kind;
    // The built-in ones, the serial devices last: they take every path the others do not.
    return all << &TcpTransport::kind() << &BleTransport::kind() << &devices();
}

const Kind &kindOf(const QString &path)
{
    // Case is ignored, so "TCP:host:35000" finds the "tcp:" kind. An installed kind with an empty
    // prefix would match each path and hide those after it.
    for (const Kind *kind : kinds())
        if (path.startsWith(kind->prefix, Qt::CaseInsensitive))
            return *kind;
    return devices();
}

const Kind &devices()
{
    return SerialTransport::kind();
}

Transport::Has hasOf(int commPort)
{
    return hasOf(ComPortTable::devicePath(commPort));
}

Named named(int commPort, const QString &path)
{
    Named adapter;
    adapter.port = QStringLiteral("COM") + QString::number(commPort);
    adapter.shown = ComPortTable::shownPath(path);
    // Without a shown path the port stands alone, "COM5" rather than "COM5 ()".
    adapter.listed = adapter.shown.isEmpty() ? adapter.port : adapter.port + QStringLiteral(" (") + adapter.shown + QLatin1Char(')');
    adapter.name = ComPortTable::adapterName(path);
    return adapter;
}

Texts addressTexts(int settingsWord, int reachAdvice)
{
    Texts texts;
    // The transport's own reason is left out here; the sentence names only the adapter.
    texts.lost = [](Words words, const Named &adapter, const QString &) {
        return words[Text::ConnectionToWords] + QStringLiteral(" ") + adapter.shown + QStringLiteral(" ") + words[Text::WasLostWords];
    };
    texts.silent = [](Words words, const Named &adapter) {
        return words[Text::AdapterSilentMessage].arg(adapter.port + QStringLiteral(" (") + adapter.shown + QLatin1Char(')'));
    };
    texts.unreachable = [](Words words, const Named &adapter, CommError error, const QString &why) {
        return connectFailure(words, adapter, error, why);
    };
    texts.settingsWord = settingsWord;
    texts.reachAdvice = reachAdvice;
    // A refusal comes from the adapter itself: the computer is on its network.
    texts.advised = [](CommError error) { return error != CommError::ConnectionRefused; };
    texts.cliAdapter = [](const Named &adapter) { return QStringLiteral("the adapter at ") + adapter.shown; };
    texts.cliLost = [](const Named &adapter, const QString &) {
        return QStringLiteral("the adapter at %1 closed the connection").arg(adapter.shown);
    };
    return texts;
}

Texts deviceTexts()
{
    // Starting from the address texts keeps advised and the two word numbers set; an empty
    // std::function would throw when called.
    Texts texts = addressTexts(Text::NetworkSettingsWord, Text::NetworkReachAdvice);
    texts.lost = [](Words words, const Named &adapter, const QString &) { return words[Text::AdapterLostMessage].arg(adapter.port); };
    texts.silent = [](Words words, const Named &adapter) { return words[Text::AdapterSilentMessage].arg(adapter.port); };
    // Only the three connection errors give a text; the empty fallback leaves others to the
    // system's reason.
    texts.unreachable = [](Words words, const Named &adapter, CommError error, const QString &) {
        return connectFailure(words, adapter, error, QString());
    };
    texts.cliAdapter = [](const Named &adapter) { return QStringLiteral("the adapter on ") + adapter.listed; };
    texts.cliLost = [](const Named &adapter, const QString &) {
        return QStringLiteral("the adapter on %1 went away (unplugged, or the line hung up)").arg(adapter.listed);
    };
    return texts;
}

void install(const Kind &kind)
{
    // Taking out the same prefix first keeps it from being listed twice. This comparison heeds
    // case, unlike the one in kindOf().
    uninstall(kind.prefix);
    // A copy, since the texts may be filled in. Whether lost is set decides for the whole set:
    // without it, other texts the kind brought are replaced as well.
    Kind complete = kind;
    // A kind without texts of its own speaks as the built-in ones that have what it has.
    if (!complete.texts.lost)
        complete.texts = complete.has.address ? addressTexts(Text::NetworkSettingsWord, Text::NetworkReachAdvice) : deviceTexts();
    // In front, so the latest installed is asked first.
    installed().push_front(complete);
    ++g_installations;
}

void uninstall(const QString &prefix)
{
    installed().remove_if([&](const Kind &k) { return k.prefix == prefix; });
    // Counts even when nothing was removed, so one install() adds 2. Compare the number for
    // change, not as a tally of kinds.
    ++g_installations;
}

quint64 installations()
{
    return g_installations;
}

} // namespace Transports
