/*
 * Reads the command line in one pass into StartupOptions. Each argument is matched against
 * Options; anything else goes into otherArguments, and also into unknownOptions when it looks like
 * an option or language flag that is neither ours nor Qt's. Values are collected per option in
 * `given`, in order of first appearance, and the options are then checked against each other. The
 * first usage error is kept, but a missing value outranks --help and --version, which outrank
 * every other error. After those, --screenshot, --pick or the window is chosen. The remaining
 * functions build the texts printed for those outcomes.
 */
#include "StartupOptions.h"
#include "Screenshot.h"
#include "Texts.h"
#include "Toolz.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Options that Qt reads itself (with one dash or two), so they are not taken for misspelt ones
// of ours: the application's, the platform plugins' and the widget styles'.
// clang-format off
constexpr std::array<std::string_view, 22> QtOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "reverse", "session", "display", "geometry", "title", "icon", "name", "visual",
    "nograb", "dograb", "sync", "style", "stylesheet", "widgetcount", "qmljsdebugger"};
// clang-format on

// Our options, each one line: its name, a short name, what its value is (for the usage error
// when it is missing; empty for an option that takes none) and whether it chooses what the run
// does, which two options cannot both do.
struct Option
{
    // Spelled with its dashes and compared exactly, so "--Help" matches nothing.
    std::string_view name;
    // Empty when the option has no short form.
    std::string_view shortName;
    // Non-empty exactly for options that take a value; match() and parseStartupOptions test it
    // that way.
    std::string_view value;
    // --screenshot and --pick are the only actions; two of them together are a usage error.
    bool action = false;
};

// clang-format off
constexpr std::array Options = {
    Option{"--help",       "-h", {},                                   false},
    Option{"--version",    {},   {},                                   false},
    Option{"--screenshot", {},   "the name of the image file to write", true},
    Option{"--pick",       {},   {},                                   true},
    Option{"--format",     {},   "the name of a format or a template", false},
    Option{"--colour",     {},   "a colour code",                      false},
    Option{"--color",      {},   "a colour code",                      false},
};
// clang-format on

bool isQtOption(QByteArray arg)
{
    // Strips one or two dashes and any "=value": "--style=fusion" gives "style", "-platform" gives
    // "platform".
    arg = arg.mid(arg.startsWith("--") ? 2 : 1);
    const qsizetype equals = arg.indexOf('=');
    if (equals >= 0)
        arg.truncate(equals);
    const std::string_view name(arg.constData(), std::size_t(arg.size()));
    return std::find(QtOptions.begin(), QtOptions.end(), name) != QtOptions.end();
}

// "-x", "--name", "--name=value": not "-", "--" or a plain argument.
bool looksLikeOption(const QByteArray& arg)
{
    // Used for unknown-option warnings; a bare "-" names the standard output and "--" ends the
    // options.
    return arg.startsWith('-') && arg != "-" && arg != "--";
}

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// "-x", "--name", "--name=value", but not "-", which names the standard output.
bool isOptionLike(const char* arg)
{
    // arg[1] is only read once arg[0] is '-', so it is within the string.
    return arg[0] == '-' && arg[1] != '\0';
}

// The option of ours that argv[i] is, and its value for one that takes a value: given as
// "NAME=VALUE" or as "NAME VALUE" (then `i` moves past the value). An option never takes an
// option as its value ("--screenshot -h"): `value` is then empty and `instead` that option.
const Option* match(int argc, const char* const* argv, int& i, QByteArray& value,
                    QByteArray& instead)
{
    const QByteArray arg(argv[i]);
    for (const Option& option : Options) {
        if (view(arg) == option.name ||
            (!option.shortName.empty() && view(arg) == option.shortName)) {
            // With no argument left, `value` stays empty and the caller reports the value as
            // missing.
            if (!option.value.empty() && i + 1 < argc) {
                // The option-like argument is not consumed; it is parsed on the next round.
                // "--screenshot -h" gives a missing-value error and also sees -h.
                if (isOptionLike(argv[i + 1]))
                    instead = argv[i + 1];
                else
                    value = argv[++i];
            }
            return &option;
        }
        // The "=" form is accepted only for options that take a value. "--pick=x" matches nothing
        // and ends up an unknown option. "--screenshot=" yields an empty value.
        if (!option.value.empty() &&
            arg.startsWith(QByteArray(option.name.data(), qsizetype(option.name.size())) + '=')) {
            value = arg.mid(qsizetype(option.name.size()) + 1);
            return &option;
        }
    }
    return nullptr;
}

