// The kinds of link, chosen by the COM table's path: "tcp:" and an address for a network
// adapter, "ble:" and an address for a Bluetooth LE one, a device path for a serial one. Each
// kind's entry says all that the COM table, the link, the command line and the port list ask of
// it: its path grammar, its stored adapters, its texts and what it has. A new kind is its
// transport, its entry beside it and one line in the list of kinds.
#pragma once

#include "platform/transport/Transport.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace Transports {

// An adapter the user keeps in the settings: its address and, where the kind keeps one, a name.
struct StoredAdapter
{
    QString address; // "192.168.0.10:35000", "AA:BB:CC:11:22:33"
    QString name;    // as the search showed it; may be empty
    bool operator==(const StoredAdapter &) const = default;
};

// The user's adapters of a kind, kept in one setting as a list of entries.
struct StoredList
{
    QString key; // the setting; empty: the kind keeps none
    // The adapter of a stored entry, its address as the kind writes it; nothing when the entry
    // is none, reason (always given) says why.
    std::function<std::optional<StoredAdapter>(const QString &entry, QString *reason)> read;
    // The entry an adapter is stored as; null: its address alone.
    std::function<QString(const StoredAdapter &adapter)> write;
};

// An adapter as a text names it.
struct Named
{
    QString port;   // "COM5"
    QString listed; // the port and its path as kelvaro-cli names it: "COM5 (192.168.0.10:35000)"
    QString shown;  // its path as the port list shows it: "192.168.0.10:35000", "BLE OBDII AA:..."
    QString name;   // as the adapter is named: "OBDII AA:BB:CC:11:22:33"; a device's is its path
};

// The language table the link's texts are taken from (Lang).
using Words = std::span<const QString>;

// What the texts say of a kind's adapter: the link's and the windows' in the language table's
// words, kelvaro-cli's in English.
struct Texts
{
    // The link went away while open (why: the transport's own text of the loss).
    std::function<QString(Words words, const Named &adapter, const QString &why)> lost;
    // It fell silent during a live run.
    std::function<QString(Words words, const Named &adapter)> silent;
    // Why an opening failed, naming it (why: the transport's own text); empty when the system's
    // reason is said alone, as for a device.
    std::function<QString(Words words, const Named &adapter, CommError error, const QString &why)> unreachable;
    int settingsWord = 0; // the word shown in place of serial settings it has none of
    int reachAdvice = 0;  // what to check when it cannot be reached or falls silent
    // An opening's failure that gets the advice after its reason.
    std::function<bool(CommError error)> advised;

    // kelvaro-cli: how it names the adapter ("the adapter at 192.168.0.10:35000") ...
    std::function<QString(const Named &adapter)> cliAdapter;
    // ... what it says of its loss (why: the transport's own text) ...
    std::function<QString(const Named &adapter, const QString &why)> cliLost;
    // ... whether an opening's failure is said in the transport's own words rather than the
    // windows' reason ...
    bool cliOwnReason = false;
    // ... and what a stored one is called ("network adapter": "stored network adapter X").
    QString cliStored;
    // The form its --port value takes ("tcp:HOST:PORT"), for the option's refusal.
    QString cliForm;
};

struct Kind
{
    QString prefix; // the paths it serves begin with this (in any case); empty: any path
    Transport::Has has;
    std::function<std::unique_ptr<Transport>()> make;

    // The path grammar: the table's form of a path with the prefix, or nothing and the reason.
    // Null: a kind reached at an address takes no path (it must say its grammar), another one
    // takes it as a device path.
    std::function<std::optional<QString>(const QString &path, QString *reason)> tablePath;
    // The adapter's address in one of its paths (what follows the prefix), nothing when the
    // path holds none; null: a device, named by its path.
    std::function<std::optional<QString>(const QString &path)> addressOf;
    // The word the port list shows before the adapter's name ("BLE"); empty: none.
    QString listWord;
    StoredList stored;
    // The chosen port is kept by its number and, for a kind whose numbers move (those numbered
    // after the serial ports), by the text keptAs gives; keptPath reads it back to a table path.
    std::function<QString(const QString &path)> keptAs;
    std::function<std::optional<QString>(const QString &kept)> keptPath;
    Texts texts;
};

// The kinds in the order they are asked: those installed, then the built-in ones, the serial
// devices last.
QList<const Kind *> kinds();
// The kind serving a path: the first of kinds() whose prefix the path begins with, else the serial one.
const Kind &kindOf(const QString &path);
// The serial devices', which serves every path no other kind does.
const Kind &devices();
inline Transport::Has hasOf(const QString &path) { return kindOf(path).has; }
// What the link behind a COM number has, by the table in force.
Transport::Has hasOf(int commPort);
// How the kind's texts name the adapter behind a COM number and path.
Named named(int commPort, const QString &path);

// The default texts of a kind reached at an address, as a network adapter's, with its own words
// for its missing settings and its advice; those of a serial device.
Texts addressTexts(int settingsWord, int reachAdvice);
Texts deviceTexts();

// A kind for the paths with its prefix, in front of the built-in ones (a test's in-memory link);
// one with the same prefix is replaced. uninstall() takes it out again.
void install(const Kind &kind);
void uninstall(const QString &prefix);
// Counts every install and uninstall, for what is worked out from the kinds once.
quint64 installations();

} // namespace Transports
