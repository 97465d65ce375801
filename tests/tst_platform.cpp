// The operating-system stand-ins: multiply-divide, upper-casing, the start-up locale, the
// command line and the system colour table as seen without a GUI application.
#include "CommandLine.h"
#include "DisplayServer.h"
#include "MulDiv.h"
#include "StartupLocale.h"
#include "SysColors.h"
#include "TextCase.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The two ends of the 32-bit signed range, used by the MulDiv rows whose product needs 64 bits or
// whose quotient falls just outside 32 bits.
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// A marker for "leave this variable unset" in the environment tables.
const QString Unset = QStringLiteral("<unset>");

} // namespace

// Each test function that touches LC_ALL, LC_MESSAGES or LANG relies on init saving them and
// cleanup putting them back, so a row's environment never leaks into the next one; cleanup also
// removes any installed system colour source and returns the command line to the process's own
// arguments.
class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mulDiv_data();
    void mulDiv();

    void charUpperBuffKeepsEveryCodePointOneForOne();

    void localeIdFromName_data();
    void localeIdFromName();
    void localeNameFromEnvironment_data();
    void localeNameFromEnvironment();
    void startupLocaleIsReadOnceAndCanBeFixed();

    void commandLineArguments();

    void waylandSession_data();
    void waylandSession();
    void xwaylandServer_data();
    void xwaylandServer();

    void defaultSysColorsWithoutApplication_data();
    void defaultSysColorsWithoutApplication();
    void installedSysColorSourceIsReadAfresh();

private:
    // The had flags are needed beside the saved values because qgetenv gives an empty array both
    // for an unset variable and for one set to an empty string, and the locale rows treat those
    // two cases differently.
    QByteArray savedLcAll_, savedLcMessages_, savedLang_;
    bool hadLcAll_ = false, hadLcMessages_ = false, hadLang_ = false;
};

// Runs before each test function, so the snapshot is always taken before that function's own
// changes to the environment.
void tst_Platform::init()
{
    hadLcAll_ = qEnvironmentVariableIsSet("LC_ALL");
    hadLcMessages_ = qEnvironmentVariableIsSet("LC_MESSAGES");
    hadLang_ = qEnvironmentVariableIsSet("LANG");
    savedLcAll_ = qgetenv("LC_ALL");
    savedLcMessages_ = qgetenv("LC_MESSAGES");
    savedLang_ = qgetenv("LANG");
}

