/*
 * Turns colours into text and text back into colours. write renders an Rgb in one Format, choices
 * lists every Format's writing plus any CSS name, and read picks a reader from the text's first
 * characters: '#', "0x", a function name in parentheses, bare hex digits, a CSS name,
 * "transparent", or else three fractions. Function bodies are split into numbers by readItems and
 * turned into channels by fromComponents. The hue, saturation, lightness, value and ink
 * percentages come from numbersOf in integer arithmetic, each rounded once by roundDiv. Pattern
 * keeps a list of pieces that fromText builds from a user template and Pattern::write renders;
 * excerpt, quoted and hexFormOf shape user text for messages.
 */
#include "ColorFormat.h"

#include "Toolz.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace ColorFormat {
namespace {

// The CSS colour names, sorted by name for a binary search.
struct NamedColour
{
    // Lower-case ASCII only, since namedColour lower-cases its input before the search.
    std::string_view name;
    // The colour packed as 0xRRGGBB; fromBits unpacks it, and cssName compares it with bitsOf.
    std::uint32_t rgb;
};

// clang-format off
constexpr std::array<NamedColour, 148> NamedColours = {{
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
}};
// clang-format on

static_assert(std::is_sorted(NamedColours.begin(), NamedColours.end(),
                             [](const NamedColour& a, const NamedColour& b) {
                                 // A strict less-than on the names makes the build fail when an
                                 // entry is out of order, and namedColour's lower_bound depends on
                                 // that order; equal neighbours would still pass.
                                 return a.name < b.name;
                             }));

// Each cast keeps the low eight bits of its shift, so 0x123456 gives red 0x12, green 0x34 and blue
// 0x56; bits above the 24th are dropped.
constexpr Rgb fromBits(std::uint32_t bits)
{
    return {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits)};
}

