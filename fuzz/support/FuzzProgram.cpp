#include "support/FuzzProgram.h"

#include "frame/DiagWindows.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "platform/Settings.h"
#include "support/FuzzScratch.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>

namespace fuzz {

void startApplication(const QString &comPorts)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    useScratchHome(comPorts);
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
    // Made under TMPDIR, in the scratch folder.
    static TestEnvironment *env = new TestEnvironment();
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
