// A Bluetooth LE adapter's serial line: a GATT client (BlueZ through Qt Bluetooth, central role)
// that connects to the adapter by its address, through whichever of the computer's controllers
// that are switched on BlueZ knows it under, finds the characteristic pair of its serial line,
// switches its notifications (or indications) on and carries bytes both ways. BlueZ forgets an
// unpaired device soon after a search, and at every restart: one it does not know is searched for
// first, with every controller, within the connect's time. The connect itself is asked of BlueZ
// directly, which says why it refused (Qt reports every refusal as one unknown error): a connect
// broken off, as bluetoothd often does once, is tried again within the time; one broken off again,
// or not answered, while another controller is switched on, is searched for with every one and
// connected through one that hears it (BlueZ remembers a device under the controller of its last
// link, which may no longer reach it); a refused switch-on of the notifications or a refused write
// is asked again of BlueZ, which tells one that needs pairing apart. BlueZ leaving the bus ends
// the open or the line at once. It has no serial speed, no modem lines and no break. Every step of
// the open is bounded by a timer of its own.
#pragma once

#include "platform/BleBluez.h"
#include "platform/BleLayouts.h"
#include "platform/BleScan.h"

#include <QBluetoothAddress>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

class BleLink : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        None,
        NoBluetooth,        // no Bluetooth adapter in the computer (or no BlueZ)
        BluezSilent,        // BlueZ did not answer the question for its controllers and devices
        BluetoothOff,       // every controller switched off
        NotFound,           // BlueZ knows no device of that address, and a search did not see it
        SearchFailed,       // BlueZ knows no device of that address, and the search for it failed
        NotConnected,       // BlueZ refused the connect for a reason of its own (detail())
        ConnectTimedOut,    // BlueZ's connect did not answer within the time
        ConnectAborted,     // BlueZ broke the connect off at every try
        ConnectBusy,        // another program's connect to it ran at every try
        NotReady,           // the controller was not ready (switching on or off)
        PairingRefused,     // the pairing failed, or one side has forgotten it
        NeedsPairing,       // its notifications or writes need a pairing it does not have
        ServicesUnresolved, // no services within the time
        NoSerialPair,       // services without a serial line's characteristic pair
        NotifyRefused,      // the notifications could not be switched on
        WriteRefused,       // the adapter refused bytes written to it
        Lost,               // the link went down under an open line
        BluezGone,          // BlueZ left the system bus (stopped, restarted or crashed)
    };

    // The bounds of the open's steps.
    static constexpr int kConnectMs = 15000; // the search, the connect and the services with their characteristics
    static constexpr int kSearchMs = 10000;  // the search for a device BlueZ does not know, of kConnectMs
    static constexpr int kNotifyMs = 5000;   // the client configuration written
    static constexpr int kRetryPauseMs = 300; // before a connect broken off is tried again
    // A try through one of several controllers, before the others are searched with.
    static constexpr int kTryMs = 5000;
    // What such adapters take in one write when nothing larger is known (Qt reads the MTU as
    // unknown on BlueZ).
    static constexpr int kChunkBytes = 20;

    explicit BleLink(QObject *parent = nullptr);
    ~BleLink() override;

    // Starts the open; opened() or failed() tells how it ended, not before this returns.
    void open(const QBluetoothAddress &address);
    bool isOpen() const { return m_state == State::Open; }
    QBluetoothAddress address() const { return m_address; }
    // The pair in use, once open.
    ble::SerialPair pair() const { return m_pair; }

    // Cut into pieces of kChunkBytes, written in order; false when the line is not open.
    bool write(const QByteArray &bytes);
    qint64 bytesAvailable() const { return m_received.size(); }
    QByteArray readAll();

    // Disconnects; emits nothing.
    void close();

    Failure failure() const { return m_failure; }
    // Why it failed, in words that say what to do ("it is not in reach: ..."), BlueZ's own words
    // escaped; the adapter is named by the caller.
    QString errorText() const { return m_errorText; }
    // The words of a failure (the connect's limit, or the test's shorter one, in seconds for a
    // services time-out; BlueZ's words escaped into it where it has some).
    QString reasonOf(Failure failure) const;
    // What BlueZ said to the call that failed, as it said it; empty where nothing did.
    QString detail() const { return m_detail; }
    // The controller the link runs through, once connected.
    QBluetoothAddress controller() const { return m_controller ? m_local : QBluetoothAddress(); }

    // Tests shorten the bounds of the open's steps; 0 restores them.
    void setStepLimitForTest(int ms) { m_stepLimitMs = ms; }

