// A line inside the process, in place of a pty: the simulator talks on one end, the program's
// in-memory transport on the other, found by the line's path ("mem:1"). Bytes each way wait for
// the event loop, as on a pty; the program's bytes carry the speed its end was set to when it
// wrote them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace sim {

class MemoryLine : public QObject
{
    Q_OBJECT
public:
    explicit MemoryLine(QObject *parent = nullptr);
    ~MemoryLine() override;

    static constexpr char kScheme[] = "mem:";
    // The speed of the line while no program holds it: a pty's slave goes back to its own when
    // the program's port closes.
    static constexpr qint32 kIdleBaud = 38400;
    QString path() const { return m_path; }
    // The line with this path; null when none lives.
    static MemoryLine *find(const QString &path);

    // The simulator's end.
    // Kept until the program reads it, also while the program's end is closed (as a pty keeps it).
    void write(const QByteArray &bytes);
    // The speed the program last set on its end.
    qint32 programBaud() const { return m_programBaud; }
    // The line goes away under the program's open end, for good.
    void hangUp();
    bool isHungUp() const { return m_hungUp; }

    // The program's end.
    // One program at a time; false while another holds it, or once it is hung up.
    bool attach();
    void detach();
    void setProgramBaud(qint32 baud) { m_programBaud = baud; }
    void send(QByteArrayView bytes);
    qsizetype waiting() const { return m_toProgram.size(); }
    QByteArray take();
    void clear() { m_toProgram.clear(); }

signals:
    // Bytes from the program, with the speed of its end when it wrote them.
    void received(const QByteArray &bytes, qint32 baud);
    void written(); // bytes wait for the program
    void hungUp();

private:
    void deliver();

    QString m_path;
    bool m_attached = false;
    bool m_hungUp = false;
    qint32 m_programBaud = kIdleBaud;
    QByteArray m_toProgram;
    struct Chunk
    {
        QByteArray bytes;
        qint32 baud;
    };
    QList<Chunk> m_fromProgram;
    bool m_deliveryDue = false;
};

} // namespace sim
