// The processor time of Kelvaro's start-up beside a bare Qt window's: each program runs for its
// first 4 s (start-up, first paint, then idle) and is then killed; its user and system time, all
// threads included, come from the kernel's account of the ended child. Kelvaro runs twice a round:
// a first start (a new, empty home) and a later start (the home of an earlier start kept, settings
// stored). Run on an X display (Xvfb will do), from the build tree:
// ./build/bench/kelvaro-startbench [--rounds N] [--base OTHER/app/kelvaro]
// --base measures a second build side by side, in the same rounds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned kRunSeconds = 4;

// CPU seconds the program used in its first kRunSeconds, with home as its home; -1 when it could
// not be started or ended on its own before that.
double cpuSeconds(const QString &program, const QString &home)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray homeBytes = QFile::encodeName(home);
    const QByteArray config = QFile::encodeName(home + QStringLiteral("/.config"));
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        setenv("HOME", homeBytes.constData(), 1);
        setenv("XDG_CONFIG_HOME", config.constData(), 1);
        if (FILE *null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execl(path.constData(), path.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    sleep(kRunSeconds);
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFSIGNALED(status))
        return -1;
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Column
{
    QString name;
    QString program;
    QString keptHome; // empty: a new home each run
    QList<double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 5;
    QString base;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--base"))
            base = QFileInfo(args[i + 1]).absoluteFilePath();
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "kelvaro-startbench: no X display (DISPLAY is empty); Xvfb will do\n");
        return 2;
    }
    const QDir here(app.applicationDirPath());
    const QString head = here.absoluteFilePath(QStringLiteral("../app/kelvaro"));
    const QString bare = here.absoluteFilePath(QStringLiteral("kelvaro-barewindow"));

    QList<QTemporaryDir *> homes;
    const auto keptHome = [&](const QString &program) {
        auto *dir = new QTemporaryDir;
        homes << dir;
        cpuSeconds(program, dir->path()); // the earlier start whose settings later starts find
        return dir->path();
    };
    QList<Column> columns{{QStringLiteral("bare window"), bare, {}, {}}};
    if (!base.isEmpty())
        columns << Column{QStringLiteral("base first"), base, {}, {}}
                << Column{QStringLiteral("base later"), base, keptHome(base), {}};
    columns << Column{QStringLiteral("first start"), head, {}, {}}
            << Column{QStringLiteral("later start"), head, keptHome(head), {}};

    std::printf("CPU seconds of the first %u s, %d rounds\n%-6s", kRunSeconds, rounds, "round");
    for (const Column &c : columns)
        std::printf(" %12s", qPrintable(c.name));
    std::printf("\n");
    for (int r = 1; r <= rounds; ++r) {
        std::printf("%-6d", r);
        for (Column &c : columns) {
            QTemporaryDir fresh;
            const double s = cpuSeconds(c.program, c.keptHome.isEmpty() ? fresh.path() : c.keptHome);
            if (s < 0) {
                std::fprintf(stderr, "\nkelvaro-startbench: %s did not run for %u s\n", qPrintable(c.program),
                             kRunSeconds);
                return 1;
            }
            c.seconds << s;
            std::printf(" %12.3f", s);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    const double yardstick = median(columns.first().seconds);
    std::printf("%-6s", "median");
    for (const Column &c : columns)
        std::printf(" %12.3f", median(c.seconds));
    std::printf("\n%-6s", "ratio");
    for (const Column &c : columns)
        std::printf(" %12.2f", median(c.seconds) / yardstick);
    std::printf("\n");
    qDeleteAll(homes);
    return 0;
}
