#pragma once
#include <cstdint>

namespace platform {

// a * b / c with a 64-bit intermediate product, rounded to the nearest integer with an exact
// half going away from zero. Gives -1 when c is 0 or the quotient does not fit in 32 bits.
[[nodiscard]] std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

} // namespace platform
