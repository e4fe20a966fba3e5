#include "obd/NumberedMessages.h"

void NumberedMessages::add(quint8 infoType, quint8 number, const InfoFrame &bytes)
{
    if (m_infoType && *m_infoType != infoType)
        m_mixed = true;
    if (!m_infoType)
        m_infoType = infoType;
    if (m_messages.contains(number))
        m_twice = true;
    m_messages.insert(number, bytes);
}

void NumberedMessages::clear()
{
    m_infoType.reset();
    m_messages.clear();
    m_twice = m_mixed = false;
}

std::optional<QList<InfoFrame>> NumberedMessages::joined() const
{
    if (!m_infoType || m_twice || m_mixed)
        return std::nullopt;
    // Numbered from 1 without a gap: the last key is the count.
    const int count = int(m_messages.size());
    if (m_messages.firstKey() != 1 || m_messages.lastKey() != count)
        return std::nullopt;
    // The VIN's seventeen characters after three fill bytes; a calibration ID in four messages.
    if (*m_infoType == 0x02 && count != 5)
        return std::nullopt;
    if (*m_infoType == 0x04 && count % 4 != 0)
        return std::nullopt;
    return m_messages.values();
}
