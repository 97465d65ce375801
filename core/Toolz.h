#pragma once
// Texts and numbers: hexadecimal and decimal conversions, upper-casing, substrings, clamping,
// the hex colour code, the language choice and the about box. Free functions without state.
#include <QString>

#include <cstdint>
#include <optional>

class QObject;

namespace Toolz {

// `value` in upper-case base 16, zero-padded to `digits`; never cut. A negative value is
// written as its 32-bit two's-complement pattern. A digit count below 0 or above 32 counts as 0.
[[nodiscard]] QString UpperHex(std::int32_t value, int digits);

// The text read as base 16: one or more hex digits and nothing else (no sign, prefix or blank),
// at most 32 bits, returned as a signed 32-bit pattern. Anything else gives `defaultValue`.
[[nodiscard]] std::int32_t HexToIntDef(const QString& text, std::int32_t defaultValue);

// Every character with an upper-case form replaced by it, one for one (all of Unicode).
[[nodiscard]] QString UpperStr(const QString& text);

// At most `count` characters from the 1-based position `start` (a start below 1 counts as 1).
[[nodiscard]] QString CopyStr(const QString& text, std::int64_t start, std::int64_t count);

[[nodiscard]] QString IntStr(std::int32_t value);

// The lower bound is tested first, so with lower > upper a value below lower gives lower.
[[nodiscard]] std::int64_t EnsureInRange(std::int64_t value, std::int64_t lower,
                                         std::int64_t upper);

// Three channels as they stand in a hex code.
struct HexChannels
{
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    friend bool operator==(const HexChannels&, const HexChannels&) = default;
};

// "#RRGGBB" with upper-case digits.
[[nodiscard]] QString WriteHexCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Reads a text of exactly seven characters beginning with "#"; any other text gives nothing.
// Each pair is read on its own and gives 0 when it is not two hex digits.
[[nodiscard]] std::optional<HexChannels> ReadHexCode(const QString& text);

// Swedish or English, decided afresh on every call from the command line ("/SWEDISH" and
// "/ENGLISH", first match wins, case ignored) and otherwise from the start-up locale.
[[nodiscard]] bool UseSwedish();

[[nodiscard]] bool StrEquals(const QString& first, const QString& second, bool caseSensitive);

[[nodiscard]] QString IfThenStr(bool condition, const QString& whenTrue, const QString& whenFalse);

// Information box with one OK button over `owner`; an empty caption becomes "Om..." or
// "About..." in the run's language. Returns when the user has closed the box.
void ShowAboutBox(QObject* owner, const QString& body, const QString& caption);

} // namespace Toolz