void tst_Platform::cleanup()
{
    // A variable that was absent is unset again rather than given an empty value, so the
    // environment returns exactly to its earlier state.
    const auto restore = [](const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    restore("LC_ALL", hadLcAll_, savedLcAll_);
    restore("LC_MESSAGES", hadLcMessages_, savedLcMessages_);
    restore("LANG", hadLang_, savedLang_);
    // An empty source removes any installed one; after this GetSysColor answers from the default
    // table, as the end of installedSysColorSourceIsReadAfresh checks.
    platform::setSysColorSource({});
    platform::resetCommandLineArguments();
}

// The rows fix MulDiv as a*b/c rounded to the nearest integer with exact halves rounded away from
// zero, the product kept wide enough not to overflow, and -1 returned when c is zero or the
// quotient does not fit 32 bits; -1 can also be a true result, as in the negative below half row.
void tst_Platform::mulDiv_data()
{
    QTest::addColumn<std::int32_t>("a");
    QTest::addColumn<std::int32_t>("b");
    QTest::addColumn<std::int32_t>("c");
    QTest::addColumn<std::int32_t>("expected");

    // 6*7 = 42 and 42/3 = 14 with no remainder, so rounding plays no part.
    QTest::newRow("exact") << 6 << 7 << 3 << 14;
    QTest::newRow("zero numerator") << 0 << 255 << 278 << 0;
    // 5/4 = 1.25 goes down to 1, and 7/4 = 1.75 in the next row goes up to 2.
    QTest::newRow("below half rounds down") << 5 << 1 << 4 << 1;
    QTest::newRow("above half rounds up") << 7 << 1 << 4 << 2;
    QTest::newRow("one third") << 1 << 1 << 3 << 0;
    QTest::newRow("two thirds") << 2 << 1 << 3 << 1;
    // 139*255 = 35445 and 35445/278 = 127.5, which rounds up to 128: the middle of a 279-pixel
    // channel bar, as in the pbR middle row of tst_picking.
    QTest::newRow("half goes up") << 139 << 255 << 278 << 128;
    QTest::newRow("small half goes up") << 1 << 1 << 2 << 1;
    // The same 127.5 with one negative operand is -127.5, which goes away from zero to -128; two
    // negative operands cancel and give +128.
    QTest::newRow("negative a: half goes down") << -139 << 255 << 278 << -128;
    QTest::newRow("negative b: half goes down") << 31 << -255 << 62 << -128;
    QTest::newRow("negative c: half goes down") << 139 << 255 << -278 << -128;
    QTest::newRow("negative a and c: half goes up") << -139 << 255 << -278 << 128;
    QTest::newRow("all negative: half goes down") << -139 << -255 << -278 << -128;
    QTest::newRow("negative below half") << -5 << 1 << 4 << -1;
    QTest::newRow("negative above half") << -7 << 1 << 4 << -2;
    // A zero divisor gives -1 whatever a and b are, including 0/0 and a negative product.
    QTest::newRow("c zero") << 5 << 7 << 0 << -1;
    QTest::newRow("c zero, a and b zero") << 0 << 0 << 0 << -1;
    QTest::newRow("c zero, negative product") << -5 << 7 << 0 << -1;
    // 65536*65536 = 2^32 does not fit 32 bits, so the result comes back to 65536 only if the
    // product is held in a wider type.
    QTest::newRow("64-bit product") << 65536 << 65536 << 65536 << 65536;
    QTest::newRow("largest product") << Max32 << Max32 << Max32 << Max32;
    QTest::newRow("most negative product") << Min32 << Max32 << Max32 << Min32;
    QTest::newRow("min times min over min") << Min32 << Min32 << Min32 << Min32;
    // Min32/Min32 is exactly 1 even though negating Min32 would overflow 32 bits.
    QTest::newRow("min over min") << Min32 << 1 << Min32 << 1;
    QTest::newRow("half of max rounds up") << Max32 << 1 << 2 << 1073741824;
    QTest::newRow("half of min rounds away") << Min32 + 1 << 1 << 2 << -1073741824;
    QTest::newRow("quotient min fits") << Min32 << 1 << 1 << Min32;
    QTest::newRow("quotient max fits") << Max32 << 1 << 1 << Max32;
    // Min32 * -1 = 2^31, one more than Max32, so the quotient does not fit and -1 comes back;
    // dividing by -1 in the next row gives the same.
    QTest::newRow("quotient one above max") << Min32 << -1 << 1 << -1;
    QTest::newRow("quotient one above max, negative c") << Min32 << 1 << -1 << -1;
    QTest::newRow("quotient far above max") << Max32 << Max32 << 1 << -1;
    QTest::newRow("quotient far below min") << Min32 << Max32 << 1 << -1;
    QTest::newRow("product over 32 bits divides back") << Max32 << 2 << 2 << Max32;
    // Max32^2 / (Max32 - 1) is slightly above Max32 + 1, so even the smallest overflow gives -1.
    QTest::newRow("quotient just over max") << Max32 << Max32 << Max32 - 1 << -1;
}

void tst_Platform::mulDiv()
{
    QFETCH(std::int32_t, a);
    QFETCH(std::int32_t, b);
    QFETCH(std::int32_t, c);
    QFETCH(std::int32_t, expected);
    QCOMPARE(platform::MulDiv(a, b, c), expected);
}

// Qt's own simple mapping is the reference: every code point maps to exactly one code point,
// so a BMP character is never cut to 16 bits and a pair is never split.
void tst_Platform::charUpperBuffKeepsEveryCodePointOneForOne()
{
    // Every Unicode scalar value is tried, over a million of them; the surrogate range is skipped
    // because those code points cannot stand alone as a character.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        // Built by hand: QString::fromUcs4 would take U+FEFF for a byte order mark.
        QString text;
        // Code points above U+FFFF need a surrogate pair, two UTF-16 units.
        if (QChar::requiresSurrogates(cp))
            text = QString(QChar(QChar::highSurrogate(cp))) + QChar(QChar::lowSurrogate(cp));
        else
            text = QString(QChar(static_cast<char16_t>(cp)));
        const QString upper = platform::CharUpperBuff(text);
        QList<char32_t> ucs4;
        // Decodes the result back to code points, taking a high surrogate and the unit after it as
        // one pair, so a pair that came out split shows up as a wrong count or value.
        for (qsizetype i = 0; i < upper.size(); ++i) {
            if (upper[i].isHighSurrogate() && i + 1 < upper.size()) {
                ucs4 << QChar::surrogateToUcs4(upper[i], upper[i + 1]);
                ++i;
            } else {
                ucs4 << upper[i].unicode();
            }
        }
        // For example U+00DF has no single-code-point upper case, so Qt's simple mapping leaves it
        // as it is and CharUpperBuff must not turn it into two letters.
        if (ucs4.size() != 1 || ucs4.front() != QChar::toUpper(cp))
            QFAIL(
                qPrintable(QStringLiteral("U+%1 upper-cased to %2 code points, first U+%3")
                               .arg(uint(cp), 4, 16, QChar(u'0'))
                               .arg(ucs4.size())
                               .arg(ucs4.isEmpty() ? 0U : uint(ucs4.front()), 4, 16, QChar(u'0'))));
        // The UTF-16 length must match too, so a character never gains or loses a 16-bit unit when
        // upper-cased.
        if (upper.size() != text.size())
            QFAIL(qPrintable(
                QStringLiteral("U+%1 changed length").arg(uint(cp), 4, 16, QChar(u'0'))));
    }
}