// The inverse of fromBits, used to match a colour against the table.
constexpr std::uint32_t bitsOf(Rgb c)
{
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// num / den for num >= 0 and den > 0, to the nearest integer, an exact half up.
constexpr int roundDiv(int num, int den)
{
    // Adding half the divisor before dividing rounds to the nearest integer: roundDiv(5, 2) = 12 /
    // 4 = 3, and roundDiv(12800, 255) = 13055 / 510 = 25, that is 50.196 rounded to 50 after the
    // 100 factor.
    return (2 * num + den) / (2 * den);
}

// The numbers of the cylindrical and print models, each rounded on its own.
struct Numbers
{
    // The hue is in whole degrees 0..359; every other field is a percentage 0..100.
    int hue = 0;
    int hslSaturation = 0;
    int lightness = 0;
    int hsvSaturation = 0;
    int value = 0;
    int cyan = 0;
    int magenta = 0;
    int yellow = 0;
    int black = 0;
};

// All arithmetic stays in integers over 0..255 channels, so each percentage is rounded exactly
// once instead of from an already rounded hue or saturation.
Numbers numbersOf(Rgb c)
{
    const int r = c.red;
    const int g = c.green;
    const int b = c.blue;
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int d = max - min;
    const int sum = max + min;

    Numbers n;
    // A grey (d = 0) keeps hue and both saturations at 0; this also avoids a zero divisor, since
    // max is 0 for black and the HSL denominator is 0 for both black and white.
    if (d > 0) {
        // The hue in degrees as a fraction over d, made positive before rounding.
        int num = 0;
        // Example 255, 128, 0: max is red, d = 255, num = 60 * 128 = 7680, and roundDiv(7680, 255)
        // = 30 degrees. Adding 360 * d when green < blue keeps num non-negative, as roundDiv
        // requires.
        if (max == r)
            num = 60 * (g - b) + (g < b ? 360 * d : 0);
        else if (max == g)
            num = 60 * (b - r) + 120 * d;
        else
            num = 60 * (r - g) + 240 * d;
        // A hue just under 360 can round up to 360: 255, 0, 1 gives num = 91740 and roundDiv =
        // 360, which the modulo turns into 0.
        n.hue = roundDiv(num, d) % 360;
        // 255 - |sum - 255| equals sum when sum <= 255 and 510 - sum above, which is the HSL
        // formula's 2 * min(L, 1 - L) scaled to channels; 255, 128, 0 gives 100.
        n.hslSaturation = roundDiv(100 * d, 255 - std::abs(sum - 255));
        n.hsvSaturation = roundDiv(100 * d, max);
    }
    // Lightness is (max + min) / 2 over 255, written as 100 * sum / 510 so that only one division
    // rounds; 255, 128, 0 gives 50.
    n.lightness = roundDiv(100 * sum, 510);
    n.value = roundDiv(100 * max, 255);
    // Black ink is 1 - max / 255.
    n.black = roundDiv(100 * (255 - max), 255);
    // Cyan, magenta and yellow are (max - channel) / max, the usual (1 - channel - K) / (1 - K)
    // after K is put in; pure black keeps them at 0 with black at 100.
    if (max > 0) {
        n.cyan = roundDiv(100 * (max - r), max);
        n.magenta = roundDiv(100 * (max - g), max);
        n.yellow = roundDiv(100 * (max - b), max);
    }
    return n;
}

QString number(int value)
{
    return QString::number(value);
}

QString percent(int value)
{
    return QString::number(value) + u'%';
}

// A channel as a fraction of 255 with three decimals.
QString fraction(std::uint8_t channel)
{
    // Rounds to thousandths, then prints the whole part, a point and three padded digits: 128
    // gives 502 and "0.502", 1 gives 4 and "0.004", 255 gives "1.000".
    const int thousandths = roundDiv(1000 * channel, 255);
    return QString::number(thousandths / 1000) + u'.' +
           QString::number(thousandths % 1000).rightJustified(3, u'0');
}

QString hexDigits(Rgb c)
{
    // Everything after the first character of WriteHexCode's text, so HexBare and Int share the
    // digits Hex writes.
    return Toolz::WriteHexCode(c.red, c.green, c.blue).mid(1);
}

bool isSpace(char16_t u)
{
    return QChar::isSpace(u);
}

char16_t asciiLower(char16_t u)
{
    // Only A..Z are lowered, so any other letter fails the later ASCII range checks.
    return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
}

// -1 marks a non-hex character; every caller tests for a negative value.
int hexValue(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A read colour carries ReadError::None; a refusal carries no colour and the reason.
ReadResult colourResult(Rgb c)
{
    return {c, ReadError::None};
}

ReadResult refused(ReadError why)
{
    return {std::nullopt, why};
}

// Three, four, six or eight hex digits: #rgb, #rgba, #rrggbb, #rrggbbaa.
ReadResult readHexDigits(QStringView digits)
{
    // The digits come without any '#', which the callers take off.
    const qsizetype n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return refused(ReadError::NotAColour);
    std::array<int, 8> v{};
    for (qsizetype i = 0; i < n; ++i) {
        // Every digit is checked before any channel is built, so one bad character refuses the
        // whole code.
        v[std::size_t(i)] = hexValue(digits[i].unicode());
        if (v[std::size_t(i)] < 0)
            return refused(ReadError::NotAColour);
    }
    std::array<int, 4> channels{};
    // Short forms repeat each digit: 'a' is 10 * 17 = 170, the same as "aa"; long forms pair
    // digits as high and low halves.
    const bool shortForm = n <= 4;
    const qsizetype count = shortForm ? n : n / 2;
    for (qsizetype i = 0; i < count; ++i) {
        const auto at = std::size_t(i);
        channels[at] = shortForm ? v[at] * 17 : v[2 * at] * 16 + v[2 * at + 1];
    }
    // Four channels carry opacity, and only a full one ("f" or "ff") is a colour: "#fff0" is
    // refused as Transparent, "#ffff" is white.
    if (count == 4 && channels[3] != 255)
        return refused(ReadError::Transparent);
    return colourResult(
        {std::uint8_t(channels[0]), std::uint8_t(channels[1]), std::uint8_t(channels[2])});
}

// "0x" and one to six digits: the colour as the integer 0xRRGGBB.
ReadResult readInteger(QStringView digits)
{
    // At most six digits keeps the value within 24 bits; fewer digits are leading zeros, so "0xff"
    // is blue 255.
    if (digits.isEmpty() || digits.size() > 6)
        return refused(ReadError::NotAColour);
    std::uint32_t bits = 0;
    for (const QChar c : digits) {
        const int v = hexValue(c.unicode());
        if (v < 0)
            return refused(ReadError::NotAColour);
        bits = bits * 16 + std::uint32_t(v);
    }
    return colourResult(fromBits(bits));
}

enum class Unit { None, Percent, Degrees };

struct Item
{
    // The number as parsed, sign included; the range is checked by whoever uses it.
    double value = 0;
    Unit unit = Unit::None;
};

// The numbers of a list such as "51, 102, 204", "220deg 60% 50% / 0.5" or "0.2,0.4,0.8": each
// a plain decimal number with an optional "%" or "deg", separated by white space, one comma or
// one slash. `slashAt` is the index of the item after the slash, or -1.
struct Items
{
    // Up to five numbers, since readItems refuses a sixth.
    std::vector<Item> items;
    // Equals the number of items that came before the slash, so "220deg 60% 50% / 0.5" sets it to
    // 3.
    int slashAt = -1;
    // Set if any comma appeared; readFunction uses it to tell the comma form from the space form.
    bool commas = false;
};

// Returns no list when the text is empty, a number is malformed, two numbers touch, a separator is
// doubled or trailing, or anything follows the slash's number but the end.
std::optional<Items> readItems(QStringView text)
{
    Items out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipSpaces = [&] {
        while (i < n && isSpace(text[i].unicode()))
            ++i;
    };
    skipSpaces();
    // White space alone is no list.
    if (i == n)
        return std::nullopt;
    while (true) {
        // A number: an optional sign, digits, and a point with more digits.
        std::string token;
        // A single sign may start a number; "+-1" is refused because the digits test below finds
        // none.
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            token += char(text[i++].unicode());
        bool digits = false;
        // A run of digits stops at 40 characters; the rest of the run then touches the parsed
        // number and the list is refused, so over-long numbers never reach from_chars.
        while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9' &&
               token.size() < 40) {
            token += char(text[i++].unicode());
            digits = true;
        }
        if (i < n && text[i] == u'.') {
            token += char(text[i++].unicode());
            while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9' &&
                   token.size() < 40) {
                token += char(text[i++].unicode());
                digits = true;
            }
        }
        // A sign or point with no digit, such as "-" or ".", is not a number.
        if (!digits)
            return std::nullopt;
        Item item;
        // A leading '+' is skipped because from_chars accepts '-' but not '+'.
        const char* first = token.data() + (token.front() == '+' ? 1 : 0);
        // Fixed format only, so no exponent is read; an 'e' after the digits stays in the text and
        // the list is refused.
        const auto [end, ec] = std::from_chars(first, token.data() + token.size(), item.value,
                                               std::chars_format::fixed);
        // Refuses what from_chars cannot fully convert, including values out of double's range.
        if (ec != std::errc() || end != token.data() + token.size())
            return std::nullopt;
        // The unit must follow the number with no space; "deg" is matched in any case, so "90DEG"
        // counts.
        if (i < n && text[i] == u'%') {
            item.unit = Unit::Percent;
            ++i;
        } else if (n - i >= 3 && asciiLower(text[i].unicode()) == u'd' &&
                   asciiLower(text[i + 1].unicode()) == u'e' &&
                   asciiLower(text[i + 2].unicode()) == u'g') {
            item.unit = Unit::Degrees;
            i += 3;
        }
        out.items.push_back(item);
        // Five is the most any reader uses; a sixth item ends the parse early.
        if (out.items.size() > 5)
            return std::nullopt;

        // Remembers the position so that a number followed directly by another character can be
        // told from one followed by white space.
        const qsizetype before = i;
        skipSpaces();
        if (i == n)
            return out;
        if (text[i] == u',') {
            // The slash's number must be the last item, so a comma or a second slash after it is
            // refused; commas before a slash pass here and are refused by readFunction.
            if (out.slashAt >= 0)
                return std::nullopt;
            out.commas = true;
            ++i;
            skipSpaces();
        } else if (text[i] == u'/') {
            if (out.slashAt >= 0)
                return std::nullopt;
            // The index of the item that will follow the slash is the current count.
            out.slashAt = int(out.items.size());
            ++i;
            skipSpaces();
        } else if (i == before) {
            // Two numbers must be apart: "1020" is one number, "10.2.3" none.
            return std::nullopt;
        }
        // A trailing separator, as in "1, 2," or "1 2 /", leaves no number after it.
        if (i == n)
            return std::nullopt;
    }
}

