/*
 * Passes files and addresses through one internal open, which asks the interceptor first and the
 * desktop otherwise. Only openUrl checks the scheme; openFile does not.
 */
#include "platform/DesktopOpen.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl &)> &interceptor()
{
    // One shared function, created at first use and returned by reference so setInterceptor can
    // replace it; an empty one restores the desktop.
    static std::function<bool(const QUrl &)> i;
    return i;
}

bool open(const QUrl &url)
{
    if (interceptor())
        return interceptor()(url);
    return QDesktopServices::openUrl(url);
}
} // namespace

namespace DesktopOpen {

bool openFile(const QString &path)
{
    return open(QUrl::fromLocalFile(path));
}

bool isOpenableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

bool openUrl(const QUrl &url)
{
    return isOpenableUrl(url) && open(url);
}

void setInterceptor(std::function<bool(const QUrl &)> i)
{
    interceptor() = std::move(i);
}

} // namespace DesktopOpen
