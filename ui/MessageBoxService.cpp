/*
 * Shows a plain-text information box modal to the owner's top-level window, and installs it as the
 * platform's message box service.
 */
#include "MessageBoxService.h"

#include "MessageBox.h"

#include <QMessageBox>
#include <QWidget>

void ShowInformationBox(QObject* owner, const QString& text, const QString& caption)
{
    QWidget* ownerWindow = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(owner))
        ownerWindow = widget->window();
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, ownerWindow);
    box.setTextFormat(Qt::PlainText);
    // Without a widget owner, the box blocks the whole application.
    box.setWindowModality(ownerWindow ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void installMessageBoxService()
{
    platform::setMessageBoxService(&ShowInformationBox);
}
