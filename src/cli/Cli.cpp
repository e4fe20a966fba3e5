#include "Cli.h"

#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "OutputFailure.h"
#include "StandardOutput.h"
#include "StandardStreams.h"

#include "common/DeliveredTables.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QHash>

namespace Cli {

namespace {

// A table the window program's start would refuse is refused here as well, naming the file and
// what mends it; nothing is read from it.
QString tableRefusal(const QString &what, const QString &file, DeliveredTables::State state)
{
    const QString path = ProgramFolder::delivered(file);
    switch (state) {
    case DeliveredTables::State::Delivered: break;
    case DeliveredTables::State::Missing:
        return QStringLiteral("the %1 %2 is missing: install Kelvaro again").arg(what, path);
    case DeliveredTables::State::NotRegular:
        return QStringLiteral("the %1 %2 is not a regular file: install Kelvaro again").arg(what, path);
    case DeliveredTables::State::Changed:
        return QStringLiteral("the %1 %2 is not the one delivered (it was changed or is damaged): install Kelvaro again")
            .arg(what, path);
    case DeliveredTables::State::NotDelivered:
        return QStringLiteral("the %1 %2 is none Kelvaro delivers: choose %3").arg(what, path, DeliveredTables::deliveredLanguages());
    }
    return QString();
}

// The language the run reads its names and titles in: the option's, else the stored one, or
// English for this run when the stored one has no table, which is said; the stored choice stays.
QString languageOfTheRun(const Options &options, QTextStream &err)
{
    if (options.language)
        return *options.language;
    const QString stored = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    if (DeliveredTables::languageTable(stored) != DeliveredTables::State::Missing)
        return stored;
    const QString english = QStringLiteral("English");
    if (stored != english)
        fail(err, QStringLiteral("the stored language %1 has no table; names and titles are in English").arg(shown(stored)));
    return english;
}

// Standard output was closed at the start (>&-): a command whose result would go there alone is
// not run, and false returned; one whose result goes elsewhere (live's CSV file, the clear itself)
// runs, and says where its result goes.
bool runsWithoutOutput(const Parsed &parsed, QTextStream &err)
{
    const QString closed = QStringLiteral("standard output is closed");
    const Options *options = std::get_if<Options>(&parsed);
    if (options && options->command == QLatin1String("clear")) {
        fail(err, closed + QStringLiteral(": the exit status alone says whether the codes were cleared"));
        return true;
    }
    if (options && options->csv && *options->csv != QLatin1String("-")) {
        if (options->command == QLatin1String("live"))
            fail(err, closed + QStringLiteral(": the rows are written to %1 alone").arg(*options->csv));
        return true;
    }
    fail(err, closed + QStringLiteral(": the result has nowhere to go"));
    return false;
}

// A result that did not reach standard output whole is no success: said with the system's reason.
// The clear is done all the same, which its status says.
int withOutputChecked(int status, const Parsed &parsed, QTextStream &out, QTextStream &err)
{
    out.flush();
    if (out.status() == QTextStream::Ok)
        return status;
    const auto *standardOutput = dynamic_cast<const StandardOutput *>(out.device());
    fail(err, QStringLiteral("standard output: ")
                  + (standardOutput ? failureReason(standardOutput->errorCode()) : QStringLiteral("it could not be written")));
    const Options *options = std::get_if<Options>(&parsed);
    const bool cleared = options && options->command == QLatin1String("clear");
    return status == Success && !cleared ? int(Failed) : status;
}

int runParsed(const Parsed &parsed, QTextStream &out, QTextStream &err)
{
    if (std::holds_alternative<Help>(parsed)) {
        out << helpText();
        return Success;
    }
    if (std::holds_alternative<Version>(parsed)) {
        out << versionText() << '\n';
        return Success;
    }
    Options options = std::get<Options>(parsed);
    // This program stores nothing, but what the windows store would be lost: said once a run.
    if (const std::optional<QString> why = Settings::whyNotStorable())
        fail(err, QStringLiteral("the settings cannot be stored in %1 (%2): what the windows choose lasts only until they end")
                      .arg(Settings::fileName(), *why));
    options.language = languageOfTheRun(options, err);
    QString refusal = tableRefusal(QStringLiteral("language table"), *options.language + QStringLiteral(".dbf"),
                                   DeliveredTables::languageTable(*options.language));
    if (refusal.isEmpty() && options.command == QLatin1String("codes"))
        refusal = tableRefusal(QStringLiteral("code table"), QStringLiteral("Codes.dbf"), DeliveredTables::codeTable());
    if (!refusal.isEmpty()) {
        fail(err, refusal);
        return PortNotOpened;
    }
    const Session session(options);
    using Command = int (*)(const Options &, QTextStream &, QTextStream &);
    static const QHash<QString, Command> commands{
        {QStringLiteral("ports"), listPorts},  {QStringLiteral("info"), showInfo},   {QStringLiteral("codes"), listCodes},
        {QStringLiteral("clear"), clearCodes}, {QStringLiteral("live"), pollLive},    {QStringLiteral("raw"), sendRaw},
        {QStringLiteral("export"), exportRecording}, {QStringLiteral("tests"), listTests},
    };
    return commands.value(options.command)(options, out, err);
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const Parsed parsed = parse(arguments);
    if (const auto *bad = std::get_if<ParseError>(&parsed)) {
        fail(err, bad->message);
        return BadArguments;
    }
    if (StandardStreams::outputWasClosed() && !runsWithoutOutput(parsed, err))
        return Failed;
    return withOutputChecked(runParsed(parsed, out, err), parsed, out, err);
}

} // namespace Cli