// "/FRENCH", "/SWEDSH": the form of a language flag, but not one.
bool isUnknownFlag(const QString& arg)
{
    // Letters only after the slash, so a path such as "/tmp/x" is not taken for a flag.
    if (arg.size() < 2 || !arg.startsWith(u'/'))
        return false;
    for (const QChar c : QStringView(arg).mid(1)) {
        if (!c.isLetter())
            return false;
    }
    return !Toolz::StrEquals(arg, QStringLiteral("/SWEDISH"), false) &&
           !Toolz::StrEquals(arg, QStringLiteral("/ENGLISH"), false);
}

QString name(const Option& option)
{
    return QString::fromLatin1(option.name.data(), qsizetype(option.name.size()));
}

} // namespace

StartupOptions parseStartupOptions(int argc, const char* const* argv)
{
    // The options given, in the order of their first appearance, with their values.
    std::vector<std::pair<const Option*, QByteArrayList>> given;
    QString error;
    StartupOptions options;
    const auto usageError = [&error](const QString& line) {
        if (error.isEmpty())
            error = line;
    };

    // A missing value makes the rest of the command line unreadable: it is reported even when
    // --help or --version follows, as they may have been meant as the value. One before it wins.
    QString missingValue;
    bool helpOrVersionSeen = false;
    // Qt is shown every argument unless "--" is found; then it sees only those before "--".
    options.qtArgumentCount = argc;
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--") {
            // The end of the options: what follows is no option, neither ours nor Qt's.
            options.qtArgumentCount = i;
            for (++i; i < argc; ++i)
                options.operands << QString::fromLocal8Bit(argv[i]);
            // Operands are also counted among otherArguments.
            options.otherArguments << options.operands;
            break;
        }
        QByteArray value;
        QByteArray instead;
        // May advance `i` past a value given as a separate argument.
        const Option* option = match(argc, argv, i, value, instead);
        if (!option) {
            const QString arg = QString::fromLocal8Bit(argv[i]);
            // Qt's own options are passed over without a warning, but they still land in
            // otherArguments.
            if ((looksLikeOption(argv[i]) && !isQtOption(argv[i])) || isUnknownFlag(arg))
                options.unknownOptions << arg;
            options.otherArguments << arg;
            continue;
        }
        if (option->name == "--help" || option->name == "--version")
            helpOrVersionSeen = true;
        // One entry per option, so a repeated option adds to the values of its first entry.
        auto seen = std::find_if(given.begin(), given.end(),
                                 [option](const auto& entry) { return entry.first == option; });
        if (seen == given.end())
            seen = given.insert(given.end(), {option, {}});
        // Options without a value are only recorded; giving --pick twice is no error.
        if (option->value.empty())
            continue;
        // Covers both a value that is missing and an empty one after '='.
        if (value.isEmpty()) {
            QString line =
                QStringLiteral("%1 needs %2")
                    .arg(name(*option), QString::fromLatin1(option->value.data(),
                                                            qsizetype(option->value.size())));
            if (!instead.isEmpty())
                line +=
                    QStringLiteral(", not the option %1 (a value that starts with \"-\" is "
                                   "written %2=VALUE)")
                        .arg(ColorFormat::quoted(QString::fromLocal8Bit(instead)), name(*option));
            // "--screenshot --help" makes the missing value the outcome, since --help may have
            // been meant as the file name. "--help --screenshot" shows the help.
            if (missingValue.isEmpty() && !helpOrVersionSeen)
                missingValue = line;
            usageError(line);
        } else if (seen->second.size() == 1) {
            usageError(QStringLiteral("%1 is given more than once").arg(name(*option)));
        }
        seen->second << value;
    }

    const auto has = [&given](std::string_view name) {
        return std::any_of(given.begin(), given.end(),
                           [name](const auto& entry) { return entry.first->name == name; });
    };
    // The first value given wins; later ones only caused the repeat error.
    const auto valueOf = [&given](std::string_view name) {
        for (const auto& [option, values] : given) {
            if (option->name == name && !values.isEmpty())
                return values.first();
        }
        return QByteArray();
    };

    // In order of first appearance: "--pick --screenshot a.png" gives "--pick and --screenshot
    // cannot be used together".
    QStringList actions;
    for (const auto& [option, values] : given) {
        if (option->action)
            actions << name(*option);
    }
    if (actions.size() > 1)
        usageError(QStringLiteral("%1 cannot be used together").arg(actions.join(u" and ")));

    const bool screenshot = has("--screenshot");
    const QString path = QFile::decodeName(valueOf("--screenshot"));
    QByteArray format;
    // Checked only while no other error is known, so a missing file name is never judged by its
    // suffix.
    if (screenshot && error.isEmpty()) {
        format = Screenshot::formatFor(path);
        if (format.isEmpty())
            usageError(QStringLiteral("--screenshot cannot write \"%1\" files; the file name's "
                                      "suffix chooses the format: %2")
                           .arg(Screenshot::suffixOf(path),
                                QString::fromLatin1(Screenshot::writableFormats().join(", "))));
    }

    // --format for --pick; --colour (or --color) for the window or a screenshot.
    ColorFormat::Pattern pickFormat;
    if (has("--format")) {
        QString why;
        if (const auto pattern =
                ColorFormat::Pattern::fromText(QString::fromLocal8Bit(valueOf("--format")), &why))
            pickFormat = *pattern;
        else
            usageError(QStringLiteral("--format: ") + why);
        // The pattern is still read, so a bad pattern is reported even when --pick is missing.
        if (!has("--pick"))
            usageError(QStringLiteral("--format goes with --pick"));
    }
    std::optional<ColorFormat::Rgb> colour;
    // Both spellings together count as one option given twice.
    if (has("--colour") && has("--color"))
        usageError(QStringLiteral("--colour is given more than once"));
    if (has("--colour") || has("--color")) {
        const QString code =
            QString::fromLocal8Bit(has("--colour") ? valueOf("--colour") : valueOf("--color"));
        const ColorFormat::ReadResult read = ColorFormat::read(code);
        // A transparent code that reads as hex gets its hex form named, so the alpha digits can be
        // seen.
        if (read.colour)
            colour = read.colour;
        else if (const QString form = ColorFormat::hexFormOf(code);
                 read.error == ColorFormat::ReadError::Transparent && !form.isEmpty())
            usageError(QStringLiteral("--colour %1 reads as the hex code %2, whose last digits "
                                      "make it partly transparent; only opaque colours can be "
                                      "shown")
                           .arg(ColorFormat::quoted(code), form));
        else if (read.error == ColorFormat::ReadError::Transparent)
            usageError(QStringLiteral("--colour %1 is partly transparent; only opaque colours "
                                      "can be shown")
                           .arg(ColorFormat::quoted(code)));
        else
            usageError(QStringLiteral("--colour cannot read %1 as a colour code")
                           .arg(ColorFormat::quoted(code)));
        if (has("--pick"))
            usageError(QStringLiteral("--colour goes with the window or --screenshot, not --pick"));
    }

    // Order of precedence: missing value, --help, --version, any other usage error, --screenshot,
    // --pick, then the window.
    if (!missingValue.isEmpty()) {
        options.action = StartupOptions::Action::UsageError;
        options.error = missingValue;
    } else if (has("--help")) {
        options.action = StartupOptions::Action::Help;
    } else if (has("--version")) {
        options.action = StartupOptions::Action::Version;
    } else if (!error.isEmpty()) {
        options.action = StartupOptions::Action::UsageError;
        options.error = error;
    } else if (screenshot) {
        options.action = StartupOptions::Action::Screenshot;
        options.screenshotPath = path;
        options.screenshotFormat = format;
        options.colour = colour;
    } else if (has("--pick")) {
        options.action = StartupOptions::Action::Pick;
        options.pickFormat = pickFormat;
    } else {
        // No action is set here, so the window runs with the action StartupOptions has by default.
        options.colour = colour;
    }
    return options;
}

