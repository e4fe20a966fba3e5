/*
 * Creates the QApplication before the main window, then runs the event loop.
 */
#include "frame/frmMDI.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    frmMDI::instance().show();
    return app.exec();
}
