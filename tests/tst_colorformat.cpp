// Colour codes: every format written for colours worked out by hand, what the reader takes and
// what it refuses, templates, the CSS names against Qt's own table, and round trips over a
// lattice of colours (every colour is checked by bench_colorformat and the fuzz target).
#include "ColorFormat.h"

#include <QColor>
#include <QTest>

using namespace Qt::StringLiterals;
using ColorFormat::Format;
using ColorFormat::ReadError;
using ColorFormat::Rgb;
// These declarations let Format and ReadError be used as QTest data columns.
Q_DECLARE_METATYPE(ColorFormat::Format)
Q_DECLARE_METATYPE(ColorFormat::ReadError)

namespace {

// Unpacks 0xRRGGBB. For example, 0x3366CC gives red 0x33 = 51, green 0x66 = 102 and blue 0xCC =
// 204. Each uint8_t cast keeps only the low eight bits of its shift, so bits above the 24th are
// ignored.
Rgb rgb(std::uint32_t bits)
{
    return {std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits)};
}

} // namespace

namespace QTest {
// This lets a failing QCOMPARE on Rgb print rgb(r, g, b). QTest frees the returned text with
// delete[], hence qstrdup.
template <> char* toString(const Rgb& c)
{
    return qstrdup(qPrintable(u"rgb(%1, %2, %3)"_s.arg(c.red).arg(c.green).arg(c.blue)));
}
} // namespace QTest

class tst_ColorFormat : public QObject
{
    Q_OBJECT

private slots:
    void choices_data();
    void choices();
    void read_data();
    void read();
    void cssNamesMatchQt();
    void roundTrip_data();
    void roundTrip();
    void pattern_data();
    void pattern();
    void excerpt_data();
    void excerpt();
    void quoted_data();
    void quoted();
    void hexFormOf_data();
    void hexFormOf();
};

