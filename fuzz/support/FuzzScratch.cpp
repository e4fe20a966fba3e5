#include "support/FuzzScratch.h"

#include "platform/ComPortTable.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fuzz {

namespace {

// Removes the folder once this process has ended, however it ends: a crash, the engine's exit
// after a crash or a time-out, a kill. A watching process leaves the process group (a Ctrl+C to
// the fuzzer is not for it), waits for the end of a pipe that only this process holds, and then
// removes the folder. Between its fork and its exec it calls only what is safe there, the engine's
// threads running: the path is ready before the fork.
void removeWhenThisProcessEnds(const QByteArray &folder)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    const char *const path = folder.constData();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() != 0)
            ::_exit(0); // the grandchild watches, adopted by the system, reaped by it
        ::setsid();
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGTERM, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        // Nothing of the target's kept open: no pipe of a test runner waits on this process.
        ::dup2(ends[0], 3);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            ::dup2(null, fd);
        ::close_range(4, ~0U, 0);
        char byte;
        while (::read(3, &byte, 1) != 0) {
        }
        ::execl("/bin/rm", "rm", "-rf", "--", path, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    // ends[1] stays open for the life of this process; nothing it starts inherits it.
}

} // namespace

// One folder of this run for everything the target writes: its home, its program folder and any
// temporary file, so that a run leaves nothing behind. The variable TMPDIR points into it.
const QString &scratchFolder()
{
    static const QString folder = [] {
        const QByteArray base = QDir::tempPath().toLocal8Bit();
        QByteArray pattern = base + "/kelvaro-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "no scratch folder in %s\n", base.constData());
            std::abort();
        }
        static const QByteArray made = pattern; // read by the watching process
        removeWhenThisProcessEnds(made);
        std::atexit([] { QDir(QString::fromLocal8Bit(made)).removeRecursively(); });
        qputenv("TMPDIR", made);
        return QString::fromLocal8Bit(made);
    }();
    return folder;
}


void useScratchHome(const QString &comPorts)
{
    const QString home = scratchFolder() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(ComPortTable::kVariable, comPorts.toLocal8Bit());
}

} // namespace fuzz
