// The program's own command line: every form of every option, which of them wins, the usage
// errors and the options that are only warned about.
#include "StartupOptions.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using Action = StartupOptions::Action;
// Registers Action as a Qt metatype so that it can serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(StartupOptions::Action)

namespace {

// Builds an argc and argv the way main receives them: the program name first, then the given
// arguments, then a null pointer after the last one. Two arguments therefore give argc 3.
StartupOptions parse(const QByteArrayList& arguments)
{
    std::vector<QByteArray> storage{QByteArrayLiteral("tintwell")};
    for (const QByteArray& argument : arguments)
        storage.push_back(argument);
    // The pointers are taken only after storage is complete, so no later push_back can move the
    // strings they point at. Storage outlives the parse call.
    std::vector<const char*> argv;
    for (const QByteArray& argument : storage)
        argv.push_back(argument.constData());
    // argv[argc] is null, as it is for a real main.
    argv.push_back(nullptr);
    return parseStartupOptions(int(storage.size()), argv.data());
}

} // namespace

// Each test slot is data-driven: its _data slot fills the rows, and the slot of the same name
// checks one row at a time.
class tst_StartupOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void colourAndFormat_data();
    void colourAndFormat();
    void otherArguments_data();
    void otherArguments();
    void qtArguments_data();
    void qtArguments();
    void unknownOptionsWarning_data();
    void unknownOptionsWarning();
};