// Expected texts from an independent reference (exact fractions, halves rounded up), in the
// order hex, hex-bare, rgb, hsl, hsv, cmyk, float, int, then the CSS name if any.
void tst_ColorFormat::choices_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QStringList>("expected");
    // Worked example: 51, 102, 204 are 0.2, 0.4, 0.8. HSL lightness is (0.8 + 0.2) / 2 = 50%, and
    // saturation is 0.6 / (1 − |2·0.5 − 1|) = 60%. With blue largest, hue is 60·((0.2 − 0.4) / 0.6
    // + 4) = 220. HSV value is 0.8 and saturation is 0.6 / 0.8 = 75%. CMYK: k = 20% and c = (1 −
    // 0.2 − 0.2) / 0.8 = 75%.
    QTest::newRow("#3366CC") << 0x3366CCu
                             << QStringList{u"#3366CC"_s,
                                            u"3366CC"_s,
                                            u"rgb(51, 102, 204)"_s,
                                            u"hsl(220, 60%, 50%)"_s,
                                            u"hsv(220, 75%, 80%)"_s,
                                            u"cmyk(75%, 50%, 0%, 20%)"_s,
                                            u"0.200, 0.400, 0.800"_s,
                                            u"0x3366CC"_s};
    // When all channels are equal, hue and saturation come out as 0. At black, c, m and y are 0%
    // even though 1 − k is zero. Rows without a CSS name list only eight forms.
    QTest::newRow("black, named") << 0x000000u
                                  << QStringList{u"#000000"_s,
                                                 u"000000"_s,
                                                 u"rgb(0, 0, 0)"_s,
                                                 u"hsl(0, 0%, 0%)"_s,
                                                 u"hsv(0, 0%, 0%)"_s,
                                                 u"cmyk(0%, 0%, 0%, 100%)"_s,
                                                 u"0.000, 0.000, 0.000"_s,
                                                 u"0x000000"_s,
                                                 u"black"_s};
    QTest::newRow("white, named") << 0xFFFFFFu
                                  << QStringList{u"#FFFFFF"_s,
                                                 u"FFFFFF"_s,
                                                 u"rgb(255, 255, 255)"_s,
                                                 u"hsl(0, 0%, 100%)"_s,
                                                 u"hsv(0, 0%, 100%)"_s,
                                                 u"cmyk(0%, 0%, 0%, 0%)"_s,
                                                 u"1.000, 1.000, 1.000"_s,
                                                 u"0xFFFFFF"_s,
                                                 u"white"_s};
    // 18, 52, 86 give max 0.337 and min 0.071, so lightness is 20% and saturation is 68 / 104 =
    // 65%. Hue is 60·((18 − 52) / 68 + 4) = 210. HSV saturation is 68 / 86 = 79%, and k = 1 −
    // 0.337 = 66%.
    QTest::newRow("#123456") << 0x123456u
                             << QStringList{u"#123456"_s,
                                            u"123456"_s,
                                            u"rgb(18, 52, 86)"_s,
                                            u"hsl(210, 65%, 20%)"_s,
                                            u"hsv(210, 79%, 34%)"_s,
                                            u"cmyk(79%, 40%, 0%, 66%)"_s,
                                            u"0.071, 0.204, 0.337"_s,
                                            u"0x123456"_s};
    // 128 / 255 = 0.50196 prints as 0.502, so the float form rounds to three places. The hue,
    // 60·128 / 255 = 30.1, gives 30.
    QTest::newRow("orange, float rounds") << 0xFF8000u
                                          << QStringList{u"#FF8000"_s,
                                                         u"FF8000"_s,
                                                         u"rgb(255, 128, 0)"_s,
                                                         u"hsl(30, 100%, 50%)"_s,
                                                         u"hsv(30, 100%, 100%)"_s,
                                                         u"cmyk(0%, 50%, 100%, 0%)"_s,
                                                         u"1.000, 0.502, 0.000"_s,
                                                         u"0xFF8000"_s};
    // With red largest, the hue is 60·(0 − 1) / 255 = −0.235. Adding 360 gives 359.76, which
    // rounds to 360 and wraps to 0.
    QTest::newRow("hue 359.76 turns to 0") << 0xFF0001u
                                           << QStringList{u"#FF0001"_s,
                                                          u"FF0001"_s,
                                                          u"rgb(255, 0, 1)"_s,
                                                          u"hsl(0, 100%, 50%)"_s,
                                                          u"hsv(0, 100%, 100%)"_s,
                                                          u"cmyk(0%, 100%, 100%, 0%)"_s,
                                                          u"1.000, 0.000, 0.004"_s,
                                                          u"0xFF0001"_s};
    // HSV saturation and CMYK magenta are both (200 − 199) / 200 = 0.5%, and each is written as
    // 1%.
    QTest::newRow("saturation and ink of exactly 0.5 go up")
        << 0xC8C7C7u
        << QStringList{u"#C8C7C7"_s,
                       u"C8C7C7"_s,
                       u"rgb(200, 199, 199)"_s,
                       u"hsl(0, 1%, 78%)"_s,
                       u"hsv(0, 1%, 78%)"_s,
                       u"cmyk(0%, 1%, 1%, 22%)"_s,
                       u"0.784, 0.780, 0.780"_s,
                       u"0xC8C7C7"_s};
    // With red largest and a spread of 120, the hue is 60·(121 − 120) / 120 = 0.5 exactly, written
    // as 1.
    QTest::newRow("hue of exactly 0.5 goes up") << 0xF07978u
                                                << QStringList{u"#F07978"_s,
                                                               u"F07978"_s,
                                                               u"rgb(240, 121, 120)"_s,
                                                               u"hsl(1, 80%, 71%)"_s,
                                                               u"hsv(1, 50%, 94%)"_s,
                                                               u"cmyk(0%, 50%, 50%, 6%)"_s,
                                                               u"0.941, 0.475, 0.471"_s,
                                                               u"0xF07978"_s};
    QTest::newRow("rebeccapurple") << 0x663399u
                                   << QStringList{u"#663399"_s,
                                                  u"663399"_s,
                                                  u"rgb(102, 51, 153)"_s,
                                                  u"hsl(270, 50%, 40%)"_s,
                                                  u"hsv(270, 67%, 60%)"_s,
                                                  u"cmyk(33%, 67%, 0%, 40%)"_s,
                                                  u"0.400, 0.200, 0.600"_s,
                                                  u"0x663399"_s,
                                                  u"rebeccapurple"_s};
    // Two CSS names share 00FFFF, and only aqua is listed, as the last entry.
    QTest::newRow("aqua before cyan") << 0x00FFFFu
                                      << QStringList{u"#00FFFF"_s,
                                                     u"00FFFF"_s,
                                                     u"rgb(0, 255, 255)"_s,
                                                     u"hsl(180, 100%, 50%)"_s,
                                                     u"hsv(180, 100%, 100%)"_s,
                                                     u"cmyk(100%, 0%, 0%, 0%)"_s,
                                                     u"0.000, 1.000, 1.000"_s,
                                                     u"0x00FFFF"_s,
                                                     u"aqua"_s};
}

