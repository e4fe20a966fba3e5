// A pseudo-terminal pair: the program opens the slave path as its serial port, the simulator
// talks on the master. The simulator keeps the slave open, so the program may open and close
// it as often as it likes.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace sim {

class Pty : public QObject
{
    Q_OBJECT
public:
    explicit Pty(QObject *parent = nullptr);
    ~Pty() override;

    bool open(); // false: errorText() says why
    QString slavePath() const { return m_slavePath; }
    QString errorText() const { return m_error; }

    // The speed the program last set on its side of the line.
    qint32 slaveBaud() const;

    void write(const QByteArray &bytes);
    // The simulator's end, for a writer of its own; -1 once hung up.
    int masterDescriptor() const { return m_master; }
    // The other end goes away: the line is hung up under the program's open side, and the master
    // and the simulator's own slave are closed.
    void hangUp();

signals:
    // Bytes from the program, with the speed its side was set to when they were read.
    void received(const QByteArray &bytes, qint32 baud);

private:
    void readMaster();
    void writePending();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_pending;
};

} // namespace sim
