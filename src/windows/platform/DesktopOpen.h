// Hands a file or an address to the desktop's default handler for its kind; never runs a program.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace DesktopOpen {

// Opens a local file with the program associated with it; false when nothing took it.
bool openFile(const QString &path);
// Opens http, https and mailto addresses only; anything else is refused (false).
bool openUrl(const QUrl &url);
bool isOpenableUrl(const QUrl &url);

// Tests see what would be opened instead of the desktop opening it.
void setInterceptor(std::function<bool(const QUrl &)> interceptor);

} // namespace DesktopOpen
