// Where a Bluetooth LE adapter keeps its serial line: the characteristic that notifies the chip's
// output and the one that takes its input, found by the makers' layouts or by their properties.
#pragma once

#include <QBluetoothUuid>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <optional>

namespace ble {

struct CharacteristicInfo
{
    QBluetoothUuid uuid;
    QLowEnergyCharacteristic::PropertyTypes properties;
};

struct ServiceInfo
{
    QBluetoothUuid uuid;
    QList<CharacteristicInfo> characteristics;
};

struct SerialPair
{
    QBluetoothUuid service;
    QBluetoothUuid notify; // the chip's output
    QBluetoothUuid write;  // its input; the same characteristic on HM-10 modules
    bool withoutResponse = false; // the input takes writes without response
};

// The known layouts first, in their order (FFF0, FFE0, the 128-bit vendor one); otherwise the
// first service of a maker's own holding a notifying and a writable characteristic (the
// standard's services, a heart-rate band's, do not count). Nothing: no serial line.
std::optional<SerialPair> findSerialPair(const QList<ServiceInfo> &services);

// A service of one of the known layouts.
bool isSerialService(const QBluetoothUuid &uuid);

// A device a scan shows: one advertising a service of the known layouts or no service at all, or
// one with a service that is not one of the standard ones of another kind (a heart-rate band's).
bool mayBeAdapter(const QList<QBluetoothUuid> &advertised);

// A name as adapters are sold with: "OBDII", "OBDBLE", "V-LINK", "IOS-Vlink", "ELM327".
bool hasAdapterName(const QString &name);

} // namespace ble
