// A file that replaces another only once it has been written whole: the bytes go to a new file
// beside the target, which commit() renames over the target. A failure on the way leaves the
// target as it was and removes the new file.
//
// Unlike QSaveFile it does not force the bytes onto the disk before the rename, which costs more
// than writing a whole recording; the system writes them back as it does for any file.
#pragma once

#include <QFile>
#include <QString>

class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    bool open();
    bool write(const char *data, qsizetype size);
    // Closes the new file and renames it over the target; false when this or an earlier step failed.
    bool commit();
    // The system's description of the first failure.
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &error);

    QString m_target;
    QFile m_file;
    QString m_error;
    bool m_renamed = false;
};
