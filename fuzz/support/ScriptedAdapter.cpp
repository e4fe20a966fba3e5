#include "support/ScriptedAdapter.h"

#include "platform/EventPump.h"

namespace fuzz {

ScriptedAdapter::ScriptedAdapter(int lateMs) : m_lateMs(lateMs)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &ScriptedAdapter::sendNext);
    connect(&m_line, &sim::MemoryLine::received, this, &ScriptedAdapter::heard);
}

void ScriptedAdapter::play(const Answer &greeting, const QList<Answer> &answers)
{
    stop();
    m_answers = answers;
    queue(greeting);
}

void ScriptedAdapter::stop()
{
    m_next.stop();
    m_queue.clear();
    m_answers.clear();
    // What the program wrote last (the close's reset) is heard now, not in the next script.
    EventPump::doEvents();
    m_line.clear();
    m_sent.clear();
    m_writes = 0;
}

qint64 ScriptedAdapter::promptsSince(qint64 taken) const
{
    return m_sent.mid(taken).count('>');
}

void ScriptedAdapter::heard()
{
    ++m_writes;
    if (!m_answers.isEmpty())
        queue(m_answers.takeFirst());
}

void ScriptedAdapter::queue(const Answer &answer)
{
    const bool idle = m_queue.isEmpty();
    m_queue += answer;
    if (idle && !m_queue.isEmpty())
        m_next.start(m_queue.first().late ? m_lateMs : 0);
}

void ScriptedAdapter::sendNext()
{
    if (m_queue.isEmpty())
        return;
    const QByteArray bytes = m_queue.takeFirst().bytes;
    m_sent += bytes;
    m_line.write(bytes);
    // The next chunk after the program took this one: its read is one of its own.
    if (!m_queue.isEmpty())
        m_next.start(m_queue.first().late ? m_lateMs : 0);
}

} // namespace fuzz
