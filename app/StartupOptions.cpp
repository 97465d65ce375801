#include "StartupOptions.h"

#include "Texts.h"

#include <QFile>

StartupOptions parseStartupOptions(int argc, const char* const* argv)
{
    bool help = false;
    bool version = false;
    bool screenshot = false;
    bool pick = false;
    QString path;
    QString error;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--pick") {
            pick = true;
        } else if (arg == "--screenshot" || arg.startsWith("--screenshot=")) {
            QByteArray value;
            if (arg == "--screenshot") {
                // An option after it is not taken for the file ("--screenshot --help").
                if (i + 1 < argc && !QByteArray(argv[i + 1]).startsWith("--"))
                    value = argv[++i];
            } else {
                value = arg.mid(int(sizeof("--screenshot=")) - 1);
            }
            if (value.isEmpty()) {
                if (error.isEmpty())
                    error = QStringLiteral("--screenshot needs the name of the PNG file to write");
            } else if (!screenshot) {
                screenshot = true;
                path = QFile::decodeName(value);
            }
        }
    }

    StartupOptions options;
    if (help) {
        options.action = StartupOptions::Action::Help;
    } else if (version) {
        options.action = StartupOptions::Action::Version;
    } else if (!error.isEmpty()) {
        options.action = StartupOptions::Action::UsageError;
        options.error = error;
    } else if (screenshot) {
        options.action = StartupOptions::Action::Screenshot;
        options.screenshotPath = path;
    } else if (pick) {
        options.action = StartupOptions::Action::Pick;
    }
    return options;
}

QString helpText()
{
    return QStringLiteral(
               "Usage: tintwell [/SWEDISH | /ENGLISH] [--screenshot FILE | --pick]\n"
               "%1, a colour picker: compose a colour from red, green and blue.\n"
               "\n"
               "  /SWEDISH, /ENGLISH   the language of the interface (any letter case); without\n"
               "                       them Swedish exactly when the locale is sv_SE\n"
               "  --screenshot FILE    render the main window to the PNG file FILE and exit;\n"
               "                       needs no display\n"
               "  --pick               pick a colour from anywhere on the screen without showing\n"
               "                       the window; prints it as #RRGGBB and exits 0, or exits 1\n"
               "                       when the pick is cancelled or cannot be made\n"
               "  --help               show this text and exit\n"
               "  --version            show the version and exit\n")
        .arg(Texts::text(Texts::ApplicationTitle, true));
}

QString versionText()
{
    return Texts::text(Texts::ApplicationTitle, true) + u'\n';
}
