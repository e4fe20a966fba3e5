#include "OutputQueue.h"

#include "OutputFailure.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

// SIGPIPE is ignored while any queue writes to a descriptor, so that a reader that went away is
// an error of the write, said and acted on, not the program's silent end.
int g_pipeSignalUsers = 0;
struct sigaction g_pipeSignalBefore {};

void ignorePipeSignal()
{
    if (g_pipeSignalUsers++ > 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_pipeSignalBefore);
}

void restorePipeSignal()
{
    if (--g_pipeSignalUsers == 0)
        sigaction(SIGPIPE, &g_pipeSignalBefore, nullptr);
}

} // namespace

OutputQueue::OutputQueue(QTextStream &stream)
{
    auto *file = qobject_cast<QFile *>(stream.device());
    if (!file || file->handle() < 0) {
        m_stream = &stream;
        return;
    }
    stream.flush(); // what the stream holds goes before what the queue writes
    useDescriptor(file->handle());
}

OutputQueue::OutputQueue(int fd)
{
    useDescriptor(fd);
}

OutputQueue::~OutputQueue()
{
    m_notifier.reset();
    if (m_ownFd)
        ::close(m_fd);
    if (m_pipeSignalIgnored)
        restorePipeSignal();
}

void OutputQueue::useDescriptor(int fd)
{
    m_fd = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        m_kind = Kind::File;
        fail(errno);
        return;
    }
    ignorePipeSignal();
    m_pipeSignalIgnored = true;
    if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
        m_kind = Kind::File; // takes the bytes as they come, with no reader to wait for
        return;
    }
    if (S_ISSOCK(info.st_mode)) {
        m_kind = Kind::Socket; // each send is told not to wait
    } else if (::fcntl(fd, F_GETFL) & O_NONBLOCK) {
        m_kind = Kind::Waitless;
    } else {
        // A description of its own opened without waiting: the one the shell gave, which other
        // programs share, keeps its flags. Where none can be opened (a reader already gone, a
        // terminal of another user), each write goes only where poll() finds room.
        const QByteArray path = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
        const int own = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own >= 0) {
            m_fd = own;
            m_ownFd = true;
            m_kind = Kind::Waitless;
        } else {
            m_kind = Kind::PollFirst;
        }
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { writeWaiting(); });
}

void OutputQueue::put(const QByteArray &bytes, bool row)
{
    if (m_stream && !failed()) {
        *m_stream << QString::fromUtf8(bytes);
        m_stream->flush();
        return;
    }
    if (failed() || m_waitingBytes + bytes.size() > kWaitingMostBytes) {
        if (row)
            ++m_rowsNotWritten;
        return;
    }
    m_waiting.push_back({bytes, row});
    m_waitingBytes += bytes.size();
    writeWaiting();
}

qint64 OutputQueue::writeOnce(const char *data, qsizetype size)
{
    switch (m_kind) {
    case Kind::Socket:
        return ::send(m_fd, data, size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
    case Kind::PollFirst: {
        pollfd room{m_fd, POLLOUT, 0};
        if (::poll(&room, 1, 0) != 1 || !(room.revents & (POLLOUT | POLLERR | POLLHUP))) {
            errno = EAGAIN;
            return -1;
        }
        // Room for PIPE_BUF bytes at least: no more, so that the write cannot wait.
        return ::write(m_fd, data, size_t(qMin<qsizetype>(size, PIPE_BUF)));
    }
    case Kind::Stream:
    case Kind::File:
    case Kind::Waitless:
        break;
    }
    return ::write(m_fd, data, size_t(size));
}

void OutputQueue::writeWaiting()
{
    while (!m_waiting.empty() && !failed()) {
        // Whole lines up to PIPE_BUF bytes, which a pipe takes in one piece or not at all; a
        // longer line, or the rest of one, alone.
        const QByteArray &first = m_waiting.front().bytes;
        QByteArray batch;
        if (m_writtenOfFirst > 0 || first.size() >= PIPE_BUF) {
            batch = first.mid(m_writtenOfFirst);
        } else {
            for (const Line &line : m_waiting) {
                if (batch.size() + line.bytes.size() > PIPE_BUF)
                    break;
                batch += line.bytes;
            }
        }
        const qint64 n = writeOnce(batch.constData(), batch.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 || (n == 0 && m_kind == Kind::File)) {
            const int reason = n < 0 ? errno : ENOSPC;
            // A file that ran full within a row ends with the row before it.
            if (m_kind == Kind::File)
                cutPartialLine(m_fd, m_writtenOfFirst);
            fail(reason);
            return;
        }
        // What went out leaves the queue; a line written in part keeps its rest first.
        qint64 left = n;
        while (left > 0) {
            const qsizetype rest = m_waiting.front().bytes.size() - m_writtenOfFirst;
            if (left < rest) {
                m_writtenOfFirst += left;
                m_waitingBytes -= left;
                break;
            }
            left -= rest;
            m_waitingBytes -= rest;
            m_writtenOfFirst = 0;
            m_waiting.pop_front();
        }
        if (n < batch.size() && m_kind != Kind::File)
            break; // the reader took what it could
    }
    if (m_notifier)
        m_notifier->setEnabled(waiting() && !failed());
}

void OutputQueue::abandon()
{
    for (const Line &line : m_waiting)
        if (line.row)
            ++m_rowsNotWritten;
    m_waiting.clear();
    m_waitingBytes = 0;
    m_writtenOfFirst = 0;
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void OutputQueue::fail(int errorCode)
{
    m_errorCode = errorCode != 0 ? errorCode : EIO;
    abandon();
    if (m_onFailure)
        m_onFailure();
}

QString OutputQueue::errorString() const
{
    return failed() ? qt_error_string(m_errorCode) : QString();
}

OutputQueueDevice::OutputQueueDevice(OutputQueue &queue) : m_queue(queue)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 OutputQueueDevice::writeData(const char *data, qint64 size)
{
    m_queue.put(QByteArray(data, qsizetype(size)), false);
    return size;
}

} // namespace Cli
