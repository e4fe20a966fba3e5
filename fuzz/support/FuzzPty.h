// A pseudo-terminal pair whose slave the program opens as its serial port. The fuzz target plays
// the interface on the master, synchronously: what it writes is readable on the slave before
// deliver() returns, so a receive event sees exactly the bytes of one input.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace fuzz {

class Pty
{
public:
    Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;
    ~Pty();

    bool open();
    QString slavePath() const { return m_slavePath; }

    // Writes the bytes on the master; false when the slave could not take all of them in time.
    bool deliver(const QByteArray &bytes);
    // Discards what the program wrote to its side.
    void drain();
    // While set, each request line the program writes (up to its carriage return) is answered,
    // from the event loop, with what answer returns for it; an empty function ends it.
    using Answer = std::function<QByteArray(const QByteArray &request)>;
    void answerRequests(Answer answer);

private:
    int waitingOnSlave() const;

    int m_master = -1;
    int m_slave = -1; // kept open, so the line stays up while the program closes and opens it
    QString m_slavePath;
    Answer m_answer;
    std::unique_ptr<QSocketNotifier> m_requests;
    QByteArray m_requestLine;
};

} // namespace fuzz