// The opacity after a slash or as the fourth number: 0..1 or 0%..100%. Only full opacity is
// a colour; anything less is transparency, anything outside the range no colour at all.
ReadError opacityError(const Item& alpha)
{
    // Examples: 0.5 or 50% is Transparent, 1 or 100% is None, 1.5 or -10% is NotAColour.
    if (alpha.unit == Unit::Degrees)
        return ReadError::NotAColour;
    const double full = alpha.unit == Unit::Percent ? 100 : 1;
    if (alpha.value < 0 || alpha.value > full)
        return ReadError::NotAColour;
    return alpha.value == full ? ReadError::None : ReadError::Transparent;
}

std::optional<std::uint8_t> toChannel(double value)
{
    const double rounded = std::round(value);
    if (!(rounded >= 0 && rounded <= 255))
        return std::nullopt;
    return static_cast<std::uint8_t>(rounded);
}

// 0..100, with or without "%", as a fraction.
std::optional<double> toFraction(const Item& item)
{
    // The unit is optional, so 50 and 50% both give 0.5; values outside 0..100 and NaN are
    // refused.
    if (item.unit == Unit::Degrees || !(item.value >= 0 && item.value <= 100))
        return std::nullopt;
    return item.value / 100;
}

// A hue in degrees, turned into 0..360.
std::optional<double> toHue(const Item& item)
{
    // Plain numbers count as degrees; an infinite value is refused because fmod would give NaN.
    if (item.unit == Unit::Percent || !std::isfinite(item.value))
        return std::nullopt;
    // fmod keeps the sign, so -30 becomes 330 and 720 becomes 0.
    const double turned = std::fmod(item.value, 360.0);
    return turned < 0 ? turned + 360 : turned;
}

