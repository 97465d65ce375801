#pragma once
// The message box behind platform::MessageBoxW: the information icon, one OK button, the given
// caption and text, modal to the owner's window. Start-up installs it.
#include <QString>

class QObject;

void ShowInformationBox(QObject* owner, const QString& text, const QString& caption);

void installMessageBoxService();