void tst_ColorFormat::choices()
{
    QFETCH(uint, colour);
    QFETCH(QStringList, expected);
    // The whole list is compared, so the order of the forms and whether a name is present both
    // matter.
    QCOMPARE(ColorFormat::choices(rgb(colour)), expected);
}

void tst_ColorFormat::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReadError>("error");
    QTest::addColumn<uint>("colour"); // when read

    // Refused rows carry colour 0, which read() never compares because no colour comes back for
    // them.
    const auto colour = [](const char* name, const QString& text, uint bits) {
        QTest::newRow(name) << text << ReadError::None << bits;
    };
    const auto refused = [](const char* name, const QString& text, ReadError why) {
        QTest::newRow(name) << text << why << 0u;
    };

    colour("hex", u"#3366CC"_s, 0x3366CC);
    colour("hex, lower case", u"#3366cc"_s, 0x3366CC);
    colour("hex without #", u"3366cc"_s, 0x3366CC);
    colour("#rgb", u"#36c"_s, 0x3366CC);
    colour("rgb without #", u"36C"_s, 0x3366CC);
    // An alpha of FF is accepted as opaque. Any other alpha is refused as Transparent, as the
    // refused rows show.
    colour("#rrggbbff is opaque", u"#3366CCFF"_s, 0x3366CC);
    colour("int", u"0x3366CC"_s, 0x3366CC);
    // A short 0x number is read as an integer, not as digit pairs, so 0XFF is blue 255.
    colour("int, upper-case X and short", u"0XFF"_s, 0x0000FF);
    colour("white space around", u" \t#3366CC\r\n"_s, 0x3366CC);
    colour("rgb()", u"rgb(51, 102, 204)"_s, 0x3366CC);
    colour("rgb() without commas", u"rgb(51 102 204)"_s, 0x3366CC);
    colour("RGB() with odd spacing", u"RGB ( 51 ,102,  204 )"_s, 0x3366CC);
    // Percentages scale 255: 20% → 51, 40% → 102, 80% → 204.
    colour("rgb() in percent", u"rgb(20%, 40%, 80%)"_s, 0x3366CC);
    // Fractions round to the nearest integer with halves going up: 50.5 → 51, 101.6 → 102, 204.4 →
    // 204.
    colour("rgb() with fractions rounds", u"rgb(50.5, 101.6, 204.4)"_s, 0x3366CC);
    colour("rgba() fully opaque", u"rgba(51, 102, 204, 1)"_s, 0x3366CC);
    colour("rgb() / 100%", u"rgb(51 102 204 / 100%)"_s, 0x3366CC);
    colour("hsl()", u"hsl(220, 60%, 50%)"_s, 0x3366CC);
    colour("hsl() with deg, no commas", u"hsl(220deg 60% 50%)"_s, 0x3366CC);
    // −140 + 360 = 220, so negative hues turn round the circle.
    colour("hsl() hue turns", u"hsl(-140, 60%, 50%)"_s, 0x3366CC);
    colour("hsl() hue 360 is red", u"hsl(360, 100%, 50%)"_s, 0xFF0000);
    colour("hsl() without %", u"hsl(220, 60, 50)"_s, 0x3366CC);
    colour("hsv()", u"hsv(220, 75%, 80%)"_s, 0x3366CC);
    colour("hsv() green", u"hsv(120, 100%, 100%)"_s, 0x00FF00);
    colour("cmyk()", u"cmyk(75%, 50%, 0%, 20%)"_s, 0x3366CC);
    colour("cmyk() black", u"cmyk(0% 0% 0% 100%)"_s, 0x000000);
    colour("floats", u"0.200, 0.400, 0.800"_s, 0x3366CC);
    colour("floats without commas", u"0.2 0.4 0.8"_s, 0x3366CC);
    // 0.5·255 = 127.5 rounds up to 128, which is 0x80.
    colour("floats 1 and 0", u"1, 0, .5"_s, 0xFF0080);
    colour("CSS name", u"rebeccapurple"_s, 0x663399);
    colour("CSS name in capitals", u"CornflowerBlue"_s, 0x6495ED);
    colour("CSS name, grey spelling", u"darkslategrey"_s, 0x2F4F4F);

    refused("empty", QString(), ReadError::NotAColour);
    refused("blanks only", u"  \n "_s, ReadError::NotAColour);
    // A partly transparent colour gets its own error rather than NotAColour, so a caller can tell
    // an unaccepted alpha from text that is no colour at all.
    refused("#RRGGBBAA", u"#3366CC80"_s, ReadError::Transparent);
    refused("#rgba", u"#36c8"_s, ReadError::Transparent);
    refused("rgba() half", u"rgba(51, 102, 204, 0.5)"_s, ReadError::Transparent);
    refused("rgb() / 0.5", u"rgb(51 102 204 / 0.5)"_s, ReadError::Transparent);
    refused("hsl() / 0%", u"hsl(220 60% 50% / 0%)"_s, ReadError::Transparent);
    // The keyword transparent is matched without regard to case and reported the same way as an
    // alpha below 1.
    refused("transparent", u"Transparent"_s, ReadError::Transparent);
    refused("five hex digits", u"#3366C"_s, ReadError::NotAColour);
    refused("hex with a bad digit", u"#3366CG"_s, ReadError::NotAColour);
    refused("two codes", u"#3366CC #3366CC"_s, ReadError::NotAColour);
    refused("0x with seven digits", u"0x1234567"_s, ReadError::NotAColour);
    refused("0x alone", u"0x"_s, ReadError::NotAColour);
    refused("rgb() above 255", u"rgb(256, 0, 0)"_s, ReadError::NotAColour);
    refused("rgb() negative", u"rgb(-1, 0, 0)"_s, ReadError::NotAColour);
    refused("rgb() two numbers", u"rgb(1, 2)"_s, ReadError::NotAColour);
    // Without a comma or slash, a fourth number is not taken as alpha.
    refused("rgb() four numbers without comma or slash", u"rgb(1 2 3 1)"_s, ReadError::NotAColour);
    refused("rgb() empty item", u"rgb(1,,2,3)"_s, ReadError::NotAColour);
    refused("rgb() unclosed", u"rgb(1, 2, 3"_s, ReadError::NotAColour);
    refused("rgb() text after", u"rgb(1, 2, 3)x"_s, ReadError::NotAColour);
    refused("rgb() numbers run together", u"rgb(1.2.3)"_s, ReadError::NotAColour);
    refused("rgb() in degrees", u"rgb(1deg, 2, 3)"_s, ReadError::NotAColour);
    // An alpha out of range is NotAColour rather than Transparent, so range is checked before
    // opacity.
    refused("rgb() with alpha above 1", u"rgba(1, 2, 3, 2)"_s, ReadError::NotAColour);
    refused("hsl() saturation above 100%", u"hsl(0, 101%, 50%)"_s, ReadError::NotAColour);
    refused("hsl() hue in percent", u"hsl(50%, 50%, 50%)"_s, ReadError::NotAColour);
    refused("cmyk() three numbers", u"cmyk(1%, 2%, 3%)"_s, ReadError::NotAColour);
    refused("unknown function", u"lab(50 20 30)"_s, ReadError::NotAColour);
    refused("floats above 1", u"51, 102, 204"_s, ReadError::NotAColour);
    refused("floats, trailing comma", u"0.2, 0.4, 0.8,"_s, ReadError::NotAColour);
    refused("unknown name", u"notacolour"_s, ReadError::NotAColour);
    // U+212A lowercases to ASCII k under Unicode case mapping, so this row shows that names are
    // matched only against ASCII letters.
    refused("name with a non-ASCII letter folding to k", u"blac\u212A"_s, ReadError::NotAColour);
    // Full-width digits count as digits to Unicode but are not taken as hex digits here.
    refused("hex digits in full width", u"#\uFF13\uFF13\uFF16"_s, ReadError::NotAColour);
    refused("a sentence", u"the colour is #3366CC"_s, ReadError::NotAColour);
}

