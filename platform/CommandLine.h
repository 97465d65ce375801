#pragma once
#include <QStringList>

namespace platform {

// The process's arguments without the program's own path. By default these are the running
// application's arguments (after Qt has taken its own options); start-up or a test may fix them.
[[nodiscard]] QStringList CommandLineArguments();

void setCommandLineArguments(const QStringList& arguments);
void resetCommandLineArguments();

} // namespace platform
