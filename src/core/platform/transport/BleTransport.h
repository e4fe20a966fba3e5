// A Bluetooth LE adapter: the serial line behind its GATT service, by the device's address. It has
// no speed, no modem lines and no line status; opening waits in the event loop for the connect,
// the services and the notifications, each bounded by the link.
#pragma once

#include "platform/transport/Transport.h"

#include <memory>

class BleLink;
namespace Transports {
struct Kind;
}

class BleTransport : public Transport
{
    Q_OBJECT
public:
    static constexpr Has kHas{.speed = false, .modemLines = false, .lineStatus = false, .address = true};
    // The Bluetooth LE adapters' entry: "ble:" and the device's address, kept with its name in the
    // setting BlePorts; the texts name it as a Bluetooth adapter.
    static const Transports::Kind &kind();

    explicit BleTransport(QObject *parent = nullptr);
    ~BleTransport() override;

    Has has() const override { return kHas; }
    // A failure's errorText() is the reason alone ("Bluetooth is switched off"): the texts above
    // name the adapter themselves, and add their advice to check Bluetooth and the adapter only to
    // a NotAvailable, whose reason has none of its own. A loss's text names it.
    CommError open(const Opening &opening) override;
    bool isOpen() const override { return m_open; }
    void close() override;
    void drain() override;
    CommError setSettings(const PortSettings &, const QString &) override { return CommError::None; }
    void setModemLines(const ModemLines &) override {}
    qint64 bytesAvailable() const override { return m_in.size() - m_inPos; }
    qint64 read(char *data, qint64 max) override;
    void pull() override {}
    void clearInput() override;
    void discardInput() override { clearInput(); }
    CommError write(QByteArrayView bytes) override;

    // Tests shorten each step of the open (0: the link's own bounds).
    static void setStepLimitForTest(int ms);

private:
    void take();
    void linkLost();

    std::unique_ptr<BleLink> m_link;
    bool m_open = false;
    QByteArray m_in;
    qsizetype m_inPos = 0;
    int m_commPort = 0;
    QString m_name; // the adapter's name and address
};
