// Texts and numbers, the hex colour code, the language choice, the about box and the text table.
#include "CommandLine.h"
#include "MessageBox.h"
#include "StartupLocale.h"
#include "Texts.h"
#include "Toolz.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// These limits feed the edge rows of the 32-bit and 64-bit tables below.
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t Min64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Max64 = std::numeric_limits<std::int64_t>::max();

// U+10428 DESERET SMALL LETTER LONG I and its capital U+10400, as UTF-16 pairs.
const QString deseretSmall = u"\U00010428"_s;
const QString deseretCapital = u"\U00010400"_s;
// The high and low halves of deseretSmall, each used on its own as an unpaired surrogate.
const QChar loneHigh(char16_t(0xD801));
const QChar loneLow(char16_t(0xDC28));

} // namespace

// cleanup runs after every test function and puts back the process-wide command-line arguments and
// message box service. That keeps the arguments set by useSwedish or showAboutBox from reaching
// the next test.
class tst_Toolz : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void upperHex_data();
    void upperHex();
    void hexToIntDef_data();
    void hexToIntDef();
    void upperStr_data();
    void upperStr();
    void copyStr_data();
    void copyStr();
    void intStr_data();
    void intStr();
    void ensureInRange_data();
    void ensureInRange();

    void writeHexCode_data();
    void writeHexCode();
    void readHexCode_data();
    void readHexCode();
    void hexCodeRoundTrip();

    void strEquals_data();
    void strEquals();
    void ifThenStr();
    void useSwedish_data();
    void useSwedish();

    void showAboutBox_data();
    void showAboutBox();
    void showAboutBoxWithoutService();

    void texts_data();
    void texts();
    void composedTexts();
};

// An empty function object removes the message box service altogether.
void tst_Toolz::cleanup()
{
    platform::resetCommandLineArguments();
    platform::setMessageBoxService({});
}

// The digit count is a minimum width and never cuts digits: 256 with 2 gives "100". Negative
// values print as their 32-bit two's complement, so -1 gives eight Fs. A count outside 0..32 is
// treated as 0, meaning no padding, so 171 with Max32 gives just "AB".
void tst_Toolz::upperHex_data()
{
    QTest::addColumn<std::int32_t>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("255") << 255 << 2 << u"FF"_s;
    QTest::newRow("10 padded") << 10 << 2 << u"0A"_s;
    QTest::newRow("0 padded") << 0 << 2 << u"00"_s;
    QTest::newRow("256 not cut") << 256 << 2 << u"100"_s;
    QTest::newRow("-1 as 32 bits") << -1 << 2 << u"FFFFFFFF"_s;
    QTest::newRow("min as 32 bits") << Min32 << 2 << u"80000000"_s;
    QTest::newRow("max") << Max32 << 2 << u"7FFFFFFF"_s;
    QTest::newRow("upper-case letters") << 0xABCDEF << 6 << u"ABCDEF"_s;
    QTest::newRow("count 0") << 10 << 0 << u"A"_s;
    QTest::newRow("count 0, value 0") << 0 << 0 << u"0"_s;
    QTest::newRow("count 8") << 255 << 8 << u"000000FF"_s;
    // A count of 32 is the widest padding accepted: 31 zeros and the digit, 32 characters in all.
    QTest::newRow("count 32") << 1 << 32 << QString(31, u'0') + u'1';
    QTest::newRow("count 33 counts as 0") << 1 << 33 << u"1"_s;
    QTest::newRow("count -1 counts as 0") << 1 << -1 << u"1"_s;
    QTest::newRow("count min counts as 0") << 171 << Min32 << u"AB"_s;
    QTest::newRow("count max counts as 0") << 171 << Max32 << u"AB"_s;
}

void tst_Toolz::upperHex()
{
    QFETCH(std::int32_t, value);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(Toolz::UpperHex(value, digits), expected);
}

