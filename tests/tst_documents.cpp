// The documents as a reader meets them: every picture they show is there and made by the pictures
// program, every link leads somewhere, no line is too long to read, every console example runs as
// written and prints what it shows, the README's kelvaro-cli steps work on a simulated adapter, a
// version named is one a real commit gets, and kelvaro-cli's help and manual page agree.
#include "platform/transport/Transports.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

const QString kSource = QStringLiteral(KELVARO_SOURCE_DIR);

struct Run
{
    int status = -1; // -1: did not start, crashed or timed out
    QString out;
    QString err;
};

// The documents a reader opens, by their paths in the source tree.
QStringList documents()
{
    QStringList found{QStringLiteral("README.md"), QStringLiteral("HACKING.md")};
    QDirIterator it(kSource + QStringLiteral("/docs"), {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(kSource).relativeFilePath(it.next());
    found.sort();
    return found;
}

QString text(const QString &document)
{
    return QString::fromUtf8(TestFiles::contents(kSource + QLatin1Char('/') + document));
}

// The text outside code blocks and code spans, where links and pictures are.
QString prose(const QString &markdown)
{
    static const QRegularExpression blocks(QStringLiteral("^```.*?^```"),
                                           QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression spans(QStringLiteral("`[^`]*`"));
    return QString(markdown).remove(blocks).remove(spans);
}

// What the pattern's first group catches in the prose of a document.
QStringList caught(const QRegularExpression &pattern, const QString &markdown)
{
    QStringList found;
    for (const QRegularExpressionMatch &m : pattern.globalMatch(prose(markdown)))
        found << m.captured(1);
    return found;
}

// The targets of the links and pictures of a document: "path", "path#anchor" or "#anchor".
QStringList linkTargets(const QString &markdown)
{
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    return caught(link, markdown);
}

QStringList pictures(const QString &markdown)
{
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    return caught(picture, markdown);
}

// The anchors GitHub gives a document's headings: lower case, punctuation dropped, blanks as "-".
QStringList anchors(const QString &markdown)
{
    static const QRegularExpression heading(QStringLiteral("^#+ (.+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression dropped(QStringLiteral("[^\\w\\- ]"));
    QStringList found;
    for (const QRegularExpressionMatch &m : heading.globalMatch(prose(markdown)))
        found << m.captured(1).toLower().remove(dropped).replace(QLatin1Char(' '), QLatin1Char('-'));
    return found;
}

// Ctrl+C to what a shell runs, as the terminal sends it to the command in front: the shell itself
// waits for it and passes its exit status on.
void interruptChildrenOf(qint64 shell)
{
    const QString children = QString::fromLatin1(
        TestFiles::contents(QStringLiteral("/proc/%1/task/%1/children").arg(shell)));
    for (const QString &child : children.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ::kill(pid_t(child.toLongLong()), SIGINT);
}

// Runs a program and waits in the event loop, so that a simulator of this thread answers. With
// stopAfter set, the program's children get Ctrl+C once that many lines came out.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
        const QString &folder, int stopAfter = 0)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    QString out;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        out += QString::fromUtf8(process.readAllStandardOutput());
        if (stopAfter > 0 && out.count(QLatin1Char('\n')) >= stopAfter) {
            interruptChildrenOf(process.processId());
            stopAfter = 0;
        }
    });
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!process.waitForStarted() || !finished.wait(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    out += QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out,
            QString::fromUtf8(process.readAllStandardError())};
}

// A shell in a folder laid out as the project's, "build" and "dist" where a reader has them, in a
// home of its own with no settings and no port table from the test's environment.
class ReadersFolder
{
public:
    ReadersFolder()
    {
        QFile::link(QStringLiteral(KELVARO_BUILD_DIR), m_dir.filePath(QStringLiteral("build")));
        QFile::link(kSource + QStringLiteral("/dist"), m_dir.filePath(QStringLiteral("dist")));
        QDir(m_dir.path()).mkdir(QStringLiteral("home"));
        m_environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (mine.contains(QLatin1String(name)))
                m_environment.insert(QLatin1String(name), mine.value(QLatin1String(name)));
    }

    Run shell(const QString &command, int stopAfter = 0) const
    {
        return run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, m_environment, m_dir.path(), stopAfter);
    }
    void set(const QString &name, const QString &value) { m_environment.insert(name, value); }
    QString path() const { return m_dir.path(); }
    QProcessEnvironment environment() const { return m_environment; }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
};

// The examples of a document's console blocks: each "$ command" with the lines it prints.
struct Example
{
    QString command;
    QStringList output;
};

QList<Example> consoleExamples(const QString &markdown)
{
    // A block may stand indented in a list item.
    static const QRegularExpression block(QStringLiteral("^( *)```console\\n(.*?)^ *```"),
                                          QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Example> examples;
    for (const QRegularExpressionMatch &m : block.globalMatch(markdown))
        for (QString line : m.captured(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            qsizetype blanks = 0;
            while (blanks < m.capturedLength(1) && blanks < line.size() && line[blanks] == QLatin1Char(' '))
                ++blanks;
            line.remove(0, blanks);
            if (line.startsWith(QLatin1String("$ ")))
                examples.append({line.mid(2), {}});
            else if (!examples.isEmpty())
                examples.last().output << line;
        }
    return examples;
}

// Whether the lines are those shown: a shown line ending in "..." stands for any line that begins
// so, a "..." of its own for any lines that follow.
bool printsAsShown(const QStringList &printed, const QStringList &shown)
{
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1String("..."))
            return i == shown.size() - 1;
        if (i >= printed.size())
            return false;
        const bool begins = shown[i].endsWith(QLatin1String("..."));
        if (begins ? !printed[i].startsWith(shown[i].chopped(3)) : printed[i] != shown[i])
            return false;
    }
    return printed.size() == shown.size();
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList pngsIn(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class tst_Documents : public QObject
{
    Q_OBJECT
private slots:
    void picturesAreTheProgramsAndThere();
    void everyWindowPicturedAlikeEachTime();
    void linksLeadToFilesAndHeadings();
    void noLineTooLongToRead();
    void consoleExamplesRunAsWritten();
    void readmeCliStepsWorkOnASimulatedAdapter();
    void readmeSimulatorStepsWorkAsWritten();
    void versionsNamedAreRealCommits();
    void helpAndManualPageNameTheSameCommandsAndOptions();
    void helpPageAndCompletionNameEveryLanguageAndKindOfLink();
    void manualPagesReadWithoutWarnings();
    void manualPagesOfferedReadAsBuilt();
};

void tst_Documents::picturesAreTheProgramsAndThere()
{
    QTemporaryDir made;
    const Run pictures = run(QStringLiteral(KELVARO_PICTURES), {made.path()}, QProcessEnvironment::systemEnvironment(),
                             made.path());
    QVERIFY2(pictures.status == 0, qPrintable(pictures.err));
    const QStringList drawn = pngsIn(made.path());
    QVERIFY(drawn.size() >= 3);
    QStringList named;
    for (const QString &document : documents())
        for (const QString &picture : ::pictures(text(document))) {
            const QString path = QDir::cleanPath(QFileInfo(document).path() + QLatin1Char('/') + picture);
            QVERIFY2(path.startsWith(QLatin1String("docs/pictures/")), qPrintable(document + ": " + picture));
            QVERIFY2(QFileInfo(kSource + QLatin1Char('/') + path).isFile(), qPrintable(document + ": " + picture));
            QVERIFY2(drawn.contains(QFileInfo(path).fileName()), qPrintable(document + ": " + picture));
            named << QFileInfo(path).fileName();
        }
    QVERIFY2(named.contains(QStringLiteral("trouble-codes.png")), "the README shows the codes read");
    // What the program draws is committed and shown, so that a changed window shows in the
    // documents' diff and no picture is left over.
    for (const QString &name : drawn) {
        QVERIFY2(QFileInfo(kSource + QStringLiteral("/docs/pictures/") + name).isFile(), qPrintable(name));
        QVERIFY2(named.contains(name), qPrintable(name + " is shown by no document"));
    }
}

void tst_Documents::everyWindowPicturedAlikeEachTime()
{
    // The lead's comparison of every window before and after a change needs the same pixels for
    // the same windows: no clock, no blinking, no value that moves.
    QTemporaryDir first, second;
    for (const QTemporaryDir *folder : {&first, &second}) {
        const Run pictures = run(QStringLiteral(KELVARO_PICTURES), {"--all-windows", "--language", "German", folder->path()},
                                 QProcessEnvironment::systemEnvironment(), folder->path());
        QVERIFY2(pictures.status == 0, qPrintable(pictures.err));
    }
    const QStringList drawn = pngsIn(first.path());
    QCOMPARE(pngsIn(second.path()), drawn);
    for (const char *window : {"German/frmMDI.png", "German/frmDTC.png", "German/frmRealtime-page4.png",
                               "German/frmPrintNew.png", "German/LiveValueWindow.png", "German/frmInfo.png"})
        QVERIFY2(drawn.contains(QLatin1String(window)), window);
    for (const QString &picture : drawn)
        QVERIFY2(TestFiles::contents(first.filePath(picture)) == TestFiles::contents(second.filePath(picture)),
                 qPrintable(picture));

    const Run unknown = run(QStringLiteral(KELVARO_PICTURES), {"--all-windows", "--language", "Klingon", first.path()},
                            QProcessEnvironment::systemEnvironment(), first.path());
    QCOMPARE(unknown.status, 1);
    QVERIFY2(unknown.err.contains(QLatin1String("Klingon is no delivered language")), qPrintable(unknown.err));
}

void tst_Documents::linksLeadToFilesAndHeadings()
{
    for (const QString &document : documents())
        for (const QString &target : linkTargets(text(document))) {
            if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
                continue;
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString path = file.isEmpty() ? document : QDir::cleanPath(QFileInfo(document).path() + QLatin1Char('/') + file);
            QVERIFY2(QFileInfo::exists(kSource + QLatin1Char('/') + path), qPrintable(document + ": " + target));
            if (!anchor.isEmpty())
                QVERIFY2(anchors(text(path)).contains(anchor), qPrintable(document + ": " + target));
        }
}

void tst_Documents::noLineTooLongToRead()
{
    for (const QString &document : documents()) {
        const QStringList all = text(document).split(QLatin1Char('\n'));
        for (int i = 0; i < all.size(); ++i)
            QVERIFY2(all[i].size() <= 100, qPrintable(QStringLiteral("%1:%2 has %3 characters").arg(document).arg(i + 1).arg(all[i].size())));
    }
}

void tst_Documents::consoleExamplesRunAsWritten()
{
    int ran = 0;
    for (const QString &document : documents())
        for (const Example &example : consoleExamples(text(document))) {
            if (example.command.startsWith(QLatin1String("man ")) && QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
                continue; // man-db, which a desktop has and a minimal system lacks
            const ReadersFolder folder;
            const Run shown = folder.shell(example.command);
            const QString what = document + QStringLiteral(": ") + example.command;
            QVERIFY2(shown.status == 0, qPrintable(what + "\n" + shown.err));
            QVERIFY2(printsAsShown(lines(shown.out), example.output), qPrintable(what + "\n" + shown.out));
            ++ran;
        }
    QVERIFY(ran >= 3);
}

void tst_Documents::readmeCliStepsWorkOnASimulatedAdapter()
{
    // The README's five kelvaro-cli lines, as a reader types them, with a car behind COM1; the
    // search for Bluetooth LE adapters needs a Bluetooth service, which tst_bleport stands in for.
    const QString readme = text(QStringLiteral("README.md"));
    const QString block = readme.section(QStringLiteral("The same with `kelvaro-cli`:\n\n```sh\n"), 1).section(QStringLiteral("\n```"), 0, 0);
    QStringList steps = lines(block);
    QCOMPARE(steps.size(), 5);
    for (QString &step : steps)
        step = step.section(QStringLiteral("  #"), 0, 0).trimmed();
    QVERIFY(steps.last().endsWith(QLatin1String("ports --scan")));
    steps.removeLast();

    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11WithCodes());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    ReadersFolder folder;
    folder.set(QStringLiteral("KELVARO_COM_PORTS"), simulator.comPortEntry(1));
    const QList<QPair<QString, QString>> expected{
        {"ports", QStringLiteral("COM1 = %1\n").arg(simulator.devicePath())},
        {"codes", QStringLiteral("7E8\tstored\tP0133\t")},
        {"clear", QStringLiteral("Codes cleared.\n")},
        {"live", QStringLiteral("Engine RPM")},
    };
    QCOMPARE(steps.size(), expected.size());
    for (int i = 0; i < steps.size(); ++i) {
        QVERIFY2(steps[i].contains(QLatin1Char(' ') + expected[i].first + QLatin1Char(' '))
                     || steps[i].endsWith(QLatin1Char(' ') + expected[i].first),
                 qPrintable(steps[i]));
        // The live run goes on until Ctrl+C: it is stopped once it showed its heading and two rows.
        const Run step = folder.shell(steps[i], expected[i].first == QLatin1String("live") ? 3 : 0);
        QVERIFY2(step.status == 0, qPrintable(steps[i] + "\n" + step.err));
        QVERIFY2(step.out.contains(expected[i].second), qPrintable(steps[i] + "\n" + step.out));
    }
    QVERIFY(simulator.receivedLines().contains(QStringLiteral("04")));
}

void tst_Documents::readmeSimulatorStepsWorkAsWritten()
{
    // "Try it without a car": the simulator in one terminal, kelvaro-cli in another, as written
    // but at a free port, so that nothing else on the machine need be given up for it.
    const QString section = text(QStringLiteral("README.md")).section(QStringLiteral("\n## Try it without a car\n"), 1)
                                .section(QStringLiteral("\n## "), 0, 0);
    QStringList blocks;
    for (const QString &part : section.split(QStringLiteral("```sh\n")).mid(1))
        blocks << part.section(QStringLiteral("\n```"), 0, 0);
    QCOMPARE(blocks.size(), 2);
    const QString simulatorLine = blocks[0];
    const QStringList steps = lines(blocks[1]);
    static const QRegularExpression port(QStringLiteral(" --tcp (\\d+) "));
    const QRegularExpressionMatch written = port.match(simulatorLine);
    QVERIFY2(written.hasMatch() && !simulatorLine.contains(QLatin1Char('\n')), qPrintable(simulatorLine));
    const QString address = QStringLiteral("127.0.0.1:") + written.captured(1);

    ReadersFolder folder;
    QProcess simulator;
    const auto stop = qScopeGuard([&] {
        interruptChildrenOf(simulator.processId());
        simulator.terminate();
        simulator.waitForFinished();
    });
    simulator.setWorkingDirectory(folder.path());
    simulator.setProcessEnvironment(folder.environment());
    simulator.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString(simulatorLine).replace(written.capturedStart(1),
                                                                                                  written.capturedLength(1), QStringLiteral("0"))});
    static const QRegularExpression listening(QStringLiteral(" on (127\\.0\\.0\\.1:\\d+)\\n"));
    QString announced;
    QTRY_VERIFY_WITH_TIMEOUT((announced += QString::fromUtf8(simulator.readAllStandardOutput())).contains(listening), 20000);
    const QString listened = listening.match(announced).captured(1);

    const QList<QPair<QString, QString>> expected{
        {"codes", QStringLiteral("7E8\tstored\tP0133\t")},
        {"live", QStringLiteral("Engine RPM")},
    };
    QCOMPARE(steps.size(), expected.size());
    for (int i = 0; i < steps.size(); ++i) {
        QVERIFY2(steps[i].startsWith(QStringLiteral("./build/app/kelvaro-cli ") + expected[i].first + QLatin1Char(' '))
                     && steps[i].contains(QStringLiteral(" --port tcp:") + address),
                 qPrintable(steps[i]));
        const Run step = folder.shell(QString(steps[i]).replace(address, listened), expected[i].first == QLatin1String("live") ? 3 : 0);
        QVERIFY2(step.status == 0, qPrintable(steps[i] + "\n" + step.err));
        QVERIFY2(step.out.contains(expected[i].second), qPrintable(steps[i] + "\n" + step.out));
    }
    QCOMPARE(simulator.state(), QProcess::Running); // it answers until Ctrl+C
}

void tst_Documents::versionsNamedAreRealCommits()
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (git.isEmpty() || !QFileInfo::exists(kSource + QStringLiteral("/.git")))
        QSKIP("no git checkout");
    static const QRegularExpression version(QStringLiteral("\\d+\\.\\d+\\.\\d+\\+git(\\d{8}\\.\\d{6})\\.([0-9a-f]{7,})"));
    QStringList texts = documents();
    texts << QStringLiteral("dist/kelvaro.1") << QStringLiteral("dist/kelvaro-cli.1") << QStringLiteral("src/cli/CliOptions.cpp");
    QProcessEnvironment utc = QProcessEnvironment::systemEnvironment();
    utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    int checked = 0;
    for (const QString &file : std::as_const(texts))
        for (const QRegularExpressionMatch &m : version.globalMatch(text(file))) {
            const Run commit = run(git, {"-c", "safe.directory=" + kSource, "-C", kSource, "log", "-1",
                                         "--format=%cd", "--date=format-local:%Y%m%d.%H%M%S", m.captured(2)},
                                   utc, kSource);
            if (commit.status != 0)
                continue; // a shallow clone does not hold the commit
            QVERIFY2(commit.out.trimmed() == m.captured(1), qPrintable(file + ": " + m.captured(0) + " / " + commit.out));
            ++checked;
        }
    if (checked == 0)
        QSKIP("the checkout holds none of the commits named");
}

