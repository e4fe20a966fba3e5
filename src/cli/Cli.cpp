#include "cli/Cli.h"

#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"

namespace Cli {

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const Parsed parsed = parse(arguments);
    if (const auto *bad = std::get_if<ParseError>(&parsed)) {
        fail(err, bad->message);
        return BadArguments;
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
    int status = Failed;
    if (options.command == QLatin1String("ports"))
        status = listPorts(options, out, err);
    else if (options.command == QLatin1String("export"))
        status = exportRecording(options, out, err);
    out.flush();
    return status;
}

} // namespace Cli
