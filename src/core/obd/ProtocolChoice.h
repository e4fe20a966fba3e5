// The protocol choice of the discovery's protocol search: the list it offers and what a choice
// makes of an item.
#pragma once

#include <QString>
#include <QStringList>

// The code character and the item text ("S" & "Semi-Automatic", "6" & ...), or "Close" when the
// dialog was closed.
inline QString ProtocolChoice;

// The list items, position p >= 1 standing for protocol p - 1; protocols A to C only when
// `extended`.
QStringList protocolItems(bool extended);
// Whether the interface knows protocols A to C: every identification except an ELM327 of a
// version below 1.2 (chipId as the link stored it, "ELM327v1.1").
bool knowsExtendedProtocols(const QString &chipId);
// The choice that OK makes of the item at `position`.
QString protocolChoiceFor(int position, const QString &itemText);
