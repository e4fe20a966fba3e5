#include "platform/BleLayouts.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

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
        {QBluetoothUuid(quint16(0x18F0)), QBluetoothUuid(quint16(0x2AF0)), QBluetoothUuid(quint16(0x2AF1))},
        {QBluetoothUuid(QStringLiteral("E7810A71-73AE-499D-8C15-FAA9AEF0C3F2")),
         QBluetoothUuid(QStringLiteral("BEF8D6C9-9C21-4C9E-B632-BD58C1009F9F")),
         QBluetoothUuid(QStringLiteral("BEF8D6C9-9C21-4C9E-B632-BD58C1009F9F"))},
    };
    return known;
}

// The output's properties: an adapter that indicates is read as one that notifies.
constexpr QLowEnergyCharacteristic::PropertyTypes kOutput =
    QLowEnergyCharacteristic::Notify | QLowEnergyCharacteristic::Indicate;
constexpr QLowEnergyCharacteristic::PropertyTypes kWrite =
    QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse;

// Services every device may have, which tell nothing of what it is: generic access and attribute,
// device information, and the classic PnP information.
constexpr std::array<quint16, 4> kGeneric = {0x1800, 0x1801, 0x180A, 0x1200};

// The standard's profiles of other kinds of device: alerts, clocks, health and fitness sensors,
// battery, human interface, location, mesh, the LE and classic audio profiles, headsets and hands-free
// kits, file, phone book and network access. Serial Port (0x1101) is not among them.
constexpr std::array<quint16, 77> kOtherKinds = {
    0x1802, 0x1803, 0x1804, 0x1805, 0x1806, 0x1807, 0x1808, 0x1809, 0x180D, 0x180E, 0x180F, 0x1810,
    0x1811, 0x1812, 0x1813, 0x1814, 0x1815, 0x1816, 0x1818, 0x1819, 0x181A, 0x181B, 0x181C, 0x181D,
    0x181E, 0x181F, 0x1820, 0x1821, 0x1822, 0x1823, 0x1824, 0x1825, 0x1826, 0x1827, 0x1828, 0x1829,
    0x183A, 0x183B, 0x183C, 0x183E, 0x1843, 0x1844, 0x1845, 0x1846, 0x1847, 0x1848, 0x1849, 0x184B,
    0x184C, 0x184D, 0x184E, 0x184F, 0x1850, 0x1851, 0x1852, 0x1853, 0x1854, 0x1855, 0x1856,
    0x1105, 0x1106, 0x1108, 0x110A, 0x110B, 0x110C, 0x110D, 0x110E, 0x110F, 0x1112, 0x1115, 0x1116,
    0x111E, 0x111F, 0x1124, 0x112F, 0x1132, 0x1203,
};

template <std::size_t N>
bool isOneOf(const QBluetoothUuid &uuid, const std::array<quint16, N> &ids)
{
    bool isShort = false;
    const quint16 id = uuid.toUInt16(&isShort);
    return isShort && std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool isOtherKind(const QBluetoothUuid &uuid)
{
    return isOneOf(uuid, kOtherKinds);
}

bool isGeneric(const QBluetoothUuid &uuid)
{
    return isOneOf(uuid, kGeneric);
}

// The standard's characteristic types (0x2A00 to 0x2BFF: a battery level, a service changed) mean
// what the standard says, never a serial line.
bool isStandardCharacteristic(const QBluetoothUuid &uuid)
{
    bool isShort = false;
    const quint16 id = uuid.toUInt16(&isShort);
    return isShort && id >= 0x2A00 && id <= 0x2BFF;
}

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
            write.properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse),
            !notify.properties.testFlag(QLowEnergyCharacteristic::Notify)};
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
            if (notify && write && (notify->properties & kOutput) && (write->properties & kWrite))
                return pair(service, *notify, *write);
        }
    }
    for (const ServiceInfo &service : services) {
        // A heart-rate band's measurement and control point are no serial line.
        if (isOtherKind(service.uuid) || isGeneric(service.uuid))
            continue;
        QList<const CharacteristicInfo *> own;
        for (const CharacteristicInfo &c : service.characteristics)
            if (!isStandardCharacteristic(c.uuid))
                own.append(&c);
        const auto notify = std::find_if(own.cbegin(), own.cend(),
                                         [](const CharacteristicInfo *c) { return bool(c->properties & kOutput); });
        if (notify == own.cend())
            continue;
        // A characteristic of its own for the input before the notifying one doing both.
        const CharacteristicInfo *write = ((*notify)->properties & kWrite) ? *notify : nullptr;
        for (const CharacteristicInfo *c : std::as_const(own))
            if (c != *notify && (c->properties & kWrite)) {
                write = c;
                break;
            }
        if (write)
            return pair(service, **notify, *write);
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
    return std::any_of(advertised.cbegin(), advertised.cend(),
                       [](const QBluetoothUuid &uuid) { return !isOtherKind(uuid) && !isGeneric(uuid); })
        || std::all_of(advertised.cbegin(), advertised.cend(), isGeneric);
}

bool hasAdapterName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("OBD|ELM ?32|V-?LINK|STN ?\\d"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace ble