// The rows fix the parsing: language sv with territory SE, optionally followed by a codeset after
// a dot and a modifier after @, is Swedish (Sweden); sv_FI is Swedish (Finland); C, POSIX, en_US
// and names with nothing before the codeset or modifier count as English (US).
void tst_Platform::localeIdFromName_data()
{
    QTest::addColumn<QString>("name");
    // A zero row only checks that the id is not Swedish (Sweden), so rows such as en_GB leave open
    // which id they get.
    QTest::addColumn<int>("expected"); // 0: anything but Swedish (Sweden)

    const int other = 0;
    QTest::newRow("sv_SE") << u"sv_SE"_s << platform::LocaleSwedishSweden;
    QTest::newRow("sv_SE.UTF-8") << u"sv_SE.UTF-8"_s << platform::LocaleSwedishSweden;
    QTest::newRow("sv_SE.utf8") << u"sv_SE.utf8"_s << platform::LocaleSwedishSweden;
    QTest::newRow("sv_SE.ISO-8859-1") << u"sv_SE.ISO-8859-1"_s << platform::LocaleSwedishSweden;
    QTest::newRow("sv_SE.UTF-8@euro") << u"sv_SE.UTF-8@euro"_s << platform::LocaleSwedishSweden;
    QTest::newRow("sv_SE@euro") << u"sv_SE@euro"_s << platform::LocaleSwedishSweden;
    QTest::newRow("sv_FI") << u"sv_FI"_s << platform::LocaleSwedishFinland;
    QTest::newRow("sv_FI.UTF-8") << u"sv_FI.UTF-8"_s << platform::LocaleSwedishFinland;
    QTest::newRow("sv without territory") << u"sv"_s << other;
    // The territory must end right after SE or at a dot or @, so SEX and a further underscore part
    // do not match.
    QTest::newRow("sv_SEX") << u"sv_SEX"_s << other;
    QTest::newRow("sv_SE with a trailing part") << u"sv_SE_x"_s << other;
    QTest::newRow("territory only") << u"_SE"_s << other;
    QTest::newRow("C") << u"C"_s << platform::LocaleEnglishUS;
    QTest::newRow("C.UTF-8") << u"C.UTF-8"_s << platform::LocaleEnglishUS;
    QTest::newRow("POSIX") << u"POSIX"_s << platform::LocaleEnglishUS;
    QTest::newRow("empty") << QString() << platform::LocaleEnglishUS;
    QTest::newRow("en_US") << u"en_US"_s << platform::LocaleEnglishUS;
    QTest::newRow("en_US.UTF-8") << u"en_US.UTF-8"_s << platform::LocaleEnglishUS;
    QTest::newRow("en_GB") << u"en_GB.UTF-8"_s << other;
    QTest::newRow("de_DE") << u"de_DE.UTF-8"_s << other;
    QTest::newRow("fi_FI") << u"fi_FI"_s << other;
    QTest::newRow("garbage") << u"#?!\u00e5\u00e4"_s << other;
    // U+017F upper-cases to S, so this row makes sure the language is not compared in a
    // case-folded form that would read it as sv.
    QTest::newRow("long s is not s") << u"\u017Fv_SE"_s << other;
    // With the codeset or modifier removed nothing is left, which counts like the empty name.
    QTest::newRow("only a codeset") << u".UTF-8"_s << platform::LocaleEnglishUS;
    QTest::newRow("only a modifier") << u"@euro"_s << platform::LocaleEnglishUS;
}

