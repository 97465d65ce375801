// The floor for the start-up measurement: a bare Qt Widgets window of the main window's size
// (its client size plus a menu bar's height) and nothing else. bench/startup.sh times
// tintwell against it.
#include "MainLayout.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    window.setFixedSize(MainLayout::Client + QSize(0, 19));
    window.show();
    return QApplication::exec();
}
