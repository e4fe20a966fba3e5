#include "Cli.h"

#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"

#include <QHash>

namespace Cli {

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const Parsed parsed = parse(arguments);
    if (const auto *bad = std::get_if<ParseError>(&parsed)) {
        fail(err, bad->message);
        return bad->fileUnreadable ? Failed : BadArguments;
    }
    if (std::holds_alternative<Help>(parsed)) {
        out << helpText();
        return Success;
    }
    if (std::holds_alternative<Version>(parsed)) {
        out << versionText() << '\n';
        return Success;
    }
    const Options &options = std::get<Options>(parsed);
    const Session session(options);
    using Command = int (*)(const Options &, QTextStream &, QTextStream &);
    static const QHash<QString, Command> commands{
        {QStringLiteral("ports"), listPorts},  {QStringLiteral("info"), showInfo},   {QStringLiteral("codes"), listCodes},
        {QStringLiteral("clear"), clearCodes}, {QStringLiteral("live"), pollLive},    {QStringLiteral("raw"), sendRaw},
        {QStringLiteral("export"), exportRecording}, {QStringLiteral("tests"), listTests},
    };
    const int status = commands.value(options.command)(options, out, err);
    out.flush();
    return status;
}

} // namespace Cli
