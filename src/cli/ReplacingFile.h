// A file written beside the one it replaces and put in its place once it holds what makes it
// worth keeping: a run that fails before then leaves an earlier file as it was, and no half file.
#pragma once

#include <QFile>
#include <QString>

namespace Cli {

class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile(); // a file never put in place is removed
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the new file beside the target, with the target's permissions when it exists;
    // empty, or the reason it failed.
    QString open();
    // Writes bytes whole, straight to the system: empty, or the system's reason. A write that
    // failed part-way is taken back, so the file ends with the last whole one.
    QString append(const QByteArray &bytes);
    // Puts the new file, its bytes on the disk, in the target's place; writing goes on into it.
    // Empty, or the reason.
    QString replace();
    bool replaced() const { return m_replaced; }

private:
    QString m_target;
    QString m_partial; // the new file's name while it is not in place
    QFile m_file;
    qint64 m_written = 0; // the bytes of the whole writes
    bool m_replaced = false;
};

} // namespace Cli
