#include "support/FuzzProgram.h"

#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "platform/ComPortTable.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

namespace fuzz {

void startApplication(const QString &comPorts)
{
    static QTemporaryDir *home = nullptr;
    if (home)
        return;
    home = new QTemporaryDir();
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(ComPortTable::kVariable, comPorts.toLocal8Bit());
    static int argc = 1;
    static char name[] = "kelvaro-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
}

TestEnvironment &environment()
{
    startApplication();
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

QString settingsFile()
{
    startApplication();
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"))
        .fileName();
}

} // namespace fuzz
