// The protocol choice of the discovery's protocol search: the list it offers and what a choice
// makes of an item.
#pragma once

#include <QString>
#include <QStringList>

// The user's answer to the protocol question.
struct ProtocolChoice
{
    // The code character and the item text: "S" & "Semi-Automatic", "6" & "ISO 15765-4 CAN(11 bit
    // ID, 500 Kbaud)".
    QString choice;
    // The list it was made from, which a semi-automatic run goes through; empty: the list offered.
    QStringList items;
};

// The list items, position p >= 1 standing for protocol p - 1; protocols A to C only when
// `extended`.
QStringList protocolItems(bool extended);
// Whether the interface knows protocols A to C: every identification except an ELM327 of a
// version below 1.2 (chipId as the link stored it, "ELM327v1.1").
bool knowsExtendedProtocols(const QString &chipId);
// The list the choice is made from for the interface as the link identified it: protocols A to C
// only for a chip that knows them (a mOByDic has no ELM327 version and knows them all).
QStringList offeredProtocols();
// The choice that OK makes of the item at `position`.
QString protocolChoiceFor(int position, const QString &itemText);
