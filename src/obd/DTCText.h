// Descriptions of trouble codes from the code table Codes.dbf of the program folder.
#pragma once

#include <QString>

// The description of a code for one manufacturer, language and fuel type, or text 769 when the
// table has none (no fall-back to the generic texts). The table is read once into memory.
QString GetDTCText(QString dtc, const QString &manufacturer, const QString &language,
                   const QString &fuel);

// Forgets the table read so far; the next lookup reads Codes.dbf again.
void ResetDTCTexts();