// The red, green and blue of a hue with the given chroma and offset, all in 0..1.
std::optional<Rgb> fromHue(double hue, double chroma, double offset)
{
    // toHue gives 0..360, so the sector is 0..6 before the modulo below.
    const double sector = hue / 60;
    // x is the second-largest component, rising and falling across each pair of sixths.
    const double x = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    // Red, green and blue in each sixth of the circle; a hue of 360 is the sixth from 0.
    const std::array<std::array<double, 3>, 6> sixths = {{{chroma, x, 0},
                                                          {x, chroma, 0},
                                                          {0, chroma, x},
                                                          {0, x, chroma},
                                                          {x, 0, chroma},
                                                          {chroma, 0, x}}};
    const auto& [r, g, b] = sixths[static_cast<std::size_t>(sector) % 6];
    // The offset lifts all three components alike; hsl(30, 100%, 50%) has chroma 1, offset 0 and x
    // 0.5, giving 255, 128, 0.
    const auto red = toChannel((r + offset) * 255);
    const auto green = toChannel((g + offset) * 255);
    const auto blue = toChannel((b + offset) * 255);
    // A channel outside 0..255 after rounding refuses the colour.
    if (!red || !green || !blue)
        return std::nullopt;
    return Rgb{*red, *green, *blue};
}

// The components of one of the functions after its opacity, if any, has been taken off.
std::optional<Rgb> fromComponents(std::u16string_view function, const std::vector<Item>& items)
{
    // rgb and rgba read the same three channels; the opacity has already been taken off by
    // readFunction.
    if (function == u"rgb" || function == u"rgba") {
        std::array<std::uint8_t, 3> channels{};
        for (std::size_t i = 0; i < 3; ++i) {
            const Item& item = items[i];
            if (item.unit == Unit::Degrees)
                return std::nullopt;
            // A percentage is scaled by 255 / 100: 50% gives 127.5 and so 128.
            if (item.unit == Unit::Percent && !(item.value >= 0 && item.value <= 100))
                return std::nullopt;
            const auto channel =
                toChannel(item.unit == Unit::Percent ? item.value * 255 / 100 : item.value);
            // A plain number must already lie in 0..255 before rounding, so 255.4 and -0.4 are
            // refused even though they would round into range.
            if (!channel || (item.unit == Unit::None && !(item.value >= 0 && item.value <= 255)))
                return std::nullopt;
            channels[i] = *channel;
        }
        return Rgb{channels[0], channels[1], channels[2]};
    }
    // Each ink is a fraction from 0..100, with or without "%".
    if (function == u"cmyk") {
        std::array<double, 4> f{};
        for (std::size_t i = 0; i < 4; ++i) {
            const auto fractionOf = toFraction(items[i]);
            if (!fractionOf)
                return std::nullopt;
            f[i] = *fractionOf;
        }
        // Each channel is 255 times what its ink leaves, times what black leaves: cmyk(0, 50%,
        // 100%, 0) gives 255, 128, 0.
        const auto channel = [&f](double ink) { return toChannel(255 * (1 - ink) * (1 - f[3])); };
        const auto r = channel(f[0]);
        const auto g = channel(f[1]);
        const auto b = channel(f[2]);
        if (!r || !g || !b)
            return std::nullopt;
        return Rgb{*r, *g, *b};
    }
    // Only hsl, hsla, hsv and hsva reach here, since readFunction refused every other name; the
    // third number is lightness or value.
    const auto hue = toHue(items[0]);
    const auto saturation = toFraction(items[1]);
    const auto third = toFraction(items[2]);
    if (!hue || !saturation || !third)
        return std::nullopt;
    if (function == u"hsl" || function == u"hsla") {
        // HSL chroma is (1 - |2L - 1|) * S and the offset L - C/2; hsl(0, 100%, 50%) gives chroma
        // 1 and pure red.
        const double chroma = (1 - std::abs(2 * *third - 1)) * *saturation;
        return fromHue(*hue, chroma, *third - chroma / 2);
    }
    // HSV chroma is V * S and the offset V - C; hsv(0, 100%, 100%) is pure red.
    const double chroma = *third * *saturation;
    return fromHue(*hue, chroma, *third - chroma);
}

