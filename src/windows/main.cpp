#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "tools/utilities/StyleManifest.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Also the class of the windows under X11, which the menu entry's StartupWMClass names.
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    // The menu entry's name and its icon from the icon theme, where an installation put them.
    QApplication::setDesktopFileName(QStringLiteral("org.kelvaro.Kelvaro"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kelvaro.Kelvaro")));
    QApplication::setStyle(StyleManifest::styleForStartUp());
    DiagWindows::install();
    frmMDI::instance().show();
    return app.exec();
}
