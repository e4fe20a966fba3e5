// The program's end of an in-process line to the simulator (sim::MemoryLine), as a transport of
// the COM table's "mem:" paths: a serial link with a speed, no modem lines and no line status,
// like a pty, for the tests whose cases need no device.
#pragma once

#include "platform/transport/Transport.h"

namespace sim {
class MemoryLine;
}

class MemoryTransport : public Transport
{
    Q_OBJECT
public:
    static constexpr Has kHas{.speed = true, .modemLines = false, .lineStatus = false, .address = false};

    // Puts the kind in front of the built-in ones, for good: "mem:" paths are no device.
    static void install();

    explicit MemoryTransport(QObject *parent = nullptr);
    ~MemoryTransport() override;

    Has has() const override { return kHas; }
    CommError open(const Opening &opening) override;
    bool isOpen() const override { return m_open; }
    void close() override;
    void drain() override;
    CommError setSettings(const PortSettings &settings, const QString &text) override;
    void setModemLines(const ModemLines &) override {}
    qint64 bytesAvailable() const override { return m_buffer.size() - m_pos; }
    qint64 read(char *data, qint64 max) override;
    void pull() override;
    void clearInput() override;
    void discardInput() override { clearInput(); }
    // How often the program cleared the input of any such line, since the process started.
    static qint64 inputClears();
    CommError write(QByteArrayView bytes) override;

private:
    void takeWaiting();
    void lineGone();

    // The line while open; once gone (the simulator ended under the open end) never touched.
    sim::MemoryLine *m_line = nullptr;
    bool m_open = false;
    bool m_lineGone = false;
    QString m_path;
    int m_commPort = 0;
    QByteArray m_buffer; // taken from the line, from m_pos on not yet read
    qsizetype m_pos = 0;
    bool m_noticeDue = false;
};