// Only ASCII hex digits of either case are accepted, with no sign, prefix or blank, and an empty
// text is refused too. The limit is on the value, not the length: 24 characters with leading zeros
// still read as 255. "100000000" is refused because it needs nine significant digits. Eight digits
// are taken as a 32-bit pattern, so "80000000" reads as Min32. Every refused text returns the
// default, 12345.
void tst_Toolz::hexToIntDef_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::int32_t>("expected"); // the default is 12345

    const std::int32_t def = 12345;
    QTest::newRow("ff") << u"ff"_s << 255;
    QTest::newRow("fF") << u"fF"_s << 255;
    QTest::newRow("7") << u"7"_s << 7;
    QTest::newRow("0") << u"0"_s << 0;
    QTest::newRow("leading zeros") << u"000000001"_s << 1;
    QTest::newRow("many leading zeros") << u"0000000000000000000000ff"_s << 255;
    QTest::newRow("FFFFFFFF is -1") << u"FFFFFFFF"_s << -1;
    QTest::newRow("80000000 is min") << u"80000000"_s << Min32;
    QTest::newRow("7FFFFFFF is max") << u"7FFFFFFF"_s << Max32;
    QTest::newRow("all digits") << u"01234567"_s << 0x01234567;
    QTest::newRow("all letters") << u"AbCdEf"_s << 0xABCDEF;
    QTest::newRow("empty") << QString() << def;
    QTest::newRow("G0") << u"G0"_s << def;
    QTest::newRow("letter beyond F at the end") << u"1g"_s << def;
    QTest::newRow("minus sign") << u"-1"_s << def;
    QTest::newRow("plus sign") << u"+1"_s << def;
    QTest::newRow("0x prefix") << u"0x1"_s << def;
    QTest::newRow("dollar prefix") << u"$1"_s << def;
    QTest::newRow("leading blank") << u" 1"_s << def;
    QTest::newRow("trailing blank") << u"1 "_s << def;
    QTest::newRow("inner blank") << u"1 2"_s << def;
    QTest::newRow("only a blank") << u" "_s << def;
    QTest::newRow("nine digits") << u"100000000"_s << def;
    QTest::newRow("nine Fs") << u"FFFFFFFFF"_s << def;
    // The _s literal keeps the embedded NUL, so this text is two characters long: "1" followed by
    // NUL.
    QTest::newRow("embedded NUL") << QString(u"1\0"_s) << def;
    // Characters that are hex digits or letters in other scripts, and a character outside the BMP,
    // are all refused like any other non-ASCII input.
    QTest::newRow("full-width a") << u"\uFF41"_s << def;
    QTest::newRow("Arabic-Indic one") << u"\u0661"_s << def;
    QTest::newRow("surrogate pair") << deseretSmall << def;
}

void tst_Toolz::hexToIntDef()
{
    QFETCH(QString, text);
    QFETCH(std::int32_t, expected);
    QCOMPARE(Toolz::HexToIntDef(text, 12345), expected);
}

// The upper-casing keeps the length. Sharp s is not expanded to "SS", and the fi ligature is left
// alone. A surrogate pair is converted as one code point. An unpaired half is copied unchanged and
// does not stop the letter after it from being converted.
void tst_Toolz::upperStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ASCII") << u"abc xyz 019 !?#"_s << u"ABC XYZ 019 !?#"_s;
    QTest::newRow("already upper") << u"/SWEDISH"_s << u"/SWEDISH"_s;
    QTest::newRow("Swedish letters")
        << u"bl\u00e5 gr\u00f6n \u00e4"_s << u"BL\u00c5 GR\u00d6N \u00c4"_s;
    QTest::newRow("sharp s stays one character") << u"stra\u00dfe"_s << u"STRA\u00dfE"_s;
    QTest::newRow("y with diaeresis leaves Latin-1") << u"\u00ff"_s << u"\u0178"_s;
    QTest::newRow("Greek") << u"\u03b1\u03b2\u03b3"_s << u"\u0391\u0392\u0393"_s;
    QTest::newRow("Cyrillic") << u"\u0436\u0443\u043a"_s << u"\u0416\u0423\u041a"_s;
    QTest::newRow("dotless i") << u"\u0131"_s << u"I"_s;
    QTest::newRow("ligature keeps its length") << u"\uFB01"_s << u"\uFB01"_s;
    QTest::newRow("surrogate pair")
        << u"a"_s + deseretSmall + u"b"_s << u"A"_s + deseretCapital + u"B"_s;
    QTest::newRow("unpaired high surrogate at the end") << u"a"_s + loneHigh << u"A"_s + loneHigh;
    QTest::newRow("unpaired high surrogate before a letter")
        << QString(loneHigh) + u"a"_s << QString(loneHigh) + u"A"_s;
    QTest::newRow("unpaired low surrogate first")
        << QString(loneLow) + u"a"_s << QString(loneLow) + u"A"_s;
    QTest::newRow("pair reversed is two lone halves")
        << QString(loneLow) + loneHigh + u"z"_s << QString(loneLow) + loneHigh + u"Z"_s;
}

