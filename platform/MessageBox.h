#pragma once
// The one message box the program shows: information icon, one OK button, modal to its owner.
// The window layer installs the real implementation at start-up; without one, nothing is shown.
#include <QString>

#include <functional>

class QObject;

namespace platform {

using MessageBoxService =
    std::function<void(QObject* owner, const QString& text, const QString& caption)>;

void setMessageBoxService(MessageBoxService service);

// Shows the box and returns when the user has closed it.
void MessageBoxW(QObject* owner, const QString& text, const QString& caption);

} // namespace platform