void tst_ColorFormat::read()
{
    QFETCH(QString, text);
    QFETCH(ReadError, error);
    QFETCH(uint, colour);
    const ColorFormat::ReadResult result = ColorFormat::read(text);
    QCOMPARE(result.error, error);
    // A colour is present exactly when the error is None.
    QCOMPARE(result.colour.has_value(), error == ReadError::None);
    if (result.colour)
        QCOMPARE(*result.colour, rgb(colour));
}

// Qt's table of SVG colour names is the CSS one without rebeccapurple, which came later.
void tst_ColorFormat::cssNamesMatchQt()
{
    QStringList names = QColor::colorNames();
    // Qt's table lists transparent, which read() refuses, so it is taken out before comparing.
    names.removeAll(u"transparent"_s);
    // rebeccapurple is added only if it is absent, so the count comes out the same whether or not
    // this Qt has the name.
    if (!names.contains(u"rebeccapurple"_s))
        names << u"rebeccapurple"_s;
    QCOMPARE(names.size(), 148);
    for (const QString& name : std::as_const(names)) {
        // Qt's own value for each name is the reference for what read() must return.
        const QColor qt = QColor::fromString(name);
        const ColorFormat::ReadResult read = ColorFormat::read(name);
        QVERIFY2(read.colour, qPrintable(name));
        QCOMPARE(QColor(read.colour->red, read.colour->green, read.colour->blue),
                 name == u"rebeccapurple"_s ? QColor(0x66, 0x33, 0x99) : qt);
    }
}