// Besides the expected text, the size must equal the input's size, which holds every row to the
// one-for-one mapping.
void tst_Toolz::upperStr()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString upper = Toolz::UpperStr(text);
    QCOMPARE(upper, expected);
    QCOMPARE(upper.size(), text.size());
}

// Start is 1-based, as the hex-code rows show: start 2 with count 2 picks "FF" out of "#FF8000". A
// start below 1 counts as 1. A start past the end, a count of 0 or less, and an empty text all
// give an empty string. A count running past the end is cut at the end.
void tst_Toolz::copyStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::int64_t>("start");
    QTest::addColumn<std::int64_t>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("red pair of a hex code")
        << u"#FF8000"_s << std::int64_t(2) << std::int64_t(2) << u"FF"_s;
    QTest::newRow("blue pair of a hex code")
        << u"#FF8000"_s << std::int64_t(6) << std::int64_t(2) << u"00"_s;
    QTest::newRow("start 0 counts as 1")
        << u"abc"_s << std::int64_t(0) << std::int64_t(2) << u"ab"_s;
    // Even with Min64 as the start, it is raised to 1 before the count applies, giving the first
    // character.
    QTest::newRow("negative start counts as 1") << u"abc"_s << Min64 << std::int64_t(1) << u"a"_s;
    QTest::newRow("start past the end")
        << u"abc"_s << std::int64_t(4) << std::int64_t(1) << QString();
    // With Max64 for both start and count, and with start 1 plus Max64 below, the row checks that
    // extreme sums still give a result (here an empty one) instead of wrapping into a bogus range.
    QTest::newRow("start far past the end") << u"abc"_s << Max64 << Max64 << QString();
    QTest::newRow("count past the end")
        << u"abc"_s << std::int64_t(2) << std::int64_t(5) << u"bc"_s;
    QTest::newRow("huge count") << u"abc"_s << std::int64_t(1) << Max64 << u"abc"_s;
    QTest::newRow("last character") << u"abc"_s << std::int64_t(3) << std::int64_t(1) << u"c"_s;
    QTest::newRow("count 0") << u"abc"_s << std::int64_t(1) << std::int64_t(0) << QString();
    QTest::newRow("negative count") << u"abc"_s << std::int64_t(1) << std::int64_t(-1) << QString();
    QTest::newRow("empty text") << QString() << std::int64_t(1) << std::int64_t(2) << QString();
}

void tst_Toolz::copyStr()
{
    QFETCH(QString, text);
    QFETCH(std::int64_t, start);
    QFETCH(std::int64_t, count);
    QFETCH(QString, expected);
    QCOMPARE(Toolz::CopyStr(text, start, count), expected);
}

// The minus is the ASCII hyphen-minus and no locale's sign, and Min32 prints in full even though
// its magnitude does not fit in 32 bits.
void tst_Toolz::intStr_data()
{
    QTest::addColumn<std::int32_t>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0 << u"0"_s;
    QTest::newRow("-5 with hyphen-minus") << -5 << u"-5"_s;
    QTest::newRow("255") << 255 << u"255"_s;
    QTest::newRow("max") << Max32 << u"2147483647"_s;
    QTest::newRow("min") << Min32 << u"-2147483648"_s;
}

void tst_Toolz::intStr()
{
    QFETCH(std::int32_t, value);
    QFETCH(QString, expected);
    QCOMPARE(Toolz::IntStr(value), expected);
}

// The reversed rows show that the lower bound is checked first. With 7, 10, 5: 7 < 10, so the
// result is 10. With 12, 10, 5: 12 is not below 10 but is above 5, so the result is 5. With equal
// bounds every value becomes that bound, so 3 in 4..4 gives 4.
void tst_Toolz::ensureInRange_data()
{
    QTest::addColumn<std::int64_t>("value");
    QTest::addColumn<std::int64_t>("lower");
    QTest::addColumn<std::int64_t>("upper");
    QTest::addColumn<std::int64_t>("expected");
    const auto row = [](const char* name, std::int64_t v, std::int64_t lo, std::int64_t hi,
                        std::int64_t expected) {
        QTest::newRow(name) << v << lo << hi << expected;
    };
    row("below", -5, 0, 255, 0);
    row("above", 300, 0, 255, 255);
    row("at upper", 255, 0, 255, 255);
    row("at lower", 0, 0, 255, 0);
    row("inside", 128, 0, 255, 128);
    row("reversed, below lower", 7, 10, 5, 10);
    row("reversed, above lower", 12, 10, 5, 5);
    row("reversed, at lower", 10, 10, 5, 5);
    row("empty range", 3, 4, 4, 4);
    row("64-bit values", Max64, Min64, Max64 - 1, Max64 - 1);
    row("64-bit below", Min64, Min64 + 1, Max64, Min64 + 1);
    // 2^40 lies inside 0..2^41, so a value beyond 32 bits must come back unchanged, with no
    // truncation.
    row("beyond 32 bits", std::int64_t{1} << 40, 0, std::int64_t{1} << 41, std::int64_t{1} << 40);
}

