/*
 * Works out, from a device file's group and mode and from the user and group databases, what a
 * user without access to the device should be told. groupOf() names the group and the other texts
 * are built on it; advice() chooses between them by joinedSinceLogin(). The command is only put
 * together as text, never run.
 */
#include "platform/SerialRights.h"

#include <QFile>
#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SerialRights {

QString groupOf(const QString &device)
{
    struct stat info {};
    // Both group bits are needed: mode 0660 gives the file's own group, 0640 falls back to
    // dialout.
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

bool joinedSinceLogin(const QString &device)
{
    const struct group *named = ::getgrnam(groupOf(device).toLocal8Bit().constData());
    const struct passwd *user = ::getpwuid(::geteuid());
    if (!named || !user)
        return false;
    const gid_t wanted = named->gr_gid;
    // Asked apart from the list below, as getgroups() need not include the effective group.
    if (::getegid() == wanted)
        return false;
    // The process's groups; a user's few fit a buffer whose size the checked getgroups knows.
    const int held = ::getgroups(0, nullptr);
    // The call with size 0 only counted. A second call that returns another number is not relied
    // on.
    gid_t few[64];
    if (held > 0 && held <= int(std::size(few))) {
        if (::getgroups(held, few) == held && std::find(few, few + held, wanted) != few + held)
            return false;
    } else if (held > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(held));
        if (::getgroups(held, groups.data()) == held && std::find(groups.cbegin(), groups.cend(), wanted) != groups.cend())
            return false;
    }
    // The database's groups of the user: its own one and each that lists it as a member.
    int count = 32;
    // The count goes in as the room and comes back as the number of groups: for a user in 40, the
    // first call fails and sets 40, and the second fits.
    std::vector<gid_t> listed(static_cast<std::size_t>(count));
    if (::getgrouplist(user->pw_name, user->pw_gid, listed.data(), &count) < 0) {
        listed.resize(std::size_t(count));
        if (::getgrouplist(user->pw_name, user->pw_gid, listed.data(), &count) < 0)
            return false;
    }
    // Cuts off the unused entries, whose zeros would otherwise read as group 0.
    listed.resize(std::size_t(count));
    return std::find(listed.cbegin(), listed.cend(), wanted) != listed.cend();
}

QString advice(const QString &device)
{
    // Asked first, since a user already listed needs no command, only a new login.
    if (joinedSinceLogin(device))
        return QStringLiteral("the group %1 lists this user, who has not logged in again since joining it: "
                              "log out and log in again")
            .arg(groupOf(device));
    return QStringLiteral("join the group %1 (%2), then log out and log in again")
        .arg(groupOf(device), joinCommand(device));
}

} // namespace SerialRights
