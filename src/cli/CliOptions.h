// The command line of kelvaro-cli: one command, its arguments and the options, checked before
// anything is opened. A line that does not parse gives one message for standard error.
#pragma once

#include "platform/OutsideText.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace Cli {

struct Options
{
    QString command;        // "ports", "export", ...
    QStringList arguments;  // what follows the command, options taken out
    std::optional<QString> port;      // "COM3", a device path, "tcp:HOST:PORT" or "ble:ADDRESS"
    std::optional<QString> interface; // "elm32x", "elm327" or "moby"
    std::optional<QString> speed;     // "9600" or "38400"
    std::optional<QString> protocol;  // the ELM327's protocol number instead of its search: "1" to "9", "A" to "C"
    std::optional<QString> units;     // "metric" or "us"
    std::optional<QString> language;  // the name of a language table
    std::optional<QString> csv;       // a file, "-" for standard output (also when a path names it)
    std::optional<QString> unit;      // a control unit's address as info lists it ("7E8", "10")
    std::optional<int> seconds;
    std::optional<int> count;
    bool yes = false;
    bool scan = false; // ports: search for Bluetooth LE adapters
};

struct Help {};
struct Version {};
struct ParseError
{
    QString message;
};
using Parsed = std::variant<Options, Help, Version, ParseError>;

// Parses the arguments after the program name; a language must have its table in the program folder.
Parsed parse(const QStringList &arguments);

// Text from outside as an error line shows it: quoted, escaped as every outside text kelvaro-cli
// prints is (OutsideText), so that the line stays one line and the terminal takes no command from
// it; a long text cut to its beginning, which names it, or to the stretch around fault (a
// position in it) where that lies further on, with its length.
QString shown(const QString &text, qsizetype fault = 0);
inline constexpr int kShownMost = int(OutsideText::kNameMost); // characters of a text shown whole

// The text of --help.
QString helpText();

// "kelvaro-cli" and the version of the package the build makes ("1.0.0+git20261216.154036.21bbb36").
QString versionText();

} // namespace Cli
