/*
 * Shows an exception's message in a modal critical box, or prints it to standard error when no
 * widget application exists.
 */
#include "ExceptionReport.h"

#include "ApplicationTitle.h"
#include "Texts.h"
#include "Toolz.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

void ReportException(const QString& message)
{
    const QString text =
        message.isEmpty() ? Texts::text(Texts::UnexpectedError, Toolz::UseSwedish()) : message;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "tintwell: %s\n", qUtf8Printable(text));
        return;
    }
    // A modal dialog comes first, then the active window, so the box sits over whatever has the
    // input; if both are null, the box has no parent.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, platform::ApplicationTitle(), text, QMessageBox::Ok,
                    owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