void tst_StartupOptions::parse_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("errorPart"); // a part of the usage error; empty when none
    QTest::addColumn<QByteArrayList>("unknown");

    // Rows built by run expect no screenshot path, no format and no error. When unknown is left
    // out, the row also checks that no option is reported as unknown.
    const auto run = [](const char* name, const QByteArrayList& arguments, Action action,
                        const QByteArrayList& unknown = {}) {
        QTest::newRow(name) << arguments << action << QString() << QByteArray() << QString()
                            << unknown;
    };
    // Screenshot rows give the path as expected and the format in lower case, with no error.
    const auto screenshot = [](const char* name, const QByteArrayList& arguments, const char* path,
                               const char* format, const QByteArrayList& unknown = {}) {
        QTest::newRow(name) << arguments << Action::Screenshot << QString::fromUtf8(path)
                            << QByteArray(format) << QString() << unknown;
    };
    // For usage-error rows, the error only has to contain errorPart, not equal it. Path and format
    // must stay empty.
    const auto usageError = [](const char* name, const QByteArrayList& arguments,
                               const char* errorPart, const QByteArrayList& unknown = {}) {
        QTest::newRow(name) << arguments << Action::UsageError << QString() << QByteArray()
                            << QString::fromUtf8(errorPart) << unknown;
    };

    run("no arguments", {}, Action::Run);
    run("language flags are not ours", {"/ENGLISH", "/swedish"}, Action::Run);
    run("--help", {"--help"}, Action::Help);
    run("-h", {"-h"}, Action::Help);
    run("--version", {"--version"}, Action::Version);
    // Together these rows set the precedence: help beats version, and version beats a screenshot,
    // a pick, a usage error and a conflict.
    run("help wins over version", {"--version", "-h"}, Action::Help);
    run("version wins over a screenshot", {"--screenshot", "a.png", "--version"}, Action::Version);
    run("help wins over a usage error", {"--screenshot", "shot.xyz", "--help"}, Action::Help);
    run("version wins over a usage error", {"--screenshot", "shot.xyz", "--version"},
        Action::Version);
    run("version wins over a conflict", {"--pick", "--screenshot", "a.png", "--version"},
        Action::Version);
    run("help before an option without its value", {"-h", "--colour"}, Action::Help);
    // Help or version decides the action even when a later option lacks its value. Here --zoom is
    // not taken as the screenshot's value, so it is still reported as unknown.
    run("version before an option without its value", {"--version", "--screenshot", "--zoom"},
        Action::Version, {"--zoom"});
    run("--pick", {"--pick"}, Action::Pick);
    run("version wins over a pick", {"--pick", "--version"}, Action::Version);

    screenshot("--screenshot FILE", {"--screenshot", "shot.png"}, "shot.png", "png");
    screenshot("--screenshot=FILE", {"--screenshot=dir/shot.png"}, "dir/shot.png", "png");
    screenshot("--screenshot=FILE starting with dashes", {"--screenshot=--odd.png"}, "--odd.png",
               "png");
    // A path of "-" is passed through unchanged and still gets the PNG format.
    screenshot("--screenshot - is standard output", {"--screenshot", "-"}, "-", "png");
    screenshot("--screenshot=-", {"--screenshot=-"}, "-", "png");
    screenshot("no suffix is PNG", {"--screenshot", "/dev/stdout"}, "/dev/stdout", "png");
    screenshot("the file name's suffix, not the folder's", {"--screenshot", "a.jpg/shot"},
               "a.jpg/shot", "png");
    // The format is the suffix of the last path component, in lower case: "SHOT.JPEG" gives "jpeg"
    // and "shot.v2.bmp" gives "bmp". The ".jpg" of a folder does not count, and a name with no
    // suffix gives "png".
    screenshot(".jpg", {"--screenshot", "shot.jpg"}, "shot.jpg", "jpg");
    screenshot(".JPEG in capitals", {"--screenshot", "SHOT.JPEG"}, "SHOT.JPEG", "jpeg");
    screenshot(".bmp after another dot", {"--screenshot", "shot.v2.bmp"}, "shot.v2.bmp", "bmp");
    screenshot("with a language flag", {"/english", "--screenshot", "shot.png"}, "shot.png", "png");
    screenshot("non-ASCII file name", {"--screenshot", "f\xc3\xa4rg.png"}, "f\xc3\xa4rg.png",
               "png");

    // The error quotes the suffix it could not use.
    usageError("unknown suffix", {"--screenshot", "shot.xyz"}, "\"xyz\"");
    usageError("no file", {"--screenshot"}, "needs the name");
    // A usage error beats a pick, unlike help and version, which beat both.
    usageError("a usage error wins over a pick", {"--pick", "--screenshot"}, "needs the name");
    usageError("empty file", {"--screenshot="}, "needs the name");
    // --zoom is refused as the file name and is still collected as an unknown option.
    usageError("an option in place of the file", {"--screenshot", "--zoom"}, "needs the name",
               {"--zoom"});
    // An option never takes an option as its value, not even --help or --version after it.
    usageError("-h in place of the file", {"--screenshot", "-h"},
               "--screenshot needs the name of the image file to write, not the option \"-h\" "
               "(a value that starts with \"-\" is written --screenshot=VALUE)");
    usageError("--help in place of the colour", {"--colour", "--help"},
               "--colour needs a colour code, not the option \"--help\"");
    usageError("--version in place of the file", {"--screenshot", "--version"},
               "--screenshot needs the name");
    usageError("an option of ours in place of the format", {"--pick", "--format", "--colour"},
               "--format needs the name of a format or a template, not the option \"--colour\"");
    // "--" is refused as a value just like any other option.
    usageError("-- in place of the file", {"--screenshot", "--", "a.png"}, "not the option \"--\"");
    // In the NAME=VALUE form a value may start with a dash, because nothing there can be mistaken
    // for a separate option.
    screenshot("a file starting with a dash as NAME=VALUE", {"--screenshot=./-h"}, "./-h", "png");
    screenshot("-h.png as NAME=VALUE", {"--screenshot=-h.png"}, "-h.png", "png");
    // Repeating --screenshot is an error even when both values are the same file.
    usageError("given twice", {"--screenshot", "a.png", "--screenshot=b.png"}, "more than once");
    usageError("given twice with the same file", {"--screenshot", "a.png", "--screenshot", "a.png"},
               "more than once");
    // The conflict message names the two options in the order they were given, as the next row
    // shows.
    usageError("a pick and a screenshot", {"--pick", "--screenshot", "shot.png"},
               "--pick and --screenshot cannot be used together");
    usageError("a screenshot and a pick", {"--screenshot=shot.png", "--pick", "--pick"},
               "--screenshot and --pick cannot be used together");
    run("help wins over a conflict", {"--pick", "--screenshot", "shot.png", "-h"}, Action::Help);

    // Unknown options are collected in the order given.
    run("unknown long option", {"--frobnicate"}, Action::Run, {"--frobnicate"});
    // "x" is not taken as the value of an unknown option and is not reported. "--screenshotx" is
    // not read as --screenshot.
    run("unknown long options with values", {"--zoom=2", "x", "--screenshotx"}, Action::Run,
        {"--zoom=2", "--screenshotx"});
    screenshot("unknown option beside a screenshot", {"--zoom", "--screenshot", "a.png"}, "a.png",
               "png", {"--zoom"});
    // Qt's own options, and values such as "xcb" or ":1", pass without being reported as unknown.
    run("Qt's own options",
        {"-platform", "xcb", "--platform", "offscreen", "--style=Fusion", "-reverse",
         "--qwindowtitle", "T", "--display", ":1"},
        Action::Run);
    // Options are recognised only in their exact spelling. One-dash and capitalised variants are
    // reported as unknown.
    run("one-dash and capitalised options are unknown", {"-v", "-x", "--HELP", "-H", "-pick"},
        Action::Run, {"-v", "-x", "--HELP", "-H", "-pick"});
    // Plain arguments are ignored, "-" and the empty string included.
    run("other arguments are ignored", {"file", "-", "", "/tmp/shot.png", "/"}, Action::Run);
    // Language flags are matched regardless of case, while misspelt ones are reported in the order
    // given.
    run("misspelt language flags are warned about", {"/SWEDSH", "/French", "/english", "/Swedish"},
        Action::Run, {"/SWEDSH", "/French"});
    // "--" ends the options, ours and those that look like ours.
    run("options after --", {"--", "--colour", "red", "--screenshot", "o.png", "--zoom", "/FRENCH"},
        Action::Run);
    // After "--" even --pick is neither acted on nor reported.
    run("--pick after --", {"--", "--pick"}, Action::Run);
    // A pick given before "--" still holds. A help given after it does not.
    run("help after --", {"--pick", "--", "--help", "-h"}, Action::Pick);
    screenshot("a screenshot before --", {"--screenshot", "a.png", "--", "--version"}, "a.png",
               "png");
    // Only the first "--" ends the options.
    run("a second -- is an argument", {"--", "--", "--pick"}, Action::Run);
}