void tst_Platform::localeIdFromName()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    const int id = platform::localeIdFromName(name);
    if (expected == 0)
        QVERIFY2(id != platform::LocaleSwedishSweden, qPrintable(QString::number(id)));
    else
        QCOMPARE(id, expected);
}

// The rows fix the order LC_ALL, then LC_MESSAGES, then LANG, where an empty variable is passed
// over like an unset one and an empty name comes back when none has a value.
void tst_Platform::localeNameFromEnvironment_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");

    const QString sv = u"sv_SE.UTF-8"_s;
    const QString en = u"en_US.UTF-8"_s;
    // The variable is named fi but holds sv_FI, a Swedish name for Finland, so each of the three
    // values can be told apart in the result.
    const QString fi = u"sv_FI"_s;
    QTest::newRow("LC_ALL wins") << sv << en << fi << sv;
    QTest::newRow("LC_MESSAGES without LC_ALL") << Unset << en << sv << en;
    QTest::newRow("LANG alone") << Unset << Unset << fi << fi;
    QTest::newRow("empty LC_ALL skipped") << QString() << en << sv << en;
    QTest::newRow("empty LC_ALL and LC_MESSAGES skipped") << QString() << QString() << sv << sv;
    QTest::newRow("empty LC_MESSAGES skipped") << Unset << QString() << fi << fi;
    QTest::newRow("nothing set") << Unset << Unset << Unset << QString();
    QTest::newRow("all empty") << QString() << QString() << QString() << QString();
    QTest::newRow("LC_ALL alone") << fi << Unset << Unset << fi;
}

void tst_Platform::localeNameFromEnvironment()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    // Only the Unset marker removes a variable; an empty QString is put as an empty value, which
    // keeps the empty and unset rows distinct.
    const auto set = [](const char* name, const QString& value) {
        if (value == Unset)
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    set("LC_ALL", lcAll);
    set("LC_MESSAGES", lcMessages);
    set("LANG", lang);
    QCOMPARE(platform::localeNameFromEnvironment(), expected);
}

// Nothing else in this program asks for the start-up locale, so the first call here is the
// one that reads the environment.
void tst_Platform::startupLocaleIsReadOnceAndCanBeFixed()
{
    // The two variables that take precedence are removed so LANG alone decides the first read.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "sv_SE.UTF-8");
    QCOMPARE(platform::StartupLocale(), platform::LocaleSwedishSweden);

    // Changing LANG after the first call does not change the answer, because the first read is
    // kept.
    qputenv("LANG", "en_US.UTF-8");
    QCOMPARE(platform::StartupLocale(), platform::LocaleSwedishSweden);

    // setStartupLocale replaces the kept value, and later calls return it.
    platform::setStartupLocale(platform::LocaleSwedishFinland);
    QCOMPARE(platform::StartupLocale(), platform::LocaleSwedishFinland);
}

void tst_Platform::commandLineArguments()
{
    // An argument with a space and an empty argument must come back unchanged and in place, not
    // split or dropped.
    const QStringList fixed = {u"/ENGLISH"_s, u"two words"_s, QString()};
    platform::setCommandLineArguments(fixed);
    QCOMPARE(platform::CommandLineArguments(), fixed);

    // An empty list set on purpose stays empty rather than falling back to the process's
    // arguments.
    platform::setCommandLineArguments({});
    QVERIFY(platform::CommandLineArguments().isEmpty());

    // Back to the process's own arguments, without the program's path.
    platform::resetCommandLineArguments();
    QCOMPARE(platform::CommandLineArguments(), QCoreApplication::arguments().mid(1));
}

// A non-empty display name alone means Wayland; otherwise the session type decides, compared
// regardless of case and with a trailing newline ignored.
void tst_Platform::waylandSession_data()
{
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<bool>("wayland");
    QTest::newRow("plain X11") << QByteArray() << QByteArray("x11") << false;
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << false;
    QTest::newRow("WAYLAND_DISPLAY") << QByteArray("wayland-0") << QByteArray() << true;
    QTest::newRow("session type only") << QByteArray() << QByteArray("wayland") << true;
    QTest::newRow("session type, any case") << QByteArray() << QByteArray("Wayland\n") << true;
    QTest::newRow("tty session") << QByteArray() << QByteArray("tty") << false;
}

