#include "ExceptionReport.h"

#include <QApplication>
#include <QMessageBox>

void ReportException(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), QString(), message);
}