void tst_StartupOptions::parse()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QString, errorPart);
    QFETCH(QByteArrayList, unknown);

    // The namespace-scope helper is named explicitly, because inside this slot a plain parse would
    // name the slot itself.
    const StartupOptions options = ::parse(arguments);
    QCOMPARE(options.action, action);
    QCOMPARE(options.screenshotPath, path);
    QCOMPARE(options.screenshotFormat, format);
    if (errorPart.isEmpty())
        QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    else
        QVERIFY2(options.error.contains(errorPart), qPrintable(options.error));
    // A usage error is always a single line.
    QVERIFY(!options.error.contains(u'\n'));
    QStringList expectedUnknown;
    for (const QByteArray& option : unknown)
        expectedUnknown << QString::fromUtf8(option);
    // Unknown options are compared as strings, in order, so both their spelling and their order
    // must match.
    QCOMPARE(options.unknownOptions, expectedUnknown);
}

void tst_StartupOptions::colourAndFormat_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("colour");        // -1: none
    QTest::addColumn<QString>("printed");   // how a pick of #123456 is printed
    QTest::addColumn<QString>("errorPart"); // empty when none

    const auto good = [](const char* name, const QByteArrayList& arguments, Action action,
                         int colour, const QString& printed) {
        QTest::newRow(name) << arguments << action << colour << printed << QString();
    };
    const auto usageError = [](const char* name, const QByteArrayList& arguments,
                               const char* errorPart) {
        QTest::newRow(name) << arguments << Action::UsageError << -1 << u"#123456"_s
                            << QString::fromUtf8(errorPart);
    };

    good("neither", {}, Action::Run, -1, u"#123456"_s);
    // Each digit of "#36c" is doubled: 3, 6 and c become 33, 66 and CC, which gives 0x3366CC.
    good("--colour #rgb", {"--colour", "#36c"}, Action::Run, 0x3366CC, u"#123456"_s);
    good("--color=rgb() without commas", {"--color=rgb(51 102 204)"}, Action::Run, 0x3366CC,
         u"#123456"_s);
    good("--colour with a screenshot", {"--screenshot", "a.png", "--colour", "RebeccaPurple"},
         Action::Screenshot, 0x663399, u"#123456"_s);
    // The test colour #123456 is 18, 52, 86. Its maximum is blue, so the hue is 60 × ((18−52)/68 +
    // 4) = 210. Lightness is 104/2/255 ≈ 20%, and saturation is 68/104 ≈ 65%.
    good("--pick --format hsl", {"--pick", "--format", "hsl"}, Action::Pick, -1,
         u"hsl(210, 65%, 20%)"_s);
    // --format may come before --pick. Each placeholder is replaced by its decimal channel value.
    good("--format=template before --pick", {"--format={r},{g},{b}", "--pick"}, Action::Pick, -1,
         u"18,52,86"_s);
    // Each channel is divided by 255 and written with three decimals: 18/255 ≈ 0.071, 52/255 ≈
    // 0.204, 86/255 ≈ 0.337.
    good("--format float", {"--pick", "--format", "float"}, Action::Pick, -1,
         u"0.071, 0.204, 0.337"_s);

    usageError("--colour not a colour", {"--colour", "nope"}, "cannot read \"nope\"");
    // Eight hex digits are read as RRGGBBAA, so an alpha below full opacity is refused.
    usageError("--colour partly transparent", {"--colour", "#3366CC80"},
               "--colour \"#3366CC80\" reads as the hex code #RRGGBBAA, whose last digits make "
               "it partly transparent");
    usageError("--colour partly transparent function", {"--colour", "rgb(1 2 3 / 50%)"},
               "--colour \"rgb(1 2 3 / 50%)\" is partly transparent");
    usageError("--colour a decimal number read as hex", {"--colour", "16777215"},
               "\"16777215\" reads as the hex code #RRGGBBAA");
    // The error quotes the value exactly as typed, blanks included, even though blanks around a
    // value are trimmed when it is read (see the rows with blanks around).
    usageError("--colour blanks quoted as typed", {"--colour", "     "},
               "--colour cannot read \"     \" as a colour code");
    // Control characters are shown escaped in the error, so the error never sends them to the
    // terminal.
    usageError("--colour a terminal escape shown, not sent", {"--colour=\x1b[2Jred"},
               "cannot read \"\\u{1B}[2Jred\"");
    good("--colour with blanks around", {"--colour", " #36c\n"}, Action::Run, 0x3366CC,
         u"#123456"_s);
    good("--format name with blanks around", {"--pick", "--format", " rgb "}, Action::Pick, -1,
         u"rgb(18, 52, 86)"_s);
    good("--format }} is a brace", {"--pick", "--format", "}}"}, Action::Pick, -1, u"}"_s);
    // "{{" and "}}" are literal braces, so "{{{r}}}" prints "{", then 18, then "}".
    good("--format {{ and }} around a placeholder", {"--pick", "--format={{{r}}}"}, Action::Pick,
         -1, u"{18}"_s);
    usageError("--format lone } after a placeholder", {"--pick", "--format", "{r}}"},
               "--format: the format has a \"}\" without its \"{\"");
    usageError("--format placeholder quoted as typed", {"--pick", "--format", "{ hex}"},
               "unknown placeholder \"{ hex}\"");
    usageError("--format name quoted as typed", {"--pick", "--format", " hexx"},
               "unknown format \" hexx\"");
    usageError("--colour without a code", {"--colour"}, "needs a colour code");
    usageError("--colour and --color", {"--colour", "red", "--color", "blue"}, "more than once");
    // A colour is refused when --pick is given.
    usageError("--colour with --pick", {"--pick", "--colour", "red"}, "not --pick");
    usageError("--format unknown name", {"--pick", "--format", "hexx"}, "unknown format \"hexx\"");
    usageError("--format unknown placeholder", {"--pick", "--format={r}{x}"},
               "unknown placeholder \"{x}\"");
    usageError("--format without a value", {"--pick", "--format"}, "needs the name of a format");
    usageError("--format twice", {"--pick", "--format", "hex", "--format=rgb"}, "more than once");
    usageError("--format without --pick", {"--format", "rgb"}, "goes with --pick");
}