void tst_ColorFormat::roundTrip_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("tolerance"); // channel steps
    QTest::newRow("hex") << Format::Hex << 0;
    QTest::newRow("hex-bare") << Format::HexBare << 0;
    QTest::newRow("rgb") << Format::Rgb << 0;
    QTest::newRow("float") << Format::Float << 0;
    QTest::newRow("int") << Format::Int << 0;
    QTest::newRow("hsl") << Format::Hsl << 5;
    QTest::newRow("hsv") << Format::Hsv << 3;
    QTest::newRow("cmyk") << Format::Cmyk << 2;
}

// Whole-number percentages and degrees cannot tell every colour apart, so the cylindrical and
// print formats come back only near the colour; the bounds are those bench_colorformat measures
// over all colours.
void tst_ColorFormat::roundTrip()
{
    QFETCH(Format, format);
    QFETCH(int, tolerance);
    // The steps give 18 reds (0 … 255), 19 greens (3 … 255) and 20 blues (1 … 248). That is 6840
    // colours per format, with 0 and 255 both reached.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 3; g < 256; g += 14) {
            for (int b = 1; b < 256; b += 13) {
                const Rgb colour{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
                const QString text = ColorFormat::write(format, colour);
                const auto back = ColorFormat::read(text).colour;
                QVERIFY2(back, qPrintable(text));
                // The largest error over the three channels decides whether the format held within
                // its tolerance.
                const int off = std::max(
                    {std::abs(back->red - r), std::abs(back->green - g), std::abs(back->blue - b)});
                if (off > tolerance)
                    QFAIL(qPrintable(u"%1 reads back as %2"_s.arg(
                        text, ColorFormat::write(Format::Hex, *back))));
            }
        }
    }
}