void tst_Toolz::ensureInRange()
{
    QFETCH(std::int64_t, value);
    QFETCH(std::int64_t, lower);
    QFETCH(std::int64_t, upper);
    QFETCH(std::int64_t, expected);
    QCOMPARE(Toolz::EnsureInRange(value, lower, upper), expected);
}

// The code is '#' followed by two upper-case digits per channel in red, green, blue order. 10, 11
// and 12 give "#0A0B0C".
void tst_Toolz::writeHexCode_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("orange") << 255 << 128 << 0 << u"#FF8000"_s;
    QTest::newRow("small values padded") << 10 << 11 << 12 << u"#0A0B0C"_s;
    QTest::newRow("black") << 0 << 0 << 0 << u"#000000"_s;
    QTest::newRow("white") << 255 << 255 << 255 << u"#FFFFFF"_s;
    QTest::newRow("order red green blue") << 0x12 << 0x34 << 0x56 << u"#123456"_s;
}

void tst_Toolz::writeHexCode()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, expected);
    QCOMPARE(Toolz::WriteHexCode(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)),
             expected);
}

// Only the shape can fail: exactly seven UTF-16 units with '#' first, otherwise nothing is read.
// Once the shape passes, each pair is read on its own and a bad pair gives 0 for just that
// channel. "#12 456" yields 0x12 = 18 for red, " 4" gives 0 for green, and 0x56 = 86 for blue.
void tst_Toolz::readHexCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("lower case") << u"#ff8000"_s << true << 255 << 128 << 0;
    QTest::newRow("upper case") << u"#0A0B0C"_s << true << 10 << 11 << 12;
    QTest::newRow("bad red pair") << u"#GG8000"_s << true << 0 << 128 << 0;
    QTest::newRow("bad red pair, rest zero") << u"#GG0000"_s << true << 0 << 0 << 0;
    QTest::newRow("blank inside a pair") << u"#12 456"_s << true << 18 << 0 << 86;
    QTest::newRow("sign inside a pair") << u"#-18000"_s << true << 0 << 128 << 0;
    // The surrogate pair takes two units, so the text still has seven units and the shape check
    // passes; the pair then reads as a bad red pair.
    QTest::newRow("surrogate pair as the red pair")
        << u"#"_s + deseretSmall + u"8000"_s << true << 0 << 128 << 0;
    QTest::newRow("all pairs bad") << u"#xyzxyz"_s << true << 0 << 0 << 0;
    QTest::newRow("six characters") << u"FF8000"_s << false << 0 << 0 << 0;
    QTest::newRow("six characters with #") << u"#FF800"_s << false << 0 << 0 << 0;
    QTest::newRow("eight characters") << u"#FF80001"_s << false << 0 << 0 << 0;
    QTest::newRow("leading blank") << u" #FF8000"_s << false << 0 << 0 << 0;
    QTest::newRow("# at the end") << u"FF8000#"_s << false << 0 << 0 << 0;
    QTest::newRow("seven without #") << u"0FF8000"_s << false << 0 << 0 << 0;
    QTest::newRow("empty") << QString() << false << 0 << 0 << 0;
    QTest::newRow("only #") << u"#"_s << false << 0 << 0 << 0;
}

void tst_Toolz::readHexCode()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const std::optional<Toolz::HexChannels> channels = Toolz::ReadHexCode(text);
    QCOMPARE(channels.has_value(), read);
    if (read)
        QCOMPARE(*channels, (Toolz::HexChannels{red, green, blue}));
}

