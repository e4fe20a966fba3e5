#include "DisplayCheck.h"
#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "tools/utilities/StyleManifest.h"

#include "common/TextLoader.h"
#include "platform/ComPortTable.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Said before the toolkit starts, which would abort with advice that does not fit; in English,
    // as the language tables are read only later.
    if (const QString missing = DisplayCheck::missingDisplay(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return 1;
    }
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
