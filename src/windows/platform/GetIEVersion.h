// Module GetIEVersion: the version of the HTML engine the report window uses, as one text.
#pragma once

#include <QString>

// "Internet Explorer " followed by major, minor and build number joined by "."; callers take
// character 19 (the first digit of the major number). The engine is the toolkit's rich-text one,
// so the numbers are the toolkit's run-time version.
QString GetIEVersionString();

// The text of a given version; GetIEVersionString passes the toolkit's numbers.
QString IEVersionText(quint32 major, quint32 minor, quint32 build);
