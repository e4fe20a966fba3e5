// The checksums of the data files as delivered; the build computes them from the files it lays
// out in the program folder. Each is a text as FileChecksum gives it.
#pragma once

#include <QString>

namespace ExpectedChecksums {

QString logo();         // kelvaro.gif
QString vehicleTable(); // Vehicles.dbf
QString codeTable();    // Codes.dbf
// The table of a language name, compared exactly; the empty text for a language not delivered.
QString languageTable(const QString &languageName);

} // namespace ExpectedChecksums