void tst_ColorFormat::pattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // for #123456
    QTest::addColumn<QString>("errorPart"); // when refused

    // An empty errorPart marks a row that has to succeed.
    const auto writes = [](const char* name, const QString& text, const QString& expected) {
        QTest::newRow(name) << text << expected << QString();
    };
    writes("name", u"rgb"_s, u"rgb(18, 52, 86)"_s);
    writes("name in capitals", u"HEX-BARE"_s, u"123456"_s);
    // For 0x123456 the values match the choices row for #123456: s is HSL's 65, sv is HSV's 79,
    // and k is 66.
    writes("every placeholder",
           u"{hex} {r} {g} {b} {h} {s} {l} {v} {sv} {c} {m} {y} {k} {rf} {gf} {bf}"_s,
           u"#123456 18 52 86 210 65 20 34 79 79 40 0 66 0.071 0.204 0.337"_s);
    writes("template with literal text", u"R={r};G={g};B={b}"_s, u"R=18;G=52;B=86"_s);
    // Doubled braces give literal braces, so "{{{r}}}" becomes "{", then 18, then "}".
    writes("doubled braces", u"{{{r}}}"_s, u"{18}"_s);
    writes("doubled closing braces alone", u"}}"_s, u"}"_s);
    writes("doubled braces around a name", u"{{hex}}"_s, u"{hex}"_s);
    // A format name is trimmed and matched without regard to case, but a template keeps its
    // surrounding blanks, as the next row shows.
    writes("white space around a name", u" Hsl\t"_s, u"hsl(210, 65%, 20%)"_s);
    writes("white space around a template kept", u" {r} "_s, u" 18 "_s);

    const auto refused = [](const char* name, const QString& text, const char* errorPart) {
        QTest::newRow(name) << text << QString() << QString::fromUtf8(errorPart);
    };
    refused("unknown name", u"hexx"_s, "unknown format \"hexx\"");
    refused("empty", QString(), "unknown format \"\"");
    // The error quotes the text as typed, blanks included, so stray spaces are visible in the
    // message.
    refused("unknown name quoted as typed", u" hexx "_s, "unknown format \" hexx \";");
    refused("unknown placeholder", u"{r},{q}"_s, "unknown placeholder \"{q}\"");
    refused("placeholder with a blank quoted as typed", u"{ hex}"_s,
            "unknown placeholder \"{ hex}\"");
    refused("empty placeholder", u"{}"_s, "unknown placeholder \"{}\"");
    refused("unclosed brace", u"{r"_s, "without its \"}\"");
    // After "{r}" closes, the single "}" before x is not doubled and is refused.
    refused("lone closing brace after a placeholder", u"{r}}x"_s, "a \"}\" without its \"{\"");
    refused("lone closing brace alone", u"}"_s, "a \"}\" without its \"{\"");
    // The first two braces make one literal "}", which leaves a third that has no partner.
    refused("three closing braces", u"}}}"_s, "a \"}\" without its \"{\"");
}

void tst_ColorFormat::pattern()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, errorPart);
    QString error;
    // error is filled in only when no pattern comes back.
    const auto pattern = ColorFormat::Pattern::fromText(text, &error);
    if (errorPart.isEmpty()) {
        QVERIFY2(pattern, qPrintable(error));
        QCOMPARE(pattern->write(rgb(0x123456)), expected);
    } else {
        QVERIFY(!pattern);
        // Only a key phrase of the message is fixed, not its full wording.
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    }
}

