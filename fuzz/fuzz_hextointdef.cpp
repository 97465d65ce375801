// HexToIntDef against a plain reading of its rule, and numbers written by UpperHex read back.
#include "FuzzSupport.h"
#include "Toolz.h"

#include <algorithm>
#include <optional>

namespace {

// Hex digits only, at most eight once leading zeros are dropped.
std::optional<std::uint32_t> reference(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (fuzz::hexDigitValue(c) < 0)
            return std::nullopt;
    }
    qsizetype first = 0;
    while (first + 1 < text.size() && text[first] == u'0')
        ++first;
    if (text.size() - first > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (qsizetype i = first; i < text.size(); ++i)
        value = value * 16 + static_cast<std::uint32_t>(fuzz::hexDigitValue(text[i]));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const auto defaultValue = static_cast<std::int32_t>(in.u32());
    const auto number = static_cast<std::int32_t>(in.u32());
    const int digits = static_cast<std::int8_t>(in.byte());
    const QString text = in.rest();

    const std::optional<std::uint32_t> expected = reference(text);
    const std::int32_t got = Toolz::HexToIntDef(text, defaultValue);
    FUZZ_CHECK(got == (expected ? static_cast<std::int32_t>(*expected) : defaultValue));

    // Whatever UpperHex writes, with any digit count, reads back in either case.
    const QString written = Toolz::UpperHex(number, digits);
    const int width = digits < 0 || digits > 32 ? 0 : digits;
    const auto bare = QString::number(static_cast<std::uint32_t>(number), 16);
    FUZZ_CHECK(written.size() == std::max<qsizetype>(width, bare.size()));
    FUZZ_CHECK(written == written.toUpper());
    FUZZ_CHECK(Toolz::HexToIntDef(written, ~number) == number);
    FUZZ_CHECK(Toolz::HexToIntDef(written.toLower(), ~number) == number);
    // One character that is not a digit spoils the whole text.
    FUZZ_CHECK(Toolz::HexToIntDef(written + u' ', ~number) == ~number);
    return 0;
}