// "name(...)": rgb(), rgba(), hsl(), hsla(), hsv(), hsva() and cmyk().
ReadResult readFunction(std::u16string_view function, QStringView inside)
{
    // The name arrives lower-cased from read, so "RGB(...)" is accepted.
    const bool cmyk = function == u"cmyk";
    if (!cmyk && function != u"rgb" && function != u"rgba" && function != u"hsl" &&
        function != u"hsla" && function != u"hsv" && function != u"hsva")
        return refused(ReadError::NotAColour);
    // The text between the parentheses, refused as NotAColour if it is no list.
    const std::optional<Items> list = readItems(inside);
    if (!list)
        return refused(ReadError::NotAColour);
    std::vector<Item> items = list->items;
    const std::size_t components = cmyk ? 4 : 3;
    std::optional<Item> alpha;
    // The slash form needs exactly the components before the slash and one item after it.
    if (list->slashAt >= 0) {
        // "/ alpha" ends the list, which has no commas.
        if (list->commas || std::size_t(list->slashAt) != components ||
            items.size() != components + 1)
            return refused(ReadError::NotAColour);
    }
    // Without a slash, only the comma form has its opacity as a last number.
    if (items.size() == components + 1 && list->slashAt < 0 && !list->commas)
        return refused(ReadError::NotAColour);
    // cmyk keeps a fifth item, which the count check below refuses, so cmyk takes no opacity; rgb
    // and rgba both accept one, as do hsl and hsla.
    if (items.size() == components + 1 && !cmyk) {
        alpha = items.back();
        items.pop_back();
    }
    if (items.size() != components)
        return refused(ReadError::NotAColour);
    // The components are checked before the opacity, so a bad component with a transparent opacity
    // is reported as NotAColour.
    const std::optional<Rgb> colour = fromComponents(function, items);
    if (!colour)
        return refused(ReadError::NotAColour);
    // rgb(1, 2, 3, 0.5) and rgb(1 2 3 / 0.5) are both refused as Transparent; an opacity of 1 or
    // 100% reads as the colour.
    if (alpha) {
        if (const ReadError why = opacityError(*alpha); why != ReadError::None)
            return refused(why);
    }
    return colourResult(*colour);
}

// "0.200, 0.400, 0.800": three fractions of 1, with or without commas.
ReadResult readFloats(QStringView text)
{
    // Commas are optional and not checked for consistency; a slash or any count but three is
    // refused.
    const std::optional<Items> list = readItems(text);
    if (!list || list->slashAt >= 0 || list->items.size() != 3)
        return refused(ReadError::NotAColour);
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Item& item = list->items[i];
        if (item.unit != Unit::None || !(item.value >= 0 && item.value <= 1))
            return refused(ReadError::NotAColour);
        // With the value in 0..1 the product lies in 0..255, so toChannel yields a channel here:
        // 0.2 gives 51.
        channels[i] = *toChannel(item.value * 255);
    }
    return colourResult({channels[0], channels[1], channels[2]});
}

std::optional<Rgb> namedColour(QStringView text)
{
    // Longer than any name in the table.
    if (text.size() > 30)
        return std::nullopt;
    std::string name;
    for (const QChar c : text) {
        const char16_t u = asciiLower(c.unicode());
        // Letters only, matched in any case: "DarkBlue" is looked up as "darkblue".
        if (u < u'a' || u > u'z')
            return std::nullopt;
        name += char(u);
    }
    // A binary search, which relies on the sort order the static_assert checks.
    const auto found = std::lower_bound(
        NamedColours.begin(), NamedColours.end(), name,
        [](const NamedColour& entry, const std::string& key) { return entry.name < key; });
    if (found == NamedColours.end() || found->name != name)
        return std::nullopt;
    return fromBits(found->rgb);
}

