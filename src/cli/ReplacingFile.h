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
    QIODevice *device() { return &m_file; }
    // Puts the new file in the target's place; writing goes on into it. Empty, or the reason.
    QString replace();
    bool replaced() const { return m_replaced; }

private:
    QString m_target;
    QString m_partial; // the new file's name while it is not in place
    QFile m_file;
    bool m_replaced = false;
};

} // namespace Cli
