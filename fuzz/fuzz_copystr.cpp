// CopyStr with any start and count: the result is the right piece of the text.
#include "FuzzSupport.h"
#include "Toolz.h"

#include <algorithm>
#include <limits>

namespace {

// Mostly small numbers around the text, sometimes any 64-bit value.
std::int64_t position(fuzz::Reader& in, qsizetype length)
{
    const std::uint8_t mode = in.byte();
    const std::uint64_t raw = in.u64();
    switch (mode % 4) {
    case 0:
        return static_cast<std::int64_t>(raw);
    case 1:
        return mode & 4 ? std::numeric_limits<std::int64_t>::max()
                        : std::numeric_limits<std::int64_t>::min();
    default:
        return static_cast<std::int64_t>(raw % static_cast<std::uint64_t>(length + 7)) - 3;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const std::size_t length = in.byte();
    const QString text = in.text(length);
    const std::int64_t start = position(in, text.size());
    const std::int64_t count = position(in, text.size());

    const QString piece = Toolz::CopyStr(text, start, count);
    const std::int64_t from = std::max<std::int64_t>(start, 1);
    const std::int64_t size64 = text.size();
    const std::int64_t expected =
        count < 0 || from > size64 ? 0 : std::min(count, size64 - from + 1);
    FUZZ_CHECK(piece.size() == expected);
    if (expected > 0)
        FUZZ_CHECK(QStringView(text).sliced(static_cast<qsizetype>(from - 1)).startsWith(piece));

    // Cutting anywhere and joining the two pieces gives the text back.
    const std::int64_t cut = size64 == 0 ? 0 : static_cast<std::int64_t>(in.u16()) % (size64 + 1);
    const QString head = Toolz::CopyStr(text, 1, cut);
    const QString tail = Toolz::CopyStr(text, cut + 1, std::numeric_limits<std::int64_t>::max());
    FUZZ_CHECK(head + tail == text);
    return 0;
}
