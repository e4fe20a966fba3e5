#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "tools/utilities/StyleManifest.h"

#include "common/TextLoader.h"
#include "platform/ComPortTable.h"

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
    {
        // The windows that load at start ask for their texts and the port table many times: each
        // language table and the machine's serial devices are read once for all of them.
        const LanguageTableReading oneTextReading;
        const ComPortTable::Snapshot onePortReading;
        frmMDI::instance().show();
    }
    return app.exec();
}
