#pragma once
// The locale identifier recorded once at start-up, in the numbering the language choice uses:
// 1053 is Swedish as spoken in Sweden, 2077 Swedish as spoken in Finland, 1033 English (United
// States), which also stands for an unset, "C" or "POSIX" locale.
#include <QString>
#include <QStringView>

namespace platform {

constexpr int LocaleSwedishSweden = 1053;
constexpr int LocaleSwedishFinland = 2077;
constexpr int LocaleEnglishUS = 1033;

// The identifier for a POSIX locale name such as "sv_SE.UTF-8@euro". Does not depend on the
// locale being installed.
[[nodiscard]] int localeIdFromName(QStringView name);

// The locale name the environment gives for messages: LC_ALL, else LC_MESSAGES, else LANG
// (the first one that is set and not empty).
[[nodiscard]] QString localeNameFromEnvironment();

// The start-up locale: read from the environment on the first call and kept for the run.
[[nodiscard]] int StartupLocale();

// Fixes the start-up locale (for tests, or to read it early at start-up).
void setStartupLocale(int localeId);

} // namespace platform
