// A file that replaces another only once it has been written whole and its bytes are on the disk:
// the bytes go to a new file beside the target, which commit() puts in the target's place. A
// failure before then leaves the target as it was and removes the new file; a disk that runs full
// may only say so when the bytes go onto it, hence the flush before the rename.
//
// Only a regular file is replaced, or a name where there is none yet; a link names the file it
// points to. Any other target (a device, a FIFO, a link to one) is written into as a shell's
// redirection would, the bytes going to it as they come, and the target stays what it was. Either
// way a target the user may not write is refused, as the redirection refuses it.
//
// Writing may go on after the commit, into the file now in place (kelvaro-cli's CSV grows a row
// at a time); a write that fails part-way is taken back, so the file ends with the last whole one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile(); // a file never put in place is removed
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the new file beside the target, with the target's permissions when it exists and
    // those of any new file otherwise; or opens a target that is no regular file for writing,
    // waiting a few seconds in the event loop for a FIFO's reader to come.
    bool open();
    // Writes the bytes whole, straight to the system, or takes the part written back.
    bool write(const char *data, qsizetype size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes the new file onto the disk and renames it over the target; once done, true again at
    // once. False when this or an earlier step failed.
    bool commit();
    bool committed() const { return m_committed; }
    // The system's description of the first failure, and its error number.
    QString errorString() const { return m_error; }
    int errorCode() const { return m_errorCode; }

    // How long open() waits for a program to read from a FIFO.
    static constexpr int kReaderWaitMs = 5000;

private:
    bool fail();
    bool openInPlace();

    QString m_target;
    QString m_partial; // the new file's name while it is not in place
    QFile m_file;
    bool m_inPlace = false; // written straight into a target that is no regular file
    qint64 m_written = 0;   // the bytes of the whole writes
    QString m_error;
    int m_errorCode = 0;
    bool m_committed = false;
};
