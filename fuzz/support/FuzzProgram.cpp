#include "support/FuzzProgram.h"

#include "frame/DiagWindows.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "platform/ComPortTable.h"
#include "platform/Settings.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace fuzz {

namespace {

// The home and the program folder live as long as the process: the windows built in them are
// never torn down. Their folders go when the process ends normally (the replay, or the engine's
// exit); after a crash they stay for a look.
QStringList &foldersToRemove()
{
    static QStringList *folders = [] {
        std::atexit([] {
            for (const QString &folder : std::as_const(*folders))
                QDir(folder).removeRecursively();
        });
        return new QStringList;
    }();
    return *folders;
}

} // namespace

void startApplication(const QString &comPorts)
{
    static QTemporaryDir *home = nullptr;
    if (home)
        return;
    home = new QTemporaryDir();
    foldersToRemove() << home->path();
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(ComPortTable::kVariable, comPorts.toLocal8Bit());
    static int argc = 1;
    static char name[] = "kelvaro-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    DiagWindows::install(); // as the window program does at its start
}

TestEnvironment &environment()
{
    startApplication();
    static TestEnvironment *env = [] {
        auto *made = new TestEnvironment();
        foldersToRemove() << made->programFolder();
        return made;
    }();
    return *env;
}

frmMDI &program()
{
    static frmMDI *mdi = [] {
        environment();
        Settings::save(QStringLiteral("Log"), QStringLiteral("False")); // no log file growing run by run
        return &frmMDI::instance();
    }();
    return *mdi;
}

void forgetHistory()
{
    if (frmMain::isLoaded())
        frmMain::instance().lstDataTraffic->clear();
    environment().messages.clear();
}

void replaceSettings(const QByteArray &bytes)
{
    startApplication();
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    static const QString path = store.fileName();
    static long long run = 0;
    writeFile(path, bytes);
    // The store reads its file again only when size or time changed: every input gets a time of its own.
    const timespec times[2] = {{1000000000 + ++run, 0}, {1000000000 + run, 0}};
    ::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0);
    store.sync(); // the file is shared by every store object of this name
}

} // namespace fuzz
