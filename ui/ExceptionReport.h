#pragma once
// Reports an exception that escaped an event handler: its message in a message box (error icon,
// one OK button, the application title as caption), after which the event loop goes on.
// Exceptions must never unwind through Qt.
#include <QString>

// An empty message (an exception that carries none) is reported with the text table's text for
// it, in the run's language.
void ReportException(const QString& message);
