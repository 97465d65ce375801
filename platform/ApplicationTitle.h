#pragma once
// The application's title: our own value, not Qt's application display name (which Qt would
// append to every window title). Start-up sets it; an English run replaces it.
#include <QString>

namespace platform {

[[nodiscard]] QString ApplicationTitle();
void setApplicationTitle(const QString& title);

} // namespace platform
