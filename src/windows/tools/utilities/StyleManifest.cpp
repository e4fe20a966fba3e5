/*
 * Keeps an XML manifest in the program folder whose presence alone records the choice of style.
 * write() fills it from content() and remove() deletes it, both on the path they are given, while
 * styleForStartUp() only asks whether a file stands at path(). The text inside has no part in that
 * choice.
 */
#include "tools/utilities/StyleManifest.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace StyleManifest {

QString path()
{
    return ProgramFolder::file(kFileName);
}

QByteArray content()
{
    static const char *const lines[] = {
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
        R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)",
        R"(  <assemblyIdentity type="win32" processorArchitecture="*" version="6.0.0.0" name="Oskel"/>)",
        R"(  <description>Enter your Description Here</description>)",
        R"(  <dependency>)",
        R"(    <dependentAssembly>)",
        R"(      <assemblyIdentity)",
        R"(        type="win32")",
        R"(        name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
        R"(        language = "*")",
        R"(        processorArchitecture = "*")",
        R"(        publicKeyToken = "6595b64144ccf1df")",
        R"(      />)",
        R"(    </dependentAssembly>)",
        R"(  </dependency>)",
        R"(</assembly>)",
    };
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

bool FileExists(const QString &path)
{
    // A folder of the same name exists but is not a file, so it gives false.
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString write(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    const QByteArray text = content();
    // QFile buffers its output, so an error such as a full disk may show only at the flush; left
    // to the destructor, it would go unreported.
    if (file.write(text) != text.size() || !file.flush())
        return file.errorString();
    return QString();
}

QString remove(const QString &path)
{
    QFile file(path);
    return file.remove() ? QString() : file.errorString();
}

QString styleForStartUp()
{
    return FileExists(path()) ? QStringLiteral("Fusion") : QStringLiteral("Windows");
}

} // namespace StyleManifest
