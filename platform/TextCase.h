#pragma once
#include <QString>

namespace platform {

// Upper-cases every character that has a simple upper-case mapping, one character for one, so
// the result has the same length as the text (unlike QString::toUpper, which turns ß into SS).
// Surrogate pairs are mapped as one character; an unpaired surrogate is kept as it is.
[[nodiscard]] QString CharUpperBuff(const QString& text);

} // namespace platform
