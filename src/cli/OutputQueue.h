// What a live run writes to standard output, standard error or a CSV that is no regular file,
// written without ever waiting on the one thread: a pipe whose reader paused, a pager left on its
// first page or a stopped terminal would else hold the run past its time and past Ctrl+C. What the
// reader cannot take now waits in a bounded queue that the event loop writes out as the reader
// takes it; lines beyond the queue are counted as not written. Lines go out whole and in order
// (a pipe takes up to PIPE_BUF bytes in one piece). A reader that went away, or any other failure
// of the descriptor, ends the writing with the system's reason; SIGPIPE is ignored meanwhile.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTextStream>
#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace Cli {

class OutputQueue
{
public:
    // The stream's descriptor when it writes to one (kelvaro-cli's own standard output and
    // error), else the stream itself, which takes every line at once (a text in memory).
    explicit OutputQueue(QTextStream &stream);
    // A descriptor that stays the caller's.
    explicit OutputQueue(int fd);
    ~OutputQueue();
    OutputQueue(const OutputQueue &) = delete;
    OutputQueue &operator=(const OutputQueue &) = delete;

    // A whole line or several; a row counts in rowsNotWritten() when it does not go out whole.
    void put(const QByteArray &bytes, bool row = true);
    // Bytes wait for the reader.
    bool waiting() const { return m_waitingBytes > 0; }
    // Gives up what still waits: its rows count as not written.
    void abandon();
    qsizetype rowsNotWritten() const { return m_rowsNotWritten; }

    bool failed() const { return m_errorCode != 0; }
    int errorCode() const { return m_errorCode; }
    // The system's words for the failure.
    QString errorString() const;
    // Called once, when the writing fails.
    void onFailure(std::function<void()> f) { m_onFailure = std::move(f); }

    // The most bytes that wait; a line that would go beyond it is not written.
    static constexpr qsizetype kWaitingMostBytes = 1 << 20;

private:
    enum class Kind { Stream, File, Waitless, PollFirst, Socket };
    struct Line
    {
        QByteArray bytes;
        bool row;
    };

    void useDescriptor(int fd);
    void writeWaiting();
    // One write of at most the bytes given; -1 with errno as the system's.
    qint64 writeOnce(const char *data, qsizetype size);
    void fail(int errorCode);

    Kind m_kind = Kind::Stream;
    QTextStream *m_stream = nullptr;
    int m_fd = -1;
    bool m_ownFd = false; // a description of its own, opened without waiting
    std::deque<Line> m_waiting;
    qsizetype m_writtenOfFirst = 0; // bytes of the first waiting line already out
    qsizetype m_waitingBytes = 0;
    qsizetype m_rowsNotWritten = 0;
    int m_errorCode = 0;
    std::function<void()> m_onFailure;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_pipeSignalIgnored = false;
};

// A queue as the device of a text stream, for messages: each flush of the stream is one line put
// into the queue, none a row.
class OutputQueueDevice : public QIODevice
{
public:
    explicit OutputQueueDevice(OutputQueue &queue);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    OutputQueue &m_queue;
};

} // namespace Cli
