// Descriptions of trouble codes from the code table Codes.dbf of the program folder.
#pragma once

#include <QString>

// The description of a code for one manufacturer, language and fuel type. Without a record of
// those keys: the maker's record for fuel "UNKNOWN", then the "GENERIC" record of the fuel, then
// the "GENERIC" one for "UNKNOWN", all in the same language; Text::NoCodeDescriptionMessage when
// none exists or the one found is empty. The table is read once into memory, the Czech and
// Romanian texts in the code page they are held in (Windows-1250).
QString GetDTCText(QString dtc, const QString &manufacturer, const QString &language,
                   const QString &fuel);

// Whether Codes.dbf could be read (it is read on the first call); without it every code has
// Text::NoCodeDescriptionMessage.
bool DTCTableReadable();

// Forgets the table read so far; the next lookup reads Codes.dbf again.
void ResetDTCTexts();
