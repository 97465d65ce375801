#pragma once
// --pick: the screen picker alone, without the main window. The colour goes to the standard
// output in the chosen format; a cancel or a failure ends with exit code 1 and one line on the
// standard error.
#include "ColorFormat.h"

namespace CommandLinePick {

// Picks with the picker for this desktop (or the one a test installed) and runs the event loop
// of the application object, which must exist, until the pick has ended. Returns the exit code.
[[nodiscard]] int run(const ColorFormat::Pattern& format);

} // namespace CommandLinePick
