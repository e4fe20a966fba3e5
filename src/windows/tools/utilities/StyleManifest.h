// The window-style manifest beside the program: written when the themed style is asked for,
// deleted when it is not; its presence at start-up chooses the program's widget style.
#pragma once

#include <QByteArray>
#include <QString>

namespace StyleManifest {

inline const QString kFileName = QStringLiteral("Kelvaro.exe.manifest");

// The full path of the manifest in the program folder.
QString path();
// The sixteen lines, each ended by CR LF.
QByteArray content();

// Whether the length of the file can be read.
bool FileExists(const QString &path);

// Writes (replacing) or deletes the manifest; on a failure the platform's reason, else empty.
QString write(const QString &path);
QString remove(const QString &path);

// The widget style for the start-up: "Fusion" with the manifest present, "Windows" without.
QString styleForStartUp();

} // namespace StyleManifest
