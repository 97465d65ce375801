#pragma once
// Shared helpers of the fuzz targets: a property check that aborts (so libFuzzer keeps the input
// as a crash), text decoding, and a system colour table the fuzzer controls.
#include "SysColors.h"
#include "TColor.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::fail(__FILE__, __LINE__, #condition);                                          \
    } while (false)

// The value of one hexadecimal digit (either case), or -1: the reference the hex-reading
// targets check the production code against.
[[nodiscard]] inline int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads the bytes front to back; running out gives zeros, so every input decodes to something.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    [[nodiscard]] std::size_t remaining() const { return size_ - pos_; }

    [[nodiscard]] std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    [[nodiscard]] std::uint16_t u16()
    {
        const std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }

    [[nodiscard]] std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t{u16()} << 16);
    }

    [[nodiscard]] std::uint64_t u64()
    {
        const std::uint64_t lo = u32();
        return lo | (std::uint64_t{u32()} << 32);
    }

    // `count` UTF-16 code units, little-endian, as they come: unpaired surrogates included.
    [[nodiscard]] QString text(std::size_t count)
    {
        QString s;
        s.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count && remaining() > 0; ++i)
            s.append(QChar(static_cast<char16_t>(u16())));
        return s;
    }

    // Everything that is left, as UTF-16.
    [[nodiscard]] QString rest() { return text(remaining() / 2 + remaining() % 2); }

    // An integer in [lo, hi].
    [[nodiscard]] int inRange(int lo, int hi)
    {
        const auto span = static_cast<std::uint32_t>(hi - lo) + 1;
        return lo + static_cast<int>(u16() % span);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A system colour table whose entries the input chooses. The source returns values with
// garbage in the top byte on purpose: the core must ignore it.
class SysColorTable
{
public:
    void fill(Reader& in)
    {
        for (auto& entry : table_)
            entry = static_cast<TColor>(in.u32());
    }

    void install()
    {
        platform::setSysColorSource([this](int index) { return raw(index); });
    }

    [[nodiscard]] TColor raw(int index) const
    {
        return table_[static_cast<std::size_t>(index) % table_.size()];
    }

    // What a colour value stands for, worked out here without the core's help.
    [[nodiscard]] std::array<int, 3> channels(TColor color) const
    {
        const auto bits = static_cast<std::uint32_t>(color < 0 ? raw(color & 0xFF) : color);
        return {static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF)};
    }

private:
    std::array<TColor, 32> table_{};
};

// Independent restatements of the colour arithmetic, written for clarity rather than speed.

// a * b / c rounded to nearest, an exact half away from zero; -1 when c is 0.
[[nodiscard]] inline std::int64_t mulDivReference(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = a * b;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t ap = p < 0 ? -p : p;
    const std::int64_t ac = c < 0 ? -c : c;
    std::int64_t q = ap / ac;
    if (2 * (ap % ac) >= ac)
        ++q;
    return negative ? -q : q;
}

// The nearest of 0, 51, ..., 255, where the cut points 25, 76, 127, 178 and 229 go up.
[[nodiscard]] inline int webSafeReference(int v)
{
    static constexpr int cuts[] = {25, 76, 127, 178, 229};
    int step = 0;
    for (const int cut : cuts) {
        if (v >= cut)
            ++step;
    }
    return step * 51;
}

// Channel i of a gradient of n steps from s to e; an extent of 1 shows the start channel.
[[nodiscard]] inline int gradientChannel(int s, int e, int i, int n, bool webSafe)
{
    const std::int64_t moved = n >= 2 ? mulDivReference(i, e - s, n - 1) : 0;
    const int v = static_cast<int>((s + moved) & 0xFF);
    return webSafe ? webSafeReference(v) : v;
}

} // namespace fuzz
