#include "ToolkitMessages.h"

#include "platform/OutsideText.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace ToolkitMessages {

namespace {

bool g_shown = false;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A fatal message ends the program: its reason is always said.
    if (!g_shown && type != QtFatalMsg)
        return;
    // The toolkit's words may hold what came from outside, such as a device's name.
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    line = OutsideText::escaped(line);
    const char *category = context.category ? context.category : "default";
    if (qstrcmp(category, "default") != 0)
        line = QLatin1String(category) + QStringLiteral(": ") + line;
    std::fprintf(stderr, "kelvaro-cli: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void install(bool verbose)
{
    g_shown = verbose || qEnvironmentVariableIsSet("QT_LOGGING_RULES");
    qInstallMessageHandler(handle);
}

bool shown()
{
    return g_shown;
}

} // namespace ToolkitMessages