void tst_Documents::helpAndManualPageNameTheSameCommandsAndOptions()
{
    const ReadersFolder folder;
    const Run help = folder.shell(QStringLiteral("./build/app/kelvaro-cli --help"));
    QCOMPARE(help.status, 0);
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z]+"));
    static const QRegularExpression command(QStringLiteral("^  ([a-z]+)\\b"), QRegularExpression::MultilineOption);
    const auto found = [](const QRegularExpression &pattern, const QString &in) {
        QStringList all;
        for (const QRegularExpressionMatch &m : pattern.globalMatch(in))
            all << m.captured(m.lastCapturedIndex());
        all.removeDuplicates();
        all.sort();
        return all;
    };
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
    const QString page = text(QStringLiteral("dist/kelvaro-cli.1")).remove(fonts).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QCOMPARE(found(option, page), found(option, help.out));
    const QString helpCommands = help.out.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    const QString pageCommands = page.section(QStringLiteral(".SH COMMANDS\n"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    static const QRegularExpression pageCommand(QStringLiteral("^\\.TP\\n\\.B ([a-z]+)"), QRegularExpression::MultilineOption);
    QCOMPARE(found(pageCommand, pageCommands), found(command, helpCommands));
}

void tst_Documents::helpPageAndCompletionNameEveryLanguageAndKindOfLink()
{
    // What a new language or kind of link must also change by hand: the help, the manual page
    // and the completion offer each delivered language table and each kind's form of --port.
    const ReadersFolder folder;
    const Run help = folder.shell(QStringLiteral("./build/app/kelvaro-cli --help"));
    QCOMPARE(help.status, 0);
    // An option's text in the help: its line and those indented under it.
    const auto helpOf = [&](const QString &option) {
        QStringList lines;
        for (const QString &line : help.out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("  ") + option + QLatin1Char(' ')))
                lines << line;
            else if (!lines.isEmpty() && line.startsWith(QStringLiteral("          ")))
                lines << line;
            else if (!lines.isEmpty())
                break;
        }
        return lines.join(QLatin1Char(' ')).simplified();
    };
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
    const QString page = text(QStringLiteral("dist/kelvaro-cli.1")).remove(fonts).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QString options = page.section(QStringLiteral(".SH OPTIONS\n"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    // An option's paragraph of the page, from its tag to the next one.
    const auto pageOf = [&](const QString &option) {
        return options.section(QRegularExpression(QStringLiteral("\\.B[IR]? ") + QRegularExpression::escape(option) + QStringLiteral("\\b")), 1)
            .section(QStringLiteral("\n.TP"), 0, 0)
            .simplified();
    };
    const QString completion = text(QStringLiteral("dist/kelvaro-cli.bash-completion"));
    // The words the completion offers after an option.
    const auto offered = [&](const QString &option) {
        const QString branch = completion.section(QStringLiteral("        ") + option + QStringLiteral(")\n"), 1).section(QStringLiteral(";;"), 0, 0);
        return branch.section(QStringLiteral("compgen -W \""), 1).section(QLatin1Char('"'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };

    QStringList languages;
    for (const QFileInfo &table : QDir(kSource + QStringLiteral("/data/tables")).entryInfoList({QStringLiteral("*.tbl")}))
        if (table.baseName() != QLatin1String("Codes") && table.baseName() != QLatin1String("Vehicles"))
            languages << table.baseName();
    QVERIFY(languages.contains(QStringLiteral("English")) && languages.size() >= 2);
    for (const QString &language : std::as_const(languages)) {
        const QRegularExpression named(QStringLiteral("\\b") + language + QStringLiteral("\\b"));
        QVERIFY2(helpOf(QStringLiteral("--language")).contains(named), qPrintable("--help: " + language));
        QVERIFY2(pageOf(QStringLiteral("--language")).contains(named), qPrintable("kelvaro-cli.1: " + language));
        QVERIFY2(offered(QStringLiteral("--language")).contains(language), qPrintable("completion: " + language));
    }

    int kinds = 0;
    for (const Transports::Kind *kind : Transports::kinds()) {
        if (kind->prefix.isEmpty())
            continue; // the devices, named by their paths
        const QString form = kind->texts.cliForm;
        QVERIFY2(form.startsWith(kind->prefix, Qt::CaseInsensitive), qPrintable(kind->prefix));
        QVERIFY2(helpOf(QStringLiteral("--port")).section(QLatin1Char(' '), 1, 1).split(QLatin1Char('|')).contains(form),
                 qPrintable("--help: " + form));
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("^\\.BR --port \"[^\"]*") + QRegularExpression::escape(kind->prefix),
                                                  QRegularExpression::MultilineOption)),
                 qPrintable("kelvaro-cli.1: " + form));
        QVERIFY2(offered(QStringLiteral("--port")).contains(kind->prefix), qPrintable("completion: " + kind->prefix));
        ++kinds;
    }
    QVERIFY(kinds >= 2);
}