// Inside a Wayland session an X11 program's X server is XWayland.
void tst_Platform::waylandSession()
{
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(bool, wayland);
    // The values are passed in directly, so these rows depend on nothing in the real environment.
    QCOMPARE(platform::insideWaylandSession(waylandDisplay, sessionType), wayland);
}

// An output named XWAYLAND with a number marks XWayland even beside other outputs; failing that,
// only the extension flag does.
void tst_Platform::xwaylandServer_data()
{
    QTest::addColumn<QStringList>("screens");
    QTest::addColumn<bool>("extension");
    QTest::addColumn<bool>("xwayland");
    QTest::newRow("one XWayland output") << QStringList{u"XWAYLAND0"_s} << false << true;
    QTest::newRow("two XWayland outputs")
        << QStringList{u"XWAYLAND0"_s, u"XWAYLAND1"_s} << false << true;
    QTest::newRow("the second XWayland output alone")
        << QStringList{u"XWAYLAND1"_s} << false << true;
    QTest::newRow("an XWayland output beside a card's")
        << QStringList{u"eDP-1"_s, u"XWAYLAND2"_s} << false << true;
    QTest::newRow("RandR outputs of a real card")
        << QStringList{u"eDP-1"_s, u"HDMI-1"_s} << false << false;
    QTest::newRow("Xvfb's screen") << QStringList{u"screen"_s} << false << false;
    QTest::newRow("no screens") << QStringList{} << false << false;
    // Xwayland 23.1 and later names its outputs after the compositor's.
    QTest::newRow("newer XWayland: the extension, outputs named as the compositor's")
        << QStringList{u"DP-1"_s, u"eDP-1"_s} << true << true;
    QTest::newRow("the extension and an XWayland name")
        << QStringList{u"XWAYLAND0"_s} << true << true;
}

// XWayland is known by its extension or its outputs' names, whatever the environment says.
void tst_Platform::xwaylandServer()
{
    QFETCH(QStringList, screens);
    QFETCH(bool, extension);
    QFETCH(bool, xwayland);
    QCOMPARE(platform::xwaylandServer(screens, extension), xwayland);
}

// Indexes 0 to 30 are in the default table; a negative index, 31 and 255 all fall outside it and
// give clBlack.
void tst_Platform::defaultSysColorsWithoutApplication_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<TColor>("expected");
    QTest::newRow("button face") << 15 << RGBColor(240, 240, 240);
    QTest::newRow("window") << 5 << RGBColor(255, 255, 255);
    QTest::newRow("window text") << 8 << RGBColor(0, 0, 0);
    QTest::newRow("negative index") << -1 << clBlack;
    QTest::newRow("one past the table") << 31 << clBlack;
    QTest::newRow("largest low byte") << 255 << clBlack;
}

void tst_Platform::defaultSysColorsWithoutApplication()
{
    QFETCH(int, index);
    QFETCH(TColor, expected);
    // The defaults checked here are those seen with no GUI application, so the test stops if one
    // has been created.
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    // With no source installed, GetSysColor and defaultSysColor must agree for every row, in range
    // or not.
    QCOMPARE(platform::GetSysColor(index), expected);
    QCOMPARE(platform::defaultSysColor(index), expected);
}

// An installed source is called on every GetSysColor, with nothing kept between calls, and its
// answer's top byte is cleared before it is returned.
void tst_Platform::installedSysColorSourceIsReadAfresh()
{
    // Captured by reference, so changing it between calls changes what the source returns next.
    TColor current = RGBColor(1, 2, 3);
    QList<int> asked;
    platform::setSysColorSource([&](int index) {
        asked << index;
        // A source may hand back junk in the top byte; callers only ever see a plain colour.
        return static_cast<TColor>(0xAB000000U | static_cast<std::uint32_t>(current));
    });
    QCOMPARE(platform::GetSysColor(15), RGBColor(1, 2, 3));
    current = RGBColor(200, 100, 50);
    QCOMPARE(platform::GetSysColor(15), RGBColor(200, 100, 50));
    QCOMPARE(platform::GetSysColor(4), RGBColor(200, 100, 50));
    // Three calls give three queries in order, so even a repeated index is asked afresh.
    QCOMPARE(asked, (QList<int>{15, 15, 4}));

    // Removing the source brings back the default table, where index 15 is 240, 240, 240.
    platform::setSysColorSource({});
    QCOMPARE(platform::GetSysColor(15), RGBColor(240, 240, 240));
}

// Creates only a QCoreApplication, which the check in defaultSysColorsWithoutApplication relies
// on.
QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
