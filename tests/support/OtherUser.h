// The unprivileged user of the tests that need one (a user who may not write an installation or
// open a device of root's): nobody, by its numbers, whether or not the system names it.
#pragma once

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace OtherUser {

constexpr uid_t kUid = 65534;
constexpr gid_t kGid = 65534;

// Whether the tests run as root, and so can be another user at all.
inline bool available()
{
    return ::getuid() == 0;
}

// A group id that names no group of the user's in the database: a process of the user with it
// alone stands for a session started before the user was given its own group.
constexpr gid_t kStaleGid = 65533;

// For a child process, between fork and exec: becomes the user for good with the group gid alone,
// or ends the child.
inline void becomeForGoodWithGroup(gid_t gid)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(kUid) != 0)
        ::_exit(127);
}

inline void becomeForGood()
{
    becomeForGoodWithGroup(kGid);
}

// For the length of a scope the process is the user, real and effective, when the tests run as
// root; the saved ids stay root's, so the end of the scope returns to root.
class Scope
{
public:
    explicit Scope(gid_t gid = kGid)
    {
        if (!available())
            return;
        m_groups.resize(std::size_t(::getgroups(0, nullptr)));
        if (::getgroups(int(m_groups.size()), m_groups.data()) < 0 || ::setgroups(0, nullptr) != 0
            || ::setresgid(gid, gid, 0) != 0 || ::setresuid(kUid, kUid, 0) != 0)
            return;
        m_active = true;
    }
    ~Scope()
    {
        if (!m_active)
            return;
        // Back to root in the order that keeps the right to change the groups.
        [[maybe_unused]] const int u = ::setresuid(0, 0, 0);
        [[maybe_unused]] const int g = ::setresgid(0, 0, 0);
        [[maybe_unused]] const int s = ::setgroups(m_groups.size(), m_groups.data());
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    bool active() const { return m_active; }

private:
    bool m_active = false;
    std::vector<gid_t> m_groups;
};

// For the length of a scope the settings store's folder and file are the user's, as in a home of
// the user's own, so that a test of something else run as the user is not refused them. The
// store's file is made first when it is not there. A folder above it that others may not pass
// (root's home, where a build of root's lies) lets them pass for the scope too.
class OwnSettings
{
public:
    OwnSettings()
    {
        if (!available())
            return;
        if (!QFileInfo::exists(Settings::fileName()))
            Settings::save(QStringLiteral("Log"), QStringLiteral("False"));
        m_paths = {QFileInfo(Settings::fileName()).absolutePath(), Settings::fileName()};
        own(kUid, kGid);
        letPassAbove(QFileInfo(Settings::fileName()).absolutePath());
    }
    ~OwnSettings()
    {
        own(0, 0);
        for (const Passed &folder : m_passed)
            [[maybe_unused]] const int done = ::chmod(folder.path.constData(), folder.mode);
    }
    OwnSettings(const OwnSettings &) = delete;
    OwnSettings &operator=(const OwnSettings &) = delete;

private:
    struct Passed
    {
        QByteArray path;
        mode_t mode;
    };

    void own(uid_t uid, gid_t gid)
    {
        for (const QString &path : m_paths)
            [[maybe_unused]] const int done = ::chown(QFile::encodeName(path).constData(), uid, gid);
    }
    void letPassAbove(const QString &folder)
    {
        for (QDir dir(QFileInfo(folder).absolutePath()); !dir.isRoot(); dir.cdUp()) {
            const QByteArray path = QFile::encodeName(dir.absolutePath());
            struct stat info {};
            if (::stat(path.constData(), &info) != 0 || (info.st_mode & S_IXOTH))
                continue;
            if (::chmod(path.constData(), (info.st_mode & 07777) | S_IXOTH) == 0)
                m_passed.push_back({path, mode_t(info.st_mode & 07777)});
        }
    }
    QStringList m_paths;
    std::vector<Passed> m_passed;
};

} // namespace OtherUser
