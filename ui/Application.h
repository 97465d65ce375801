#pragma once
// The application object. An exception that escapes an event handler must not unwind through
// Qt: notify() catches it, reports its message in a message box and lets the event loop go on,
// with every window as it was.
#include <QApplication>

class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