// True for empty text; read checks for emptiness first.
bool allHexDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return hexValue(c.unicode()) >= 0; });
}

} // namespace

// These names are also what Pattern::fromText accepts, in any case; the final empty string covers
// a value outside the enumerators.
QString nameOf(Format format)
{
    switch (format) {
    case Format::Hex:
        return QStringLiteral("hex");
    case Format::HexBare:
        return QStringLiteral("hex-bare");
    case Format::Rgb:
        return QStringLiteral("rgb");
    case Format::Hsl:
        return QStringLiteral("hsl");
    case Format::Hsv:
        return QStringLiteral("hsv");
    case Format::Cmyk:
        return QStringLiteral("cmyk");
    case Format::Float:
        return QStringLiteral("float");
    case Format::Int:
        return QStringLiteral("int");
    }
    return {};
}

// For 255, 128, 0: "rgb(255, 128, 0)", "hsl(30, 100%, 50%)", "hsv(30, 100%, 100%)", "cmyk(0%, 50%,
// 100%, 0%)", "1.000, 0.502, 0.000" and "0x" plus the bare hex digits.
QString write(Format format, Rgb c)
{
    switch (format) {
    case Format::Hex:
        return Toolz::WriteHexCode(c.red, c.green, c.blue);
    case Format::HexBare:
        return hexDigits(c);
    case Format::Rgb:
        return QStringLiteral("rgb(%1, %2, %3)")
            .arg(number(c.red), number(c.green), number(c.blue));
    case Format::Hsl: {
        const Numbers n = numbersOf(c);
        return QStringLiteral("hsl(%1, %2, %3)")
            .arg(number(n.hue), percent(n.hslSaturation), percent(n.lightness));
    }
    case Format::Hsv: {
        const Numbers n = numbersOf(c);
        return QStringLiteral("hsv(%1, %2, %3)")
            .arg(number(n.hue), percent(n.hsvSaturation), percent(n.value));
    }
    case Format::Cmyk: {
        const Numbers n = numbersOf(c);
        return QStringLiteral("cmyk(%1, %2, %3, %4)")
            .arg(percent(n.cyan), percent(n.magenta), percent(n.yellow), percent(n.black));
    }
    case Format::Float:
        return fraction(c.red) + QStringLiteral(", ") + fraction(c.green) + QStringLiteral(", ") +
               fraction(c.blue);
    case Format::Int:
        return QStringLiteral("0x") + hexDigits(c);
    }
    return {};
}

// A linear scan by value in name order, so when names share a colour the first wins: aqua before
// cyan, fuchsia before magenta, darkgray before darkgrey. Empty when no name matches.
QString cssName(Rgb colour)
{
    const std::uint32_t bits = bitsOf(colour);
    for (const NamedColour& entry : NamedColours) {
        if (entry.rgb == bits)
            return QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
    }
    return {};
}

// One writing per Formats entry, in that order, then the CSS name when there is one.
QStringList choices(Rgb colour)
{
    QStringList list;
    for (const Format format : Formats)
        list << write(format, colour);
    if (const QString name = cssName(colour); !name.isEmpty())
        list << name;
    return list;
}

// Surrounding white space is ignored; the order of the tests below decides which reader a text
// reaches.
ReadResult read(QStringView text)
{
    const QStringView code = text.trimmed();
    if (code.isEmpty())
        return refused(ReadError::NotAColour);
    // Everything after '#' must be hex digits of a valid count; "#" alone is refused.
    if (code.front() == u'#')
        return readHexDigits(code.mid(1));
    // "0x" alone is too short and falls through, ending refused by readFloats.
    if (code.size() > 2 && code[0] == u'0' && asciiLower(code[1].unicode()) == u'x')
        return readInteger(code.mid(2));
    // Any '(' makes the text a function call, which must end with ')' and have a name of one to
    // four characters.
    if (const qsizetype open = code.indexOf(u'('); open >= 0) {
        if (code.back() != u')')
            return refused(ReadError::NotAColour);
        const QStringView name = code.left(open).trimmed();
        if (name.isEmpty() || name.size() > 4)
            return refused(ReadError::NotAColour);
        std::u16string function;
        for (const QChar c : name)
            function += asciiLower(c.unicode());
        // Passes what lies between the first '(' and the final ')'.
        return readFunction(function, code.mid(open + 1, code.size() - open - 2));
    }
    // Bare hex digits are read before names and fractions, so "abc" is #aabbcc and "123" is
    // #112233, not a number.
    if (allHexDigits(code))
        return readHexDigits(code);
    if (const auto named = namedColour(code))
        return colourResult(*named);
    // Named transparency is reported as such, not as an unknown word.
    if (code.compare(u"transparent", Qt::CaseInsensitive) == 0)
        return refused(ReadError::Transparent);
    // Last resort: three fractions such as "1 1 1", which gives white.
    return readFloats(code);
}

