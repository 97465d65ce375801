/*
 * Keeps the installed service in a function-local static; showing a box calls it, and does nothing
 * while none is installed.
 */
#include "MessageBox.h"

namespace platform {
namespace {

MessageBoxService& installedService()
{
    static MessageBoxService service;
    return service;
}

} // namespace

void setMessageBoxService(MessageBoxService service)
{
    installedService() = std::move(service);
}

void MessageBoxW(QObject* owner, const QString& text, const QString& caption)
{
    if (const MessageBoxService& service = installedService())
        service(owner, text, caption);
}

} // namespace platform
