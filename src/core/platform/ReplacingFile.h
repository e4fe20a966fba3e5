// A file that replaces another only once it has been written whole and its bytes are on the disk:
// the bytes go to a new file beside the target, which commit() puts in the target's place. A
// failure before then leaves the target as it was and removes the new file; a disk that runs full
// may only say so when the bytes go onto it, hence the flush before the rename. The new file is
// made by the first write, not by open(): a program ended before it wrote anything leaves nothing
// behind.
//
// Only a regular file is replaced, or a name where there is none yet; a link names the file it
// points to. Any other target (a device, a FIFO, a link to one, a descriptor's pipe such as
// /dev/fd/3) is written into as a shell's redirection would, the bytes going to it as they come,
// and the target stays what it was. Either way a target the user may not write is refused, as the
// redirection refuses it.
//
// Writing may go on after the commit, into the file now in place (kelvaro-cli's CSV grows a row
// at a time); a write that fails part-way is taken back, so the file ends with the last whole one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/types.h>

class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile(); // a file never put in place is removed
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // How writes into a target that is no regular file behave: waiting for the reader to take the
    // bytes, as behind a redirection, or never, for a caller that keeps what the reader cannot
    // take yet and writes through inPlaceHandle().
    enum class InPlace { WritesWait, WritesNeverWait };

    // Checks that the new file can be made beside the target (the folder's rights, a disk already
    // full), without leaving one; or opens a target that is no regular file for writing, waiting a
    // few seconds in the event loop for a FIFO's reader to come.
    bool open(InPlace inPlace = InPlace::WritesWait);
    // Writes the bytes whole, straight to the system, or takes the part written back.
    bool write(const char *data, qsizetype size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes the new file onto the disk and renames it over the target; once done, true again at
    // once. False when this or an earlier step failed.
    bool commit();
    bool committed() const { return m_committed; }
    // The descriptor of a target opened in place, -1 for a file that replaces another.
    int inPlaceHandle() const { return m_inPlace ? m_file.handle() : -1; }
    // The system's description of the first failure, and its error number.
    QString errorString() const { return m_error; }
    int errorCode() const { return m_errorCode; }

    // How long open() waits for a program to read from a FIFO.
    static constexpr int kReaderWaitMs = 5000;

private:
    bool fail();
    bool openInPlace(InPlace inPlace);
    bool makeNewFile();

    QString m_target;
    QString m_partial; // the new file's name while it is not in place
    QFile m_file;
    bool m_opened = false;
    bool m_inPlace = false; // written straight into a target that is no regular file
    mode_t m_mode = 0;      // of the new file
    qint64 m_written = 0;   // the bytes of the whole writes
    QString m_error;
    int m_errorCode = 0;
    bool m_committed = false;
};