// Collapses each run of white space and control characters into one space and cuts the result to
// at most `length` characters, an added ellipsis included.
QString excerpt(QStringView text, qsizetype length)
{
    QString line;
    bool blank = false;
    for (const QChar c : text.trimmed()) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            blank = true;
            continue;
        }
        // A space goes only between kept characters, never at the start.
        if (blank && !line.isEmpty())
            line += u' ';
        blank = false;
        line += c;
        // Stops as soon as the text is too long, so a long input is not copied in full.
        if (line.size() > length)
            break;
    }
    if (line.size() > length) {
        // Leaves room for the ellipsis; a length of 0 gives just the ellipsis.
        line.truncate(std::max<qsizetype>(length - 1, 0));
        // Never cut between the two halves of a surrogate pair.
        if (!line.isEmpty() && line.back().isHighSurrogate())
            line.chop(1);
        // No space is left before the ellipsis.
        if (!line.isEmpty() && line.back() == u' ')
            line.chop(1);
        line += u'…';
    }
    return line;
}

// Wraps the text in double quotes, showing at most `length` code points, with a surrogate pair
// counted once, and escaping characters that would not show.
QString quoted(QStringView text, qsizetype length)
{
    QString out(u'"');
    qsizetype taken = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Checked before taking the next character, so text of exactly `length` code points gets
        // no ellipsis; the ellipsis goes after the closing quote.
        if (taken == length) {
            out += u'"';
            out += u'…';
            return out;
        }
        ++taken;
        char32_t u = text[i].unicode();
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const auto category = QChar::category(u);
        // Controls, format characters, lone surrogates and line or paragraph separators are
        // written as escapes instead.
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                            category == QChar::Other_Surrogate ||
                            category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        if (!hidden) {
            out += text.mid(i, pair ? 2 : 1);
        } else if (u == u'\n') {
            out += QStringLiteral("\\n");
        } else if (u == u'\r') {
            out += QStringLiteral("\\r");
        } else if (u == u'\t') {
            out += QStringLiteral("\\t");
        } else {
            out += QStringLiteral("\\u{%1}").arg(QString::number(u, 16).toUpper());
        }
        if (pair)
            ++i;
    }
    return out + u'"';
}

// Names the hex shape of text made only of hex digits, with an optional '#': "#abcd" and "abcd"
// give "#RGBA". Empty for other characters or a count other than 3, 4, 6 or 8.
QString hexFormOf(QStringView text)
{
    QStringView code = text.trimmed();
    if (code.startsWith(u'#'))
        code = code.mid(1);
    if (!allHexDigits(code))
        return {};
    switch (code.size()) {
    case 3:
        return QStringLiteral("#RGB");
    case 4:
        return QStringLiteral("#RGBA");
    case 6:
        return QStringLiteral("#RRGGBB");
    case 8:
        return QStringLiteral("#RRGGBBAA");
    default:
        return {};
    }
}

// A default pattern writes the whole Hex format.
Pattern::Pattern() : Pattern(Format::Hex) {}

// A format pattern is one piece that writes that format whole.
Pattern::Pattern(Format format)
{
    pieces_.push_back({Field::WholeFormat, {}, format});
}