void tst_Documents::manualPagesReadWithoutWarnings()
{
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        QSKIP("man (man-db) is missing");
    const ReadersFolder folder;
    for (const char *page : {"dist/kelvaro.1", "dist/kelvaro-cli.1"}) {
        const Run shown = folder.shell(QStringLiteral("man --warnings -l %1").arg(QLatin1String(page)));
        QVERIFY2(shown.status == 0 && shown.err.isEmpty(), qPrintable(page + QStringLiteral(": ") + shown.err));
        QVERIFY2(shown.out.contains(QLatin1String("SYNOPSIS")), page);
    }
}

void tst_Documents::manualPagesOfferedReadAsBuilt()
{
    // A page the documents offer before installing shows the version and folders of the copy
    // built, not the installation's placeholders.
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        QSKIP("man (man-db) is missing");
    static const QRegularExpression offered(QStringLiteral("man -l ([\\w./-]+)"));
    static const QRegularExpression placeholder(QStringLiteral("@[A-Z_]+@"));
    const ReadersFolder folder;
    const QString version = folder.shell(QStringLiteral("./build/app/kelvaro-cli --version")).out.section(QLatin1Char(' '), 1).trimmed();
    QVERIFY(!version.isEmpty());
    int read = 0;
    for (const QString &document : documents())
        for (const QRegularExpressionMatch &m : offered.globalMatch(text(document))) {
            const QString page = m.captured(1);
            const Run shown = folder.shell(QStringLiteral("man -l ") + page);
            QVERIFY2(shown.status == 0, qPrintable(document + ": " + page + "\n" + shown.err));
            QVERIFY2(!shown.out.contains(placeholder), qPrintable(document + ": " + page + " shows " + placeholder.match(shown.out).captured()));
            const QString file = page.startsWith(QLatin1String("build/"))
                                     ? QStringLiteral(KELVARO_BUILD_DIR) + page.mid(5)
                                     : kSource + QLatin1Char('/') + page;
            QVERIFY2(TestFiles::contents(file).contains("\"Kelvaro " + version.toUtf8() + '"'),
                     qPrintable(document + ": " + page + " does not name " + version));
            ++read;
        }
    QVERIFY(read >= 2);
}

QTEST_MAIN(tst_Documents)
#include "tst_documents.moc"
