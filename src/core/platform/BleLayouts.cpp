#include "platform/BleLayouts.h"

#include <QRegularExpression>

namespace ble {

namespace {

struct Layout
{
    QBluetoothUuid service;
    QBluetoothUuid notify;
    QBluetoothUuid write;
};

const QList<Layout> &layouts()
{
    static const QList<Layout> known = {
        {QBluetoothUuid(quint16(0xFFF0)), QBluetoothUuid(quint16(0xFFF1)), QBluetoothUuid(quint16(0xFFF2))},
        {QBluetoothUuid(quint16(0xFFE0)), QBluetoothUuid(quint16(0xFFE1)), QBluetoothUuid(quint16(0xFFE1))},
        {QBluetoothUuid(QStringLiteral("E7810A71-73AE-499D-8C15-FAA9AEF0C3F2")),
         QBluetoothUuid(QStringLiteral("BEF8D6C9-9C21-4C9E-B632-BD58C1009F9F")),
         QBluetoothUuid(QStringLiteral("BEF8D6C9-9C21-4C9E-B632-BD58C1009F9F"))},
    };
    return known;
}

constexpr auto kNotify = QLowEnergyCharacteristic::Notify;
constexpr QLowEnergyCharacteristic::PropertyTypes kWrite =
    QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse;

const CharacteristicInfo *find(const ServiceInfo &service, const QBluetoothUuid &uuid)
{
    for (const CharacteristicInfo &c : service.characteristics)
        if (c.uuid == uuid)
            return &c;
    return nullptr;
}

SerialPair pair(const ServiceInfo &service, const CharacteristicInfo &notify, const CharacteristicInfo &write)
{
    return {service.uuid, notify.uuid, write.uuid,
            write.properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse)};
}

// The standard's assigned services (0x1800 to 0x18FF for LE, 0x1100 to 0x11FF for the classic
// profiles) are of other kinds; FFxx and 128-bit services are the makers' own.
bool isStandardService(const QBluetoothUuid &uuid)
{
    bool isShort = false;
    const quint16 id = uuid.toUInt16(&isShort);
    return isShort && ((id & 0xFF00) == 0x1800 || (id & 0xFF00) == 0x1100);
}

} // namespace

std::optional<SerialPair> findSerialPair(const QList<ServiceInfo> &services)
{
    for (const Layout &layout : layouts()) {
        for (const ServiceInfo &service : services) {
            if (service.uuid != layout.service)
                continue;
            const CharacteristicInfo *notify = find(service, layout.notify);
            const CharacteristicInfo *write = find(service, layout.write);
            if (notify && write && (notify->properties & kNotify) && (write->properties & kWrite))
                return pair(service, *notify, *write);
        }
    }
    for (const ServiceInfo &service : services) {
        // A heart-rate band's measurement and control point are no serial line.
        if (isStandardService(service.uuid))
            continue;
        const CharacteristicInfo *notify = nullptr;
        for (const CharacteristicInfo &c : service.characteristics)
            if (!notify && (c.properties & kNotify))
                notify = &c;
        if (!notify)
            continue;
        // A characteristic of its own for the input before the notifying one doing both.
        const CharacteristicInfo *write = (notify->properties & kWrite) ? notify : nullptr;
        for (const CharacteristicInfo &c : service.characteristics)
            if (&c != notify && (c.properties & kWrite)) {
                write = &c;
                break;
            }
        if (write)
            return pair(service, *notify, *write);
    }
    return std::nullopt;
}

bool isSerialService(const QBluetoothUuid &uuid)
{
    for (const Layout &layout : layouts())
        if (layout.service == uuid)
            return true;
    return false;
}

bool mayBeAdapter(const QList<QBluetoothUuid> &advertised)
{
    for (const QBluetoothUuid &uuid : advertised)
        if (!isStandardService(uuid))
            return true;
    return advertised.isEmpty();
}

bool hasAdapterName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("OBD|ELM ?32|V-?LINK|STN ?\\d"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace ble