// Blue wraps modulo 256 through uint8_t: v = 40 gives 280, stored as 24. Each v checks that the
// written code has seven characters and reads back to the same channels. It also checks that a
// lower-case copy reads the same and is written again in upper case.
void tst_Toolz::hexCodeRoundTrip()
{
    for (int v = 0; v < 256; ++v) {
        const auto r = std::uint8_t(v), g = std::uint8_t(255 - v), b = std::uint8_t(v * 7);
        const QString code = Toolz::WriteHexCode(r, g, b);
        QCOMPARE(code.size(), 7);
        const auto channels = Toolz::ReadHexCode(code);
        QVERIFY(channels);
        QCOMPARE(*channels, (Toolz::HexChannels{r, g, b}));
        // Read back in lower case and written again: upper case.
        const auto lower = Toolz::ReadHexCode(code.toLower());
        QVERIFY(lower);
        QCOMPARE(Toolz::WriteHexCode(std::uint8_t(lower->red), std::uint8_t(lower->green),
                                     std::uint8_t(lower->blue)),
                 code);
    }
}

// Ignoring case compares character by character and does not expand letters, so sharp s never
// equals "SS". Blanks count as characters, and two empty texts are equal in both modes.
void tst_Toolz::strEquals_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");
    QTest::newRow("case differs, ignored") << u"/english"_s << u"/ENGLISH"_s << false << true;
    QTest::newRow("case differs, sensitive") << u"/english"_s << u"/ENGLISH"_s << true << false;
    QTest::newRow("same, sensitive") << u"/ENGLISH"_s << u"/ENGLISH"_s << true << true;
    QTest::newRow("Swedish letters ignored") << u"bl\u00e5"_s << u"BL\u00c5"_s << false << true;
    QTest::newRow("Swedish letters sensitive") << u"bl\u00e5"_s << u"BL\u00c5"_s << true << false;
    QTest::newRow("sharp s is not SS") << u"stra\u00dfe"_s << u"STRASSE"_s << false << false;
    QTest::newRow("trailing blank") << u"/SWEDISH "_s << u"/SWEDISH"_s << false << false;
    QTest::newRow("both empty, ignored") << QString() << QString() << false << true;
    QTest::newRow("both empty, sensitive") << QString() << QString() << true << true;
    QTest::newRow("empty and not") << QString() << u"a"_s << false << false;
    QTest::newRow("different words") << u"/SWEDISH"_s << u"/ENGLISH"_s << false << false;
}

void tst_Toolz::strEquals()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);
    QCOMPARE(Toolz::StrEquals(first, second, caseSensitive), expected);
    // Each row is also run with the arguments swapped, so the comparison must not depend on which
    // side is which.
    QCOMPARE(Toolz::StrEquals(second, first, caseSensitive), expected);
}

void tst_Toolz::ifThenStr()
{
    QCOMPARE(Toolz::IfThenStr(true, u"R\u00f6d"_s, u"Red"_s), u"R\u00f6d"_s);
    QCOMPARE(Toolz::IfThenStr(false, u"R\u00f6d"_s, u"Red"_s), u"Red"_s);
    // An empty else-string comes back as it is given, with no substitution.
    QCOMPARE(Toolz::IfThenStr(false, u"a"_s, QString()), QString());
}

// Without arguments, only Swedish (Sweden) picks Swedish; Swedish (Finland) does not. Otherwise
// the first argument that equals /SWEDISH or /ENGLISH as a whole, ignoring case, decides, and any
// later flag is skipped. Arguments that merely contain, extend or resemble a flag, or that are
// empty, are passed over, leaving the choice to a later flag or to the locale.
void tst_Toolz::useSwedish_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("locale");
    QTest::addColumn<bool>("swedish");

    const int sv = platform::LocaleSwedishSweden;
    const int fi = platform::LocaleSwedishFinland;
    const int en = platform::LocaleEnglishUS;
    QTest::newRow("no arguments, Swedish (Sweden)") << QStringList() << sv << true;
    QTest::newRow("no arguments, English (US)") << QStringList() << en << false;
    QTest::newRow("no arguments, Swedish (Finland)") << QStringList() << fi << false;
    QTest::newRow("no arguments, other locale") << QStringList() << 0x7F << false;
    QTest::newRow("/english in lower case") << QStringList{u"/english"_s} << sv << false;
    QTest::newRow("/SwEdIsH in mixed case") << QStringList{u"/SwEdIsH"_s} << en << true;
    QTest::newRow("/SWEDISH then /ENGLISH")
        << QStringList{u"/SWEDISH"_s, u"/ENGLISH"_s} << en << true;
    QTest::newRow("/ENGLISH then /SWEDISH")
        << QStringList{u"/ENGLISH"_s, u"/SWEDISH"_s} << sv << false;
    QTest::newRow("unrelated then /ENGLISH")
        << QStringList{u"--foo"_s, u"/ENGLISH"_s} << sv << false;
    QTest::newRow("flag with more characters") << QStringList{u"/ENGLISHX"_s} << sv << true;
    QTest::newRow("flag inside an argument") << QStringList{u"/SWEDISH /ENGLISH"_s} << en << false;
    QTest::newRow("flag without slash") << QStringList{u"ENGLISH"_s} << sv << true;
    QTest::newRow("flag with a leading blank") << QStringList{u" /SWEDISH"_s} << en << false;
    QTest::newRow("flag with another prefix") << QStringList{u"-ENGLISH"_s} << sv << true;
    QTest::newRow("empty argument") << QStringList{QString()} << sv << true;
    QTest::newRow("empty argument then flag")
        << QStringList{QString(), u"/swedish"_s} << en << true;
}

