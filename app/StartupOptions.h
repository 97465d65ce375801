#pragma once
// Our own command-line options, read from argv before the application object exists (so that a
// screenshot run can choose its platform first). "/SWEDISH" and "/ENGLISH" are not ours: the
// language choice reads them. Every other argument is ignored.
#include <QString>

struct StartupOptions
{
    enum class Action { Run, Help, Version, Screenshot, Pick, UsageError };

    Action action = Action::Run;
    QString screenshotPath; // for Screenshot
    QString error;          // for UsageError: one line, without the program name
};

// --help wins over --version, which wins over --screenshot FILE (also --screenshot=FILE), which
// wins over --pick; a FILE that starts with "--" must be given in the second form.
[[nodiscard]] StartupOptions parseStartupOptions(int argc, const char* const* argv);

[[nodiscard]] QString helpText();
[[nodiscard]] QString versionText();
