/*
 * Rounds on magnitudes in unsigned 64-bit and puts the sign back afterwards, so rounding is the
 * same on both sides of zero.
 */
#include "MulDiv.h"

#include <limits>

namespace platform {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t{a} * b;
    const bool negative = (product < 0) != (c < 0);
    // |product| < 2^62 and |c| <= 2^31, so 2|product| + |c| cannot overflow an unsigned 64-bit.
    const std::uint64_t num =
        product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    const std::uint64_t den = c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c))
                                    : static_cast<std::uint64_t>(c);
    // Adding half the divisor before dividing rounds halves away from zero: 7*1/2 gives (14+2)/4 =
    // 4, and -7*1/2 gives -4.
    const std::uint64_t magnitude = (2 * num + den) / (2 * den);
    const std::int64_t result =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // The quotient can still exceed 32 bits, as with a large product over c = 1.
    if (result > std::numeric_limits<std::int32_t>::max() ||
        result < std::numeric_limits<std::int32_t>::min())
        return -1;
    return static_cast<std::int32_t>(result);
}

} // namespace platform
