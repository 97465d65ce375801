#pragma once
// Reports an exception that escaped an event handler: its message in a message box, after which
// the event loop goes on. Exceptions must never unwind through Qt.
#include <QString>

class QWidget;

void ReportException(const QString &message);
