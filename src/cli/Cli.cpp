#include "Cli.h"

#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"

#include "common/TextLoader.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QHash>

namespace Cli {

namespace {

// The stored language's table is read with the session's texts, which fall back to English
// when it cannot be: that is said, as the option's check says it of a language named there.
void sayUnreadableStoredLanguage(QTextStream &err)
{
    const QString stored = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    if (stored.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0
        || queryLanguageRows(stored, QStringLiteral("GENERAL")))
        return;
    const QString table = ProgramFolder::delivered(stored + QStringLiteral(".dbf"));
    fail(err, QFileInfo(table).isFile()
                  ? QStringLiteral("the language table %1 cannot be read: it is damaged; names and titles are in English")
                        .arg(table)
                  : QStringLiteral("the stored language '%1' has no table; names and titles are in English").arg(stored));
}

} // namespace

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
    if (!options.language)
        sayUnreadableStoredLanguage(err);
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
