#include "StartupOptions.h"
#include "Screenshot.h"
#include "Texts.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

// Options that Qt reads itself (with one dash or two), so they are not taken for misspelt ones
// of ours: the application's, the platform plugins' and the widget styles'.
// clang-format off
constexpr std::array<std::string_view, 22> QtOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "reverse", "session", "display", "geometry", "title", "icon", "name", "visual",
    "nograb", "dograb", "sync", "style", "stylesheet", "widgetcount", "qmljsdebugger"};
// clang-format on

bool isQtOption(QByteArray arg)
{
    arg = arg.mid(arg.startsWith("--") ? 2 : 1);
    const qsizetype equals = arg.indexOf('=');
    if (equals >= 0)
        arg.truncate(equals);
    const std::string_view name(arg.constData(), std::size_t(arg.size()));
    return std::find(QtOptions.begin(), QtOptions.end(), name) != QtOptions.end();
}

// The value of the option `name` at argv[i], given as "NAME=VALUE" or as "NAME VALUE" (then `i`
// moves past the value); nothing when argv[i] is another option. An empty value when there is
// none: an option after it is not taken for its value ("--screenshot --help").
std::optional<QByteArray> optionValue(const char* name, int argc, const char* const* argv, int& i)
{
    const QByteArray arg(argv[i]);
    if (arg == name) {
        if (i + 1 < argc && !QByteArray(argv[i + 1]).startsWith("--"))
            return QByteArray(argv[++i]);
        return QByteArray();
    }
    const QByteArray prefix = QByteArray(name) + '=';
    if (arg.startsWith(prefix))
        return arg.mid(prefix.size());
    return std::nullopt;
}

} // namespace

StartupOptions parseStartupOptions(int argc, const char* const* argv)
{
    bool help = false;
    bool version = false;
    bool pick = false;
    int screenshots = 0;
    QString path;
    QString error;
    QStringList unknown;
    std::optional<QString> formatText;
    std::optional<QString> colourText;
    const auto usageError = [&error](const QString& line) {
        if (error.isEmpty())
            error = line;
    };

    // Both spellings are one option.
    const auto colourValue = [argc, argv](int& i) {
        const auto british = optionValue("--colour", argc, argv, i);
        return british ? british : optionValue("--color", argc, argv, i);
    };

    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--pick") {
            pick = true;
        } else if (const auto value = optionValue("--screenshot", argc, argv, i)) {
            if (value->isEmpty())
                usageError(
                    QStringLiteral("--screenshot needs the name of the image file to write"));
            else if (++screenshots == 1)
                path = QFile::decodeName(*value);
            else
                usageError(QStringLiteral("--screenshot is given more than once"));
        } else if (const auto name = optionValue("--format", argc, argv, i)) {
            if (name->isEmpty())
                usageError(QStringLiteral("--format needs the name of a format or a template"));
            else if (formatText)
                usageError(QStringLiteral("--format is given more than once"));
            else
                formatText = QString::fromLocal8Bit(*name);
        } else if (const auto code = colourValue(i)) {
            if (code->isEmpty())
                usageError(QStringLiteral("--colour needs a colour code"));
            else if (colourText)
                usageError(QStringLiteral("--colour is given more than once"));
            else
                colourText = QString::fromLocal8Bit(*code);
        } else if (arg.startsWith("--") && arg.size() > 2 && !isQtOption(arg)) {
            unknown << QString::fromLocal8Bit(arg);
        }
    }

    QByteArray format;
    if (screenshots == 1) {
        format = Screenshot::formatFor(path);
        if (format.isEmpty())
            usageError(QStringLiteral("--screenshot cannot write \"%1\" files; the file name's "
                                      "suffix chooses the format: %2")
                           .arg(Screenshot::suffixOf(path),
                                QString::fromLatin1(Screenshot::writableFormats().join(", "))));
    }

    ColorFormat::Pattern pickFormat;
    std::optional<ColorFormat::Rgb> colour;
    if (formatText) {
        QString why;
        if (const auto pattern = ColorFormat::Pattern::fromText(*formatText, &why))
            pickFormat = *pattern;
        else
            usageError(QStringLiteral("--format: ") + why);
        if (!pick)
            usageError(QStringLiteral("--format goes with --pick"));
    }
    if (colourText) {
        const ColorFormat::ReadResult read = ColorFormat::read(*colourText);
        if (read.colour)
            colour = read.colour;
        else if (read.error == ColorFormat::ReadError::Transparent)
            usageError(QStringLiteral("--colour \"%1\" is partly transparent; only opaque colours "
                                      "can be shown")
                           .arg(ColorFormat::excerpt(*colourText)));
        else
            usageError(QStringLiteral("--colour cannot read \"%1\" as a colour code")
                           .arg(ColorFormat::excerpt(*colourText)));
        if (pick && screenshots == 0)
            usageError(QStringLiteral("--colour goes with the window or --screenshot, not --pick"));
    }

    StartupOptions options;
    options.unknownOptions = unknown;
    if (help) {
        options.action = StartupOptions::Action::Help;
    } else if (version) {
        options.action = StartupOptions::Action::Version;
    } else if (!error.isEmpty()) {
        options.action = StartupOptions::Action::UsageError;
        options.error = error;
    } else if (screenshots == 1) {
        options.action = StartupOptions::Action::Screenshot;
        options.screenshotPath = path;
        options.screenshotFormat = format;
        options.colour = colour;
    } else if (pick) {
        options.action = StartupOptions::Action::Pick;
        options.pickFormat = pickFormat;
    } else {
        options.colour = colour;
    }
    return options;
}

QString unknownOptionsWarning(const QStringList& unknownOptions)
{
    if (unknownOptions.isEmpty())
        return {};
    return QStringLiteral("ignoring the unknown option%1 %2 (see --help)")
        .arg(unknownOptions.size() > 1 ? QStringLiteral("s") : QString(),
             unknownOptions.join(QStringLiteral(", ")));
}

QString helpText()
{
    return QStringLiteral(
               "Usage: tintwell [/SWEDISH | /ENGLISH] [--colour CODE] [--screenshot FILE]\n"
               "       tintwell --pick [--format FORMAT]\n"
               "%1, a colour picker: compose a colour from red, green and blue.\n"
               "\n"
               "  /SWEDISH, /ENGLISH   the language of the interface (any letter case); without\n"
               "                       them Swedish exactly when the locale is sv_SE\n"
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
               "                       braces). The loupe shows the colour in it while picking\n"
               "  --colour CODE        start with the colour CODE (also --color), in any of the\n"
               "                       formats above, as #36c, without # or as a CSS name\n"
               "  -h, --help           show this text and exit\n"
               "  --version            show the version and exit\n")
        .arg(Texts::text(Texts::ApplicationTitle, true));
}

QString versionText()
{
    return Texts::text(Texts::ApplicationTitle, true) + u'\n';
}
