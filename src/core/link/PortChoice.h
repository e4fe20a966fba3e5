// The port and interface choice as it is stored and as the port list shows it: the stored keys
// read within what the program offers, the number of a list entry and the search hint.
#pragma once

#include "platform/NetworkEndpoint.h"

#include <QString>
#include <optional>

namespace PortChoice {

// The first COM number of the port table; 1 when the table is empty.
int firstPort();

// A stored "CommPort" text as a COM number: decimal digits of a number from 1 up, else nothing.
std::optional<int> commPortOf(const QString &stored);
// "CommPort", or the first port of the table when it is absent or no COM number. A stored port
// that is no longer in the table keeps its number. A stored network adapter is kept by its
// address: its number as the table now has it, and never another adapter's. So is a stored
// Bluetooth LE adapter.
int storedCommPort();
// The COM number chosen and stored, with the address of a network or Bluetooth LE adapter behind it.
void storeCommPort(int number);
// The same, and it becomes the link's port (BPortSelected).
void chooseCommPort(int number);
// The stored port becomes the link's again: the settings are read anew, or an adapter before it
// was removed from the table.
void loadStoredPort();
// "SelIF" as 0, 1 or 2; absent or anything else reads as the given default.
quint8 storedInterfaceType(quint8 otherwise = 0);
// SelIF becomes the stored interface type; nothing valid stored leaves it as chosen so far.
void loadStoredInterfaceType();
// Whether an interface type was ever stored ("SelIF" holds 0, 1 or 2): until then a connect finds
// the interface on its port.
bool interfaceStored();
// "ELM327Baud" as "9600" or "38400"; absent or anything else reads as "38400".
QString storedElm327Baud();

// The stored port, interface type and ELM327 speed become the link's choice (BPortSelected, SelIF,
// MobyChip, ELM327Baud, SerialSettings), as the program's start reads them.
void loadStored();

// The interface type chosen (0 ELM320/322/323, 1 ELM327, 2 mOByDic) and stored, with the serial
// settings it starts at; the ELM327 at its stored speed.
void chooseInterface(quint8 type);
// The same for this run alone: nothing is stored.
void takeInterface(quint8 type);
// The ELM327's speed, "9600" or "38400", chosen and stored; only while the ELM327 is chosen.
void chooseElm327Speed(const QString &speed);

// The COM number of a list entry: the digits after "COM", 0 when there are none.
int listedNumber(const QString &entry);

// Select a COM port or press "Search" to find your interface automatically !
QString searchHint();

// The address a Wi-Fi adapter most often has, offered as the example.
inline const QString kExampleEndpoint = QStringLiteral("192.168.0.10:35000");
// Why the text is no network address, for the user, with the example.
QString refusedEndpoint(const QString &text, NetworkEndpoint::Problem problem);

} // namespace PortChoice
