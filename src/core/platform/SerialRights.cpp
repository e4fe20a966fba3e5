#include "platform/SerialRights.h"

#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SerialRights {

QString groupOf(const QString &device)
{
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) == 0 && info.st_gid != 0
        && (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
        if (const struct group *g = ::getgrgid(info.st_gid))
            return QString::fromLocal8Bit(g->gr_name);
    }
    return QStringLiteral("dialout");
}

QString userName()
{
    if (const struct passwd *p = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(p->pw_name);
    return QStringLiteral("$USER");
}

QString joinCommand(const QString &device)
{
    return QStringLiteral("sudo usermod -aG %1 %2").arg(groupOf(device), userName());
}

QString advice(const QString &device)
{
    return QStringLiteral("join the group %1 (%2), then log out and log in again")
        .arg(groupOf(device), joinCommand(device));
}

} // namespace SerialRights
