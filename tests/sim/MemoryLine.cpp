/*
 * Carries bytes between the simulator and the program inside one process, and keeps each living
 * line in a table under its numbered path for find(). write() fills a buffer that take() empties,
 * while send() queues chunks that deliver() emits later from the event loop. A hang-up is final
 * and empties both directions.
 */
#include "sim/MemoryLine.h"

#include <QHash>
#include <QTimer>

namespace sim {

namespace {

QHash<QString, MemoryLine *> &lines()
{
    static QHash<QString, MemoryLine *> live;
    return live;
}

} // namespace

MemoryLine::MemoryLine(QObject *parent) : QObject(parent)
{
    static int made = 0;
    m_path = QLatin1String(kScheme) + QString::number(++made);
    lines().insert(m_path, this);
}

MemoryLine::~MemoryLine()
{
    // Removed before the signal, so a slot of hungUp() that calls find() no longer gets this line.
    lines().remove(m_path);
    // The program's end sees the line gone as a hang-up.
    if (!m_hungUp)
        emit hungUp();
}

MemoryLine *MemoryLine::find(const QString &path)
{
    return lines().value(path);
}

void MemoryLine::write(const QByteArray &bytes)
{
    if (m_hungUp || bytes.isEmpty())
        return;
    m_toProgram += bytes;
    emit written();
}

void MemoryLine::hangUp()
{
    if (m_hungUp)
        return;
    m_hungUp = true;
    m_toProgram.clear();
    m_fromProgram.clear();
    emit hungUp();
}

bool MemoryLine::attach()
{
    if (m_attached || m_hungUp)
        return false;
    m_attached = true;
    return true;
}

void MemoryLine::detach()
{
    m_attached = false;
    m_programBaud = kIdleBaud;
}

void MemoryLine::send(QByteArrayView bytes)
{
    if (m_hungUp || bytes.isEmpty())
        return;
    // Bytes merge only at an equal speed: writes at 9600, 9600 and 38400 make two chunks.
    if (!m_fromProgram.isEmpty() && m_fromProgram.last().baud == m_programBaud)
        m_fromProgram.last().bytes += bytes;
    else
        m_fromProgram.append({bytes.toByteArray(), m_programBaud});
    if (!m_deliveryDue) {
        m_deliveryDue = true;
        QTimer::singleShot(0, this, &MemoryLine::deliver);
    }
}

void MemoryLine::deliver()
{
    m_deliveryDue = false;
    while (!m_fromProgram.isEmpty() && !m_hungUp) {
        // Taken off the queue before the signal, so a slot that calls send() cannot add to the
        // chunk being delivered.
        const Chunk chunk = m_fromProgram.takeFirst();
        emit received(chunk.bytes, chunk.baud);
    }
}

QByteArray MemoryLine::take()
{
    return std::exchange(m_toProgram, QByteArray());
}

} // namespace sim
