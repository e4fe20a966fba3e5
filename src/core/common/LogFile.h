// The log file and the folder procedure every file writer uses before it writes under the
// program folder.
#pragma once

#include <QString>

namespace LogFile {

// A folder path ending with "/": set it, call Create_Directory(), then write files into it.
// GeneralPrintLog leaves it set to the folder it wrote into.
inline QString DirectoryPath;

// Creates every missing folder along DirectoryPath. The element before the first "/" and a
// last element without a following "/" are not created. Reports nothing.
void Create_Directory();
// The same once DirectoryPath is path: the folder a writer is about to write into.
void Create_Directory(const QString &path);

// Appends one line (CR LF, Latin-1) to fileName in the folder folder under the program folder,
// creating the folder first. In the folder exactly "Log" the line is "hh:mm:ss message".
// A folder that cannot be made or a file that cannot be opened drops the line.
void GeneralPrintLog(const QString &message, const QString &fileName, const QString &folder);

} // namespace LogFile
