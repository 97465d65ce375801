/*
 * Small helpers that build on each other: ReadHexCode cuts the text with CopyStr and reads each
 * pair with HexToIntDef, WriteHexCode pads each channel with UpperHex, and StrEquals ignores case
 * by upper-casing both sides with UpperStr. UseSwedish reads the command line and start-up locale
 * on each call, and ShowAboutBox relies on it for its default caption.
 */
#include "Toolz.h"

#include "CommandLine.h"
#include "MessageBox.h"
#include "StartupLocale.h"
#include "TextCase.h"
#include "Texts.h"

#include <algorithm>

namespace Toolz {

QString UpperHex(std::int32_t value, int digits)
{
    if (digits < 0 || digits > 32)
        digits = 0;
    // The unsigned cast turns a negative value into its bit pattern, so -1 gives "FFFFFFFF";
    // rightJustified only pads, so UpperHex(-1, 2) still gives all eight digits.
    const auto pattern = static_cast<std::uint32_t>(value);
    return QString::number(pattern, 16).toUpper().rightJustified(digits, u'0');
}

std::int32_t HexToIntDef(const QString& text, std::int32_t defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    // Before each step the value is at most 0xFFFFFFFF, so number * 16 + 15 cannot overflow 64
    // bits and the check below catches anything past 32 bits; leading zeros keep it at 0, so
    // "000000001" reads as 1.
    std::uint64_t number = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        unsigned digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            return defaultValue;
        number = number * 16 + digit;
        if (number > 0xFFFFFFFFULL)
            return defaultValue;
    }
    // Going through uint32 keeps the bit pattern: "FFFFFFFF" gives -1, not the default.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

QString UpperStr(const QString& text)
{
    return platform::CharUpperBuff(text);
}

QString CopyStr(const QString& text, std::int64_t start, std::int64_t count)
{
    start = std::max<std::int64_t>(start, 1);
    // A negative count, or a start past the end, gives an empty text; a start just one past the
    // end, such as 4 for "abc", lands here too.
    if (count < 0 || start > text.size())
        return {};
    // Characters from start to the end; for "abc" with start 2 and count 5 this is 2, so the
    // result is "bc". The min also keeps the value inside qsizetype.
    const std::int64_t available = text.size() - (start - 1);
    return text.mid(static_cast<qsizetype>(start - 1),
                    static_cast<qsizetype>(std::min(count, available)));
}

QString IntStr(std::int32_t value)
{
    return QString::number(value);
}

std::int64_t EnsureInRange(std::int64_t value, std::int64_t lower, std::int64_t upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

QString WriteHexCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return u'#' + UpperHex(red, 2) + UpperHex(green, 2) + UpperHex(blue, 2);
}

std::optional<HexChannels> ReadHexCode(const QString& text)
{
    if (text.size() != 7 || text.front() != u'#')
        return std::nullopt;
    // Each pair is read by itself, so "#GG8000" gives red 0, green 128, blue 0 rather than
    // nothing.
    return HexChannels{HexToIntDef(CopyStr(text, 2, 2), 0), HexToIntDef(CopyStr(text, 4, 2), 0),
                       HexToIntDef(CopyStr(text, 6, 2), 0)};
}

bool UseSwedish()
{
    const QString swedishFlag = QStringLiteral("/SWEDISH");
    const QString englishFlag = QStringLiteral("/ENGLISH");
    // Arguments are taken in order, so in "/english /swedish" the first one wins and the run is
    // English.
    for (const QString& argument : platform::CommandLineArguments()) {
        if (StrEquals(argument, swedishFlag, false))
            return true;
        if (StrEquals(argument, englishFlag, false))
            return false;
    }
    // Only Swedish (Sweden) counts; every other locale, Swedish (Finland) included, gives English.
    return platform::StartupLocale() == platform::LocaleSwedishSweden;
}

bool StrEquals(const QString& first, const QString& second, bool caseSensitive)
{
    if (caseSensitive)
        return first == second;
    return UpperStr(first) == UpperStr(second);
}

QString IfThenStr(bool condition, const QString& whenTrue, const QString& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

void ShowAboutBox(QObject* owner, const QString& body, const QString& caption)
{
    // Both language texts are fetched before IfThenStr picks one, even when a caption is given.
    const QString defaultCaption =
        IfThenStr(UseSwedish(), Texts::text(Texts::AboutBoxDefaultCaption, true),
                  Texts::text(Texts::AboutBoxDefaultCaption, false));
    platform::MessageBoxW(owner, body, caption.isEmpty() ? defaultCaption : caption);
}

} // namespace Toolz
