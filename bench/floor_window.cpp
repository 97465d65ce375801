// The floor for the start-up measurement: a bare Qt Widgets window of the main window's size
// (377 x 449 client pixels plus a menu bar's height) and nothing else. bench/startup.sh times
// tintwell against it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    window.setFixedSize(377, 449 + 19);
    window.show();
    return QApplication::exec();
}
