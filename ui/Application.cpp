/*
 * Sends every event through notify(), which turns an escaping exception into a report and a false
 * result so that Qt never unwinds.
 */
#include "Application.h"

#include "ExceptionReport.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportException(QString());
    }
    return false;
}
