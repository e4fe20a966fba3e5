// Where a Bluetooth LE adapter keeps its serial line: the characteristic that notifies (or
// indicates) the chip's output and the one that takes its input, found by the makers' layouts or
// by their properties.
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
    bool indicates = false;       // the output indicates and does not notify
};

// The known layouts first, in their order (FFF0, FFE0, 18F0, the 128-bit vendor one); otherwise the
// first service that is no standard profile of another kind, holding an output (a notifying or
// indicating characteristic) and a writable characteristic of the maker's own; the standard's
// characteristics in it (a battery level) do not count. Nothing: no serial line.
std::optional<SerialPair> findSerialPair(const QList<ServiceInfo> &services);

// A service of one of the known layouts.
bool isSerialService(const QBluetoothUuid &uuid);

// A device a scan shows: one that advertises nothing, a service of the known layouts, or any
// service that is not a standard profile of another kind (heart rate, battery, human interface,
// audio …); the generic ones every device has say nothing either way.
bool mayBeAdapter(const QList<QBluetoothUuid> &advertised);

// A name as adapters are sold with: "OBDII", "OBDBLE", "V-LINK", "IOS-Vlink", "ELM327".
bool hasAdapterName(const QString &name);

} // namespace ble
