// kelvaro-pictures: the pictures of the documents, made from the real windows offscreen against
// the simulated adapter, so that they stay true when a window changes; and a picture of every
// window in one language or all six, to compare the windows before and after a change.
//
//   kelvaro-pictures OUTDIR                                   the documents' pictures
//   kelvaro-pictures --all-windows [--language NAME] OUTDIR   every window, OUTDIR/NAME/*.png
//
// The same build on the same machine draws the same pixels every time: the simulator's values
// are fixed, the clock texts too, and nothing blinks.
#include "PictureWorld.h"
#include "WindowTour.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The delivered languages, by their tables' names.
const QStringList kLanguages{QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("Italiano"),
                             QStringLiteral("French"),  QStringLiteral("Czech"),  QStringLiteral("Rumanian")};

int fail(const QString &message)
{
    std::fprintf(stderr, "kelvaro-pictures: %s\n", qPrintable(message));
    return 1;
}

// Each language in a process of its own, so that every one starts as the program does.
int everyLanguage(const QString &program, const QString &folder)
{
    for (const QString &language : kLanguages) {
        const int status = QProcess::execute(program, {QStringLiteral("--all-windows"), QStringLiteral("--language"),
                                                       language, folder});
        if (status != 0)
            return status < 0 ? fail(QStringLiteral("%1 could not be run").arg(program)) : status;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return fail(QStringLiteral("no temporary folder: %1").arg(home.errorString()));
    PictureWorld::prepareProcess(home);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The documents' pictures, or every window's, from the real windows."));
    const QCommandLineOption allWindows(QStringLiteral("all-windows"), QStringLiteral("A picture of every window."));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("With --all-windows: this language alone (default: all six)."),
                                      QStringLiteral("NAME"));
    parser.addOptions({allWindows, language});
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("The folder the pictures are written into."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("one output folder is needed; see --help"));
    const QString folder = parser.positionalArguments().first();

    if (!parser.isSet(allWindows)) {
        if (parser.isSet(language))
            return fail(QStringLiteral("--language goes with --all-windows"));
        return WindowTour::documentPictures(folder) ? 0 : 1;
    }
    if (!parser.isSet(language))
        return everyLanguage(QCoreApplication::applicationFilePath(), folder);
    const QString name = parser.value(language);
    if (!kLanguages.contains(name))
        return fail(QStringLiteral("%1 is no delivered language: %2").arg(name, kLanguages.join(QStringLiteral(", "))));
    return WindowTour::everyWindow(name, folder + QLatin1Char('/') + name) ? 0 : 1;
}
