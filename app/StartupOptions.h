#pragma once
// Our own command-line options, read from argv before the application object exists (so that a
// screenshot run can choose its platform first). "/SWEDISH" and "/ENGLISH" are not ours: the
// language choice reads them. Qt's own options (-platform, --style...) are Qt's. Every other
// argument is ignored; one that looks like an option ("--name", "-x") or a language flag
// ("/FRENCH") is named in a warning, as it is most likely misspelt. "--" ends the options: what
// follows it is neither ours nor Qt's.
#include "ColorFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct StartupOptions
{
    enum class Action { Run, Help, Version, Screenshot, Pick, UsageError };

    Action action = Action::Run;
    QString screenshotPath;      // for Screenshot; "-" is standard output
    QByteArray screenshotFormat; // for Screenshot: the image format, from the file name's suffix
    QString error;               // for UsageError: one line, without the program name
    QStringList unknownOptions;  // arguments that look like options of ours but are none
    ColorFormat::Pattern pickFormat;        // for Pick: how the colour is printed (--format)
    std::optional<ColorFormat::Rgb> colour; // for Run and Screenshot: the first colour (--colour)
    // The arguments that are neither our options nor their values, in order: what the language
    // choice reads, so that "--screenshot /ENGLISH" names a file and chooses no language.
    QStringList otherArguments;
    QStringList operands;    // the arguments after "--" (also at the end of otherArguments)
    int qtArgumentCount = 0; // how many of argv Qt may read: those before "--"
};

// The first of these that applies decides the action: an option without its value before any
// --help or --version, --help (or -h), --version, another usage error, --screenshot FILE (also
// --screenshot=FILE), --pick. An option never takes an option as its value: a value that starts
// with "-" (other than "-" alone) must be given as NAME=VALUE. A usage error is an option
// without its value or given twice with one,
// --screenshot together with --pick, a screenshot file name whose suffix names no image format
// Qt can write here, a --format (NAME or template) or --colour/--color (CODE) that cannot be
// read, --format without --pick, and --colour with it.
[[nodiscard]] StartupOptions parseStartupOptions(int argc, const char* const* argv);

// The one-line warning for `StartupOptions::unknownOptions`, without the program name; empty when
// there are none.
[[nodiscard]] QString unknownOptionsWarning(const QStringList& unknownOptions);

[[nodiscard]] QString helpText();
[[nodiscard]] QString versionText();
