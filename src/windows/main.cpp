#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "tools/utilities/StyleManifest.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setStyle(StyleManifest::styleForStartUp());
    DiagWindows::install();
    frmMDI::instance().show();
    return app.exec();
}
