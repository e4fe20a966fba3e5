#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>
#include <unistd.h>

#ifndef KELVARO_DELIVERED_FROM_BIN
#define KELVARO_DELIVERED_FROM_BIN "../share/kelvaro"
#endif

namespace {

struct Folders
{
    QString written;
    QString delivered;
    bool usersData = false;
    bool made = false; // the user's data folder was made, or tried, for the first write
};

// A delivered file every program folder holds; the others lie beside it.
constexpr auto kDeliveredMark = "English.dbf";

QString &executableOverride()
{
    static QString folder;
    return folder;
}

std::optional<Folders> &chosen()
{
    static std::optional<Folders> folders;
    return folders;
}

bool holdsDeliveredFiles(const QString &folder)
{
    return QFileInfo(folder + QLatin1Char('/') + QLatin1String(kDeliveredMark)).isFile();
}

// The process's own right to make and remove files in the folder; root has it even where a
// package placed the program, which is why an installed program is told by its layout first.
bool writable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

Folders decide()
{
    const QString executable =
        executableOverride().isEmpty() ? QCoreApplication::applicationDirPath() : executableOverride();
    if (holdsDeliveredFiles(executable) && writable(executable))
        return {executable, executable, false};
    const QString installed = QDir::cleanPath(executable + QStringLiteral("/" KELVARO_DELIVERED_FROM_BIN));
    QString delivered;
    if (holdsDeliveredFiles(executable))
        delivered = executable;
    else if (holdsDeliveredFiles(installed))
        delivered = installed;
    else
        return {executable, executable, false}; // nothing delivered anywhere: the check says so
    return {ProgramFolder::usersDataFolder(), delivered, true};
}

Folders &folders()
{
    if (!chosen())
        chosen() = decide();
    return *chosen();
}

} // namespace

namespace ProgramFolder {

QString path()
{
    Folders &f = folders();
    if (f.usersData && !f.made) {
        // Made when the program first asks where to write; a failure shows at the first copy the
        // start-up makes there.
        QDir().mkpath(f.written);
        f.made = true;
    }
    return f.written;
}

QString file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString deliveredPath()
{
    return folders().delivered;
}

QString delivered(const QString &name)
{
    return deliveredPath() + QLatin1Char('/') + name;
}

bool isUsersDataFolder()
{
    return folders().usersData;
}

QString usersDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Kelvaro"));
}

void setPath(const QString &folder, const QString &delivered)
{
    if (folder.isEmpty()) {
        chosen().reset();
        return;
    }
    const QString clean = QDir::cleanPath(folder);
    chosen() = Folders{clean, delivered.isEmpty() ? clean : QDir::cleanPath(delivered), false};
}

void setExecutableFolder(const QString &folder)
{
    executableOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    chosen().reset();
}

} // namespace ProgramFolder