void tst_StartupOptions::colourAndFormat()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(Action, action);
    QFETCH(int, colour);
    QFETCH(QString, printed);
    QFETCH(QString, errorPart);

    const StartupOptions options = ::parse(arguments);
    QCOMPARE(options.action, action);
    // An empty errorPart is contained in any string, so good rows are held to their action rather
    // than to an empty error.
    QVERIFY2(options.error.contains(errorPart), qPrintable(options.error));
    QVERIFY(!options.error.contains(u'\n'));
    // Expected colours are packed as 0xRRGGBB. The shifts and uint8_t truncation split 0x3366CC
    // into 0x33, 0x66 and 0xCC.
    QCOMPARE(options.colour.has_value(), colour >= 0);
    if (options.colour)
        QCOMPARE(*options.colour,
                 (ColorFormat::Rgb{std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                   std::uint8_t(colour)}));
    // pickFormat is written for every row. Rows that do not set --format, usage errors included,
    // expect the default "#123456".
    QCOMPARE(options.pickFormat.write({0x12, 0x34, 0x56}), printed);
    // None of these rows contains an unknown option.
    QCOMPARE(options.unknownOptions, QStringList());
}

// What the language choice reads: never the value of an option of ours.
void tst_StartupOptions::otherArguments_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QStringList>("others");

    // "/ENGLISH" here is the value of --screenshot, so it is not passed on as an argument.
    QTest::newRow("a file named like a language")
        << QByteArrayList{"--screenshot", "/ENGLISH"} << QStringList();
    QTest::newRow("in the NAME=VALUE form")
        << QByteArrayList{"--screenshot=/ENGLISH", "/swedish"} << QStringList{u"/swedish"_s};
    // --pick is removed, while Qt's options, the unknown --zoom and "x" are kept in their original
    // order.
    QTest::newRow("language and Qt's options kept in order")
        << QByteArrayList{"/ENGLISH", "-platform", "xcb", "--pick", "--zoom", "x"}
        << QStringList{u"/ENGLISH"_s, u"-platform"_s, u"xcb"_s, u"--zoom"_s, u"x"_s};
    // --help is refused as the screenshot's value, and both it and --screenshot are kept out of
    // the list.
    QTest::newRow("an option is not taken for a value")
        << QByteArrayList{"--screenshot", "--help", "/ENGLISH"} << QStringList{u"/ENGLISH"_s};
    QTest::newRow("a misspelt flag is still an argument")
        << QByteArrayList{"/SWEDSH", "/ENGLISH"} << QStringList{u"/SWEDSH"_s, u"/ENGLISH"_s};
    // The first "--" is dropped and everything after it is kept, including a second "--".
    QTest::newRow("everything after --, the language too")
        << QByteArrayList{"/x", "--", "--pick", "/ENGLISH", "--"}
        << QStringList{u"/x"_s, u"--pick"_s, u"/ENGLISH"_s, u"--"_s};
}

