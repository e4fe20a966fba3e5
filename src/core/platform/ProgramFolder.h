// The program folder: the folder of the executable, where the data files live and Log, Events,
// Report and Data are made. Tests point it at a temporary copy.
#pragma once

#include <QString>

namespace ProgramFolder {

QString path();                           // without a final separator
QString file(const QString &name);        // path() + "/" + name
void setPath(const QString &folder);      // replaces the executable's folder (tests)

} // namespace ProgramFolder
