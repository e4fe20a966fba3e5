// Where the program reads its delivered tables and pictures and where it writes its own files.
//
// A program folder (the executable's) that holds the delivered tables and that its user may write
// into is both: everything stays beside the executable, as in the build folder. Otherwise the
// delivered files are read where they lie, beside the executable or, for an installed program, in
// <prefix>/share/kelvaro, and everything the program writes (Log, Events, Report and Data, the
// support table, the copies of the tables it checks, its pictures, the window-style file) goes to
// the user's data folder, $XDG_DATA_HOME/Kelvaro or ~/.local/share/Kelvaro, made on first use.
// Tests point them at a temporary folder and at the build's program folder, or both at one folder.
#pragma once

#include <QString>

namespace ProgramFolder {

QString path();                             // the folder written into, without a final separator
QString file(const QString &name);          // path() + "/" + name
QString deliveredPath();                    // the folder of the delivered tables and pictures
QString delivered(const QString &name);     // deliveredPath() + "/" + name
bool isUsersDataFolder();                   // path() is the user's data folder, not the executable's

QString usersDataFolder();                  // $XDG_DATA_HOME/Kelvaro or ~/.local/share/Kelvaro

// Tests: writes go to folder, delivered files are read from delivered (empty: folder too); an
// empty folder: decided again.
void setPath(const QString &folder, const QString &delivered = QString());
void setExecutableFolder(const QString &folder); // decides as for an executable there (tests); empty: the real one

} // namespace ProgramFolder