// Both setters change process-wide state, which cleanup puts back after each row.
void tst_Toolz::useSwedish()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, locale);
    QFETCH(bool, swedish);
    platform::setCommandLineArguments(arguments);
    platform::setStartupLocale(locale);
    QCOMPARE(Toolz::UseSwedish(), swedish);
}

// Only an empty caption is replaced, by "Om..." or "About..." in the language chosen as in
// useSwedish. Blanks alone count as a caption and are kept, and a given caption is kept whatever
// the language.
void tst_Toolz::showAboutBox_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("locale");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    const int sv = platform::LocaleSwedishSweden;
    const int en = platform::LocaleEnglishUS;
    const QString given = u"Om Tintwell 1.20"_s;
    QTest::newRow("empty caption, Swedish locale")
        << QStringList() << sv << QString() << u"Om..."_s;
    QTest::newRow("empty caption, English locale")
        << QStringList() << en << QString() << u"About..."_s;
    QTest::newRow("empty caption, /SWEDISH")
        << QStringList{u"/swedish"_s} << en << QString() << u"Om..."_s;
    QTest::newRow("empty caption, /ENGLISH")
        << QStringList{u"/ENGLISH"_s} << sv << QString() << u"About..."_s;
    QTest::newRow("blank caption kept") << QStringList() << sv << u"   "_s << u"   "_s;
    QTest::newRow("given caption kept, Swedish") << QStringList() << sv << given << given;
    QTest::newRow("given caption kept, English") << QStringList() << en << given << given;
}

// The service records every call it gets. The test then checks that exactly one box was asked for,
// that the owner pointer was passed through, and that the body text arrived unchanged.
void tst_Toolz::showAboutBox()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, locale);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    platform::setCommandLineArguments(arguments);
    platform::setStartupLocale(locale);

    struct Call
    {
        QObject* owner;
        QString text;
        QString caption;
    };
    QList<Call> calls;
    platform::setMessageBoxService(
        [&calls](QObject* owner, const QString& text, const QString& boxCaption) {
            calls.append({owner, text, boxCaption});
        });

    QObject owner;
    const QString body = Texts::aboutBody(u"Skapat av"_s);
    Toolz::ShowAboutBox(&owner, body, caption);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.front().owner, &owner);
    QCOMPARE(calls.front().text, body);
    QCOMPARE(calls.front().caption, shown);
}

// With the service removed there is nothing to show the box with: the call has no effect, and
// the service installed before is not called either.
void tst_Toolz::showAboutBoxWithoutService()
{
    int calls = 0;
    platform::setMessageBoxService([&calls](QObject*, const QString&, const QString&) { ++calls; });
    Toolz::ShowAboutBox(nullptr, u"body"_s, QString());
    QCOMPARE(calls, 1);
    platform::setMessageBoxService({});
    Toolz::ShowAboutBox(nullptr, u"body"_s, QString());
    QCOMPARE(calls, 1);
}

