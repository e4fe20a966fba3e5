// Service 09 answers in numbered messages: four data bytes a message, numbered from 1, as the
// buses before CAN carry the VIN and the lists (and some CAN units do as well). The messages of
// one answer are kept by their number and joined once the answer is over, so that the order the
// lines came in decides nothing; an answer with a number missing or twice is no answer.
#pragma once

#include "obd/VehicleInfo.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class NumberedMessages
{
public:
    // One message of the chosen unit: its info type ("49 tt nn"), its number and its four bytes.
    void add(quint8 infoType, quint8 number, const InfoFrame &bytes);
    bool isEmpty() const { return m_messages.isEmpty(); }
    void clear();

    // The info type the messages answer (the first one seen); none before a message.
    std::optional<quint8> infoType() const { return m_infoType; }
    // The four bytes of each message from 1 to the last in number order; nothing when a number
    // is missing or came twice, or the messages of several info types came, or the count does
    // not fit the info type (five for the VIN, four for each calibration ID).
    std::optional<QList<InfoFrame>> joined() const;

private:
    std::optional<quint8> m_infoType;
    QMap<int, InfoFrame> m_messages;
    bool m_twice = false;
    bool m_mixed = false;
};