void tst_StartupOptions::otherArguments()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QStringList, others);
    QCOMPARE(::parse(arguments).otherArguments, others);
}

// Qt reads its own options ("-platform", "-reverse") from argv, but none after "--".
void tst_StartupOptions::qtArguments_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("operands");

    // The count includes the program name: the name plus two arguments gives 3.
    QTest::newRow("no --") << QByteArrayList{"-reverse", "x"} << 3 << QStringList();
    // The count stops before "--": the program name and "/ENGLISH" give 2, and what follows
    // becomes the operands.
    QTest::newRow("Qt's option after --")
        << QByteArrayList{"/ENGLISH", "--", "-platform", "offscreen"} << 2
        << QStringList{u"-platform"_s, u"offscreen"_s};
    // A trailing "--" leaves no operands. The count is the program name plus --pick.
    QTest::newRow("-- last") << QByteArrayList{"--pick", "--"} << 2 << QStringList();
    // A "--" inside NAME=VALUE does not end the options, so -reverse is still counted.
    QTest::newRow("-- as the value of NAME=VALUE")
        << QByteArrayList{"--screenshot=--", "-reverse"} << 3 << QStringList();
}

void tst_StartupOptions::qtArguments()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, count);
    QFETCH(QStringList, operands);
    const StartupOptions options = ::parse(arguments);
    QCOMPARE(options.qtArgumentCount, count);
    QCOMPARE(options.operands, operands);
}

void tst_StartupOptions::unknownOptionsWarning_data()
{
    QTest::addColumn<QStringList>("unknown");
    QTest::addColumn<QString>("warning");

    QTest::newRow("none") << QStringList() << QString();
    // One option gives the singular wording, and several are joined with ", " under the plural.
    QTest::newRow("one") << QStringList{u"--zoom"_s}
                         << "ignoring the unknown option --zoom (see --help)";
    QTest::newRow("two") << QStringList{u"--zoom"_s, u"--colour=red"_s}
                         << "ignoring the unknown options --zoom, --colour=red (see --help)";
}

void tst_StartupOptions::unknownOptionsWarning()
{
    QFETCH(QStringList, unknown);
    QFETCH(QString, warning);
    // Again the namespace-scope function is named explicitly, to skip the slot of the same name.
    QCOMPARE(::unknownOptionsWarning(unknown), warning);
}

QTEST_GUILESS_MAIN(tst_StartupOptions)
#include "tst_startupoptions.moc"