signals:
    void opened();
    void failed(const QString &reason);
    void bytesArrived();
    // The open line ended by itself: the link went down or a write was refused.
    void lost(const QString &reason);

private:
    enum class State { Closed, Locating, Linking, Searching, Connecting, Discovering, Details, Notifying, Open };

    void step(State state, int limitMs);
    // What is left of kConnectMs since the open began.
    int connectLeft() const;
    // Finds the controller BlueZ knows the device under, or searches for it.
    void locate();
    void located(const QDBusMessage &reply);
    // BlueZ's own connect, then Qt's controller on the link it made.
    void link();
    void linkAnswered(const QDBusMessage &reply);
    // Tries through this controller failed so (broken off, not answered): the device is searched
    // for with every controller, if another is switched on and this open has not searched yet.
    bool searchElsewhere(Failure why);
    void connectController();
    void search();
    void searchEnded();
    void connected();
    void servicesDiscovered();
    void serviceStateChanged();
    void choosePair();
    void notifyWritten(const QLowEnergyDescriptor &descriptor);
    // A refused switch-on of the notifications, or write, asked again of BlueZ, which says why.
    void askNotify();
    void askWrite();
    // Calls a method of the serial line's characteristic on BlueZ's object of it.
    void callCharacteristic(const QBluetoothUuid &uuid, const QString &method, const QVariantList &arguments,
                            const bluez::Answer &answer);
    void becomeOpen();
    void controllerError(QLowEnergyController::Error error);
    void serviceError(QLowEnergyService::ServiceError error);
    void disconnected();
    void timedOut();
    void characteristicChanged(const QLowEnergyCharacteristic &characteristic, const QByteArray &value);
    void fail(Failure failure, const QString &detail = QString());
    void drop();

    State m_state = State::Closed;
    QBluetoothAddress m_address;
    QList<QBluetoothAddress> m_controllers; // those switched on, as BlueZ first listed them
    QList<QBluetoothAddress> m_through;     // after a search, those that heard the device, best first
    QBluetoothAddress m_local;              // the one BlueZ knows the device under
    QString m_devicePath;                   // BlueZ's object of the device there
    enum class Linked { No, Asked, Made };
    Linked m_linked = Linked::No;           // BlueZ's connect asked for, and whether it made the link
    std::optional<Failure> m_lastTry;       // why the last connect, tried again, was refused
    quint64 m_try = 0;                      // the connect under way, by number: an earlier one's answer is not its
    int m_brokenOff = 0;                    // connects broken off through this controller
    bool m_askingWrite = false;             // a refused write asked again
    std::unique_ptr<QObject> m_calls;       // the context of BlueZ's answers, gone with the open
    QString m_bluezOwner;                   // the bluetoothd that answered the open, by its name on the bus
    std::unique_ptr<QLowEnergyController> m_controller;
    BleScan m_search;
    bool m_searched = false; // this open searched for the device once
    QList<QLowEnergyService *> m_services; // owned by the controller's object
    QPointer<QLowEnergyService> m_serial;
    ble::SerialPair m_pair;
    QLowEnergyCharacteristic m_writeCharacteristic;
    QLowEnergyCharacteristic m_notifyCharacteristic;
    QByteArray m_received;
    QTimer m_timer;
    QElapsedTimer m_opening;
    int m_stepLimitMs = 0;
    Failure m_failure = Failure::None;
    QString m_errorText;
    QString m_detail;
};