// Each row pairs one text id with its Swedish and English strings. An '&' marks the access key in
// menu and button texts.
void tst_Toolz::texts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("swedish");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* name, Texts::Id id, const QString& sv, const QString& en) {
        QTest::newRow(name) << int(id) << sv << en;
    };
    row("application title", Texts::ApplicationTitle, u"Tintwell 1.20"_s, u"Orvo-Tintwell 1.20"_s);
    row("menu File", Texts::MenuFile, u"&Arkiv"_s, u"&File"_s);
    row("menu Quit", Texts::MenuFileQuit, u"&Avsluta!"_s, u"&Quit!"_s);
    row("menu Help", Texts::MenuHelp, u"&Hj\u00e4lp"_s, u"&Help"_s);
    row("menu About", Texts::MenuHelpAbout, u"&Om..."_s, u"&About..."_s);
    row("hex label", Texts::HexValueLabel, u"&Hex-v\u00e4rde:"_s, u"&Hex Value:"_s);
    row("colour dialog button", Texts::ColorPickerButton, u"&F\u00e4rgv\u00e4ljaren"_s,
        u"&Color Picker"_s);
    row("web-safe button", Texts::WebSafeButton, u"&Webbs\u00e4ker"_s, u"&Web-Safe"_s);
    row("darker button", Texts::DarkerButton, u"&M\u00f6rkare"_s, u"&Darker"_s);
    row("lighter button", Texts::LighterButton, u"&Ljusare"_s, u"&Lighter"_s);
    row("red word", Texts::RedWord, u"R\u00f6d"_s, u"Red"_s);
    row("green word", Texts::GreenWord, u"Gr\u00f6n"_s, u"Green"_s);
    row("blue word", Texts::BlueWord, u"Bl\u00e5"_s, u"Blue"_s);
    row("about caption word", Texts::AboutCaptionWord, u"Om"_s, u"About"_s);
    row("about body words", Texts::AboutBodyWords, u"Skapat av"_s, u"Created by"_s);
    row("about box default caption", Texts::AboutBoxDefaultCaption, u"Om..."_s, u"About..."_s);
}

void tst_Toolz::texts()
{
    QFETCH(int, id);
    QFETCH(QString, swedish);
    QFETCH(QString, english);
    // The second argument true asks for the Swedish text, false for the English one.
    QCOMPARE(Texts::text(Texts::Id(id), true), swedish);
    QCOMPARE(Texts::text(Texts::Id(id), false), english);
}

void tst_Toolz::composedTexts()
{
    // A channel label puts '&' before the word, then a colon, a blank and the value in brackets:
    // "Röd" with 0 gives "&Röd: (0)". The about caption joins the word and the title with one
    // blank.
    QCOMPARE(Texts::channelLabel(u"R\u00f6d"_s, Toolz::IntStr(0)), u"&R\u00f6d: (0)"_s);
    QCOMPARE(Texts::channelLabel(Texts::text(Texts::BlueWord, false), Toolz::IntStr(255)),
             u"&Blue: (255)"_s);
    QCOMPARE(Texts::aboutCaption(Texts::text(Texts::AboutCaptionWord, true),
                                 Texts::text(Texts::ApplicationTitle, true)),
             u"Om Tintwell 1.20"_s);
    QCOMPARE(Texts::aboutCaption(Texts::text(Texts::AboutCaptionWord, false),
                                 Texts::text(Texts::ApplicationTitle, false)),
             u"About Orvo-Tintwell 1.20"_s);

    // The fixed words, a blank, the author, a full stop, a blank and the address in brackets.
    QCOMPARE(Texts::aboutBody(Texts::text(Texts::AboutBodyWords, true)),
             u"Skapat av Tintwell Project. (https://tintwell.example.org)"_s);
    QCOMPARE(Texts::aboutBody(Texts::text(Texts::AboutBodyWords, false)),
             u"Created by Tintwell Project. (https://tintwell.example.org)"_s);

    // Every user-visible text exists in both languages; each access mark names a character.
    for (int id = 0; id < Texts::IdCount; ++id) {
        for (const bool swedish : {true, false}) {
            const QString text = Texts::text(Texts::Id(id), swedish);
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(id)));
            const qsizetype mark = text.indexOf(u'&');
            if (mark >= 0)
                QVERIFY2(mark + 1 < text.size() && text.at(mark + 1).isLetter(), qPrintable(text));
        }
    }
    // The English title must be the Swedish title with a fixed prefix in front.
    QCOMPARE(Texts::text(Texts::ApplicationTitle, false),
             u"Orvo-"_s + Texts::text(Texts::ApplicationTitle, true));
}

QTEST_GUILESS_MAIN(tst_Toolz)
#include "tst_toolz.moc"
