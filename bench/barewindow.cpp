// The yardstick of kelvaro-startbench: the least a Qt Widgets program shows, a main window of the
// frame's size with one label.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Bare")));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
