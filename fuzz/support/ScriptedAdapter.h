// The adapter's end of an in-memory line, played from a script: each write of the program gets
// the next answer of the script, its chunks arriving one after the other as reads of their own,
// a late chunk only once the request it follows has timed out. When the script is used up the
// adapter is silent. It counts what reached the program, for the targets' checks.
#pragma once

#include "sim/MemoryLine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

namespace fuzz {

class ScriptedAdapter : public QObject
{
public:
    struct Chunk
    {
        QByteArray bytes;
        bool late = false;
    };
    using Answer = QList<Chunk>;

    // lateMs: how long after the chunk before it a late chunk comes.
    explicit ScriptedAdapter(int lateMs);

    QString path() const { return m_line.path(); }

    // A new script: the greeting goes out at once, unasked, the answers one to each write.
    void play(const Answer &greeting, const QList<Answer> &answers);
    // What is left of the script is dropped.
    void stop();

    // The program's writes so far.
    int writesHeard() const { return m_writes; }
    // The bytes the program took from the line or cleared from it, of all sent.
    qint64 bytesTaken() const { return m_sent.size() - m_line.waiting(); }
    // Prompts the program can still read or has read since `taken` bytes were taken: those
    // waiting on the line and those sent after.
    qint64 promptsSince(qint64 taken) const;

private:
    void heard();
    void queue(const Answer &answer);
    void sendNext();

    sim::MemoryLine m_line;
    int m_lateMs;
    QList<Chunk> m_queue;
    QList<Answer> m_answers;
    QTimer m_next;
    int m_writes = 0;
    QByteArray m_sent; // everything sent in this script
};

} // namespace fuzz