void tst_ColorFormat::excerpt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short text as it is") << u"not a colour"_s << u"not a colour"_s;
    // Runs of white space collapse to one blank, and the ends are trimmed.
    QTest::newRow("lines and tabs on one line") << u"  a\n\n\tb\r\nc  "_s << u"a b c"_s;
    QTest::newRow("forty characters kept") << QString(40, u'x') << QString(40, u'x');
    // The limit is forty characters: 41 becomes 39 plus the ellipsis, 40 in all.
    QTest::newRow("forty-one cut with an ellipsis")
        << QString(41, u'x') << QString(39, u'x') + u'…';
    // Cutting at 39 would end on the blank, so the blank is dropped before the ellipsis.
    QTest::newRow("no blank before the ellipsis")
        << QString(38, u'x') + u" yy"_s << QString(38, u'x') + u'…';
    // The cut would fall inside the first pair, so the whole pair goes rather than leaving a lone
    // surrogate.
    QTest::newRow("no half of a surrogate pair")
        << QString(38, u'x') + u"\U0001F600\U0001F600"_s << QString(38, u'x') + u'…';
}

void tst_ColorFormat::excerpt()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ColorFormat::excerpt(text), expected);
}

void tst_ColorFormat::quoted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << u"\"\""_s;
    QTest::newRow("blanks kept") << u"     "_s << u"\"     \""_s;
    QTest::newRow("blanks around kept") << u" hex"_s << u"\" hex\""_s;
    QTest::newRow("line breaks and tabs escaped") << u"a\nb\r\tc"_s << u"\"a\\nb\\r\\tc\""_s;
    // Control and direction characters are written as escapes, so quoting text into a message
    // cannot colour or reorder it.
    QTest::newRow("terminal escape") << u"\x1b[31mred"_s << u"\"\\u{1B}[31mred\""_s;
    QTest::newRow("bidirectional override") << u"a\u202Eb"_s << u"\"a\\u{202E}b\""_s;
    QTest::newRow("line separator") << u"a\u2028b"_s << u"\"a\\u{2028}b\""_s;
    QTest::newRow("letters of any script as they are")
        << u"f\u00e4rg \U0001F600"_s << u"\"f\u00e4rg \U0001F600\""_s;
    QTest::newRow("sixty characters kept") << QString(60, u'x') << u'"' + QString(60, u'x') + u'"';
    // The limit is sixty characters, and the ellipsis comes after the closing quote.
    QTest::newRow("sixty-one cut after the quote")
        << QString(61, u'x') << u'"' + QString(60, u'x') + u"\"…"_s;
    // 59 plus one pair is 61 code units but only 60 characters, so nothing is cut: the count is by
    // code point.
    QTest::newRow("a pair counts once")
        << QString(59, u'x') + u"\U0001F600"_s << u'"' + QString(59, u'x') + u"\U0001F600\""_s;
}

void tst_ColorFormat::quoted()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ColorFormat::quoted(text), expected);
}

void tst_ColorFormat::hexFormOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("form");
    // The form is chosen by digit count alone, so this decimal-looking number of eight digits
    // still reports #RRGGBBAA.
    QTest::newRow("eight digits without #") << u"16777215"_s << u"#RRGGBBAA"_s;
    QTest::newRow("eight digits with #, spaced") << u" #3366CC80 "_s << u"#RRGGBBAA"_s;
    QTest::newRow("four digits") << u"1234"_s << u"#RGBA"_s;
    QTest::newRow("three digits") << u"#abc"_s << u"#RGB"_s;
    QTest::newRow("six digits") << u"336699"_s << u"#RRGGBB"_s;
    // Seven digits match no hex form, so an empty string comes back.
    QTest::newRow("seven digits") << u"1677721"_s << QString();
    QTest::newRow("0x integer") << u"0x123456"_s << QString();
    QTest::newRow("a function") << u"rgb(1 2 3 / 0.5)"_s << QString();
    // Three hex letters give #RGB even though the text is also a word.
    QTest::newRow("a name of hex letters") << u"bad"_s << u"#RGB"_s;
}

void tst_ColorFormat::hexFormOf()
{
    QFETCH(QString, text);
    QFETCH(QString, form);
    QCOMPARE(ColorFormat::hexFormOf(text), form);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ColorFormat)
#include "tst_colorformat.moc"