QString unknownOptionsWarning(const QStringList& unknownOptions)
{
    if (unknownOptions.isEmpty())
        return {};
    // "option" takes an "s" when more than one is listed, and the names are joined with ", ".
    return QStringLiteral("ignoring the unknown option%1 %2 (see --help)")
        .arg(unknownOptions.size() > 1 ? QStringLiteral("s") : QString(),
             unknownOptions.join(QStringLiteral(", ")));
}

QString helpText()
{
    // %1 is the application title.
    return QStringLiteral(
               "Usage: tintwell [/SWEDISH | /ENGLISH] [--colour CODE] [--screenshot FILE]\n"
               "       tintwell --pick [--format FORMAT]\n"
               "%1, a colour picker: compose a colour from red, green and blue.\n"
               "\n"
               "  /SWEDISH, /ENGLISH   the language of the interface (any letter case); without\n"
               "                       them Swedish exactly when the locale is sv_SE. Other\n"
               "                       arguments are ignored, with a warning for one that looks\n"
               "                       like an option or a flag (/FRENCH)\n"
               "  --screenshot FILE    render the main window to FILE and exit; needs no display.\n"
               "                       The suffix of FILE chooses the image format (.png, .jpg,\n"
               "                       .bmp...; PNG when there is none); - writes PNG to the\n"
               "                       standard output\n"
               "  --pick               pick a colour from anywhere on the screen without showing\n"
               "                       the window; prints it (as #RRGGBB or in the --format) and\n"
               "                       exits 0, or exits 1 when the pick is cancelled or cannot\n"
               "                       be made\n"
               "  --format FORMAT      with --pick: print the colour as FORMAT, one of\n"
               "                         hex       #3366CC\n"
               "                         hex-bare  3366CC\n"
               "                         rgb       rgb(51, 102, 204)\n"
               "                         hsl       hsl(220, 60%, 50%)\n"
               "                         hsv       hsv(220, 75%, 80%)\n"
               "                         cmyk      cmyk(75%, 50%, 0%, 20%)\n"
               "                         float     0.200, 0.400, 0.800\n"
               "                         int       0x3366CC\n"
               "                       or a template such as '{r},{g},{b}' with the placeholders\n"
               "                       {hex} {r} {g} {b} {h} {s} {l} {v} {sv} {c} {m} {y} {k}\n"
               "                       {rf} {gf} {bf} ({s} of hsl, {sv} of hsv; {{ and }} are\n"
               "                       braces). White space around a name is ignored\n"
               "  --colour CODE        start with the colour CODE (also --color), in any of the\n"
               "                       formats above, as #36c, without # or as a CSS name; white\n"
               "                       space around it is ignored\n"
               "  -h, --help           show this text and exit\n"
               "  --version            show the version and exit\n"
               "  --                   end of the options: no argument after it is one\n"
               "\n"
               "A value that starts with \"-\" is given with \"=\": --screenshot=-h.png.\n"
               "\n"
               "Environment: TINTWELL_PICKER=wlroots, portal or x11 forces the way a colour is\n"
               "picked from the screen (the compositor's wlroots protocols, the desktop portal,\n"
               "the X server); unset, the program chooses.\n")
        .arg(Texts::text(Texts::ApplicationTitle, true));
}

QString versionText()
{
    // The title on one line is the whole version text.
    return Texts::text(Texts::ApplicationTitle, true) + u'\n';
}