std::optional<Pattern> Pattern::fromText(QStringView text, QString* error)
{
    // Writes the reason only when the caller passed somewhere to put it; the result is always
    // empty.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Text without braces must be a format name, trimmed and in any case: "RGB" gives
    // Pattern(Format::Rgb); anything else, the empty text included, is refused with the list of
    // names.
    if (!text.contains(u'{') && !text.contains(u'}')) {
        for (const Format format : Formats) {
            if (text.trimmed().compare(nameOf(format), Qt::CaseInsensitive) == 0)
                return Pattern(format);
        }
        QStringList names;
        for (const Format format : Formats)
            names << nameOf(format);
        return fail(QStringLiteral("unknown format %1; the formats are %2, or a template "
                                   "such as '{r},{g},{b}'")
                        .arg(quoted(text), names.join(QStringLiteral(", "))));
    }

    // Placeholder names are matched exactly and in their case, so "{R}" is unknown.
    static constexpr std::array<std::pair<std::u16string_view, Field>, 16> Placeholders = {{
        {u"hex", Field::Hex},
        {u"r", Field::Red},
        {u"g", Field::Green},
        {u"b", Field::Blue},
        {u"h", Field::Hue},
        {u"s", Field::HslSaturation},
        {u"l", Field::Lightness},
        {u"v", Field::Value},
        {u"sv", Field::HsvSaturation},
        {u"c", Field::Cyan},
        {u"m", Field::Magenta},
        {u"y", Field::Yellow},
        {u"k", Field::Black},
        {u"rf", Field::RedFloat},
        {u"gf", Field::GreenFloat},
        {u"bf", Field::BlueFloat},
    }};

    // Built through the default constructor, so its hex piece is removed before the template's
    // pieces go in.
    Pattern pattern;
    pattern.pieces_.clear();
    QString literal;
    // Turns the gathered text into one literal piece; nothing is added when it is empty.
    const auto flush = [&] {
        if (!literal.isEmpty())
            pattern.pieces_.push_back({Field::Literal, literal, Format::Hex});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A doubled brace is one literal brace, so "{{r}}" writes "{r}".
        if ((c == u'{' || c == u'}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        // A single '}' here has no '{' before it, because every '{' jumps to its own '}'.
        if (c == u'}')
            return fail(QStringLiteral("the format has a \"}\" without its \"{\" (write }} for a "
                                       "brace)"));
        if (c != u'{') {
            literal += c;
            continue;
        }
        // The first '}' ends the placeholder, so "{r{g}" looks up the name "r{g" and fails.
        const qsizetype close = text.indexOf(u'}', i + 1);
        if (close < 0)
            return fail(QStringLiteral("the format has a \"{\" without its \"}\" (write {{ for "
                                       "a brace)"));
        const QStringView name = text.mid(i + 1, close - i - 1);
        const auto found =
            std::find_if(Placeholders.begin(), Placeholders.end(),
                         [name](const auto& entry) { return name == QStringView(entry.first); });
        if (found == Placeholders.end())
            return fail(QStringLiteral("unknown placeholder %1 in the format; the placeholders "
                                       "are {hex} {r} {g} {b} {h} {s} {l} {v} {sv} {c} {m} {y} "
                                       "{k} {rf} {gf} {bf}")
                            .arg(quoted(text.mid(i, close - i + 1))));
        // Text before the placeholder is flushed first to keep the pieces in order: "{r},{g},{b}"
        // becomes Red, ",", Green, ",", Blue.
        flush();
        pattern.pieces_.push_back({found->second, {}, Format::Hex});
        // The loop's increment then moves past the '}'.
        i = close;
    }
    flush();
    return pattern;
}

QString Pattern::write(Rgb colour) const
{
    QString out;
    std::optional<Numbers> numbers;
    // numbersOf runs at most once per call, and only when a cylindrical or print field appears.
    const auto model = [&]() -> const Numbers& {
        if (!numbers)
            numbers = numbersOf(colour);
        return *numbers;
    };
    // Numbers are written bare, without the "%" that write adds: "{h} {s}%" gives "30 100%" for
    // 255, 128, 0.
    for (const Piece& piece : pieces_) {
        switch (piece.field) {
        case Field::Literal:
            out += piece.literal;
            break;
        case Field::WholeFormat:
            out += ColorFormat::write(piece.format, colour);
            break;
        case Field::Hex:
            out += ColorFormat::write(Format::Hex, colour);
            break;
        case Field::Red:
            out += number(colour.red);
            break;
        case Field::Green:
            out += number(colour.green);
            break;
        case Field::Blue:
            out += number(colour.blue);
            break;
        case Field::Hue:
            out += number(model().hue);
            break;
        case Field::HslSaturation:
            out += number(model().hslSaturation);
            break;
        case Field::Lightness:
            out += number(model().lightness);
            break;
        case Field::Value:
            out += number(model().value);
            break;
        case Field::HsvSaturation:
            out += number(model().hsvSaturation);
            break;
        case Field::Cyan:
            out += number(model().cyan);
            break;
        case Field::Magenta:
            out += number(model().magenta);
            break;
        case Field::Yellow:
            out += number(model().yellow);
            break;
        case Field::Black:
            out += number(model().black);
            break;
        case Field::RedFloat:
            out += fraction(colour.red);
            break;
        case Field::GreenFloat:
            out += fraction(colour.green);
            break;
        case Field::BlueFloat:
            out += fraction(colour.blue);
            break;
        }
    }
    return out;
}

} // namespace ColorFormat
