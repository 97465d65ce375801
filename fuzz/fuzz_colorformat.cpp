// Reading colour codes: any text is read or refused without a crash, and a colour that is read
// is written in every format and read back as itself (within the steps of the rounded formats).
// The first bytes also make a colour whose round trip is checked the same way, and the text is
// tried as a --format pattern.
#include "ColorFormat.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

using ColorFormat::Format;
using ColorFormat::Rgb;

void checkRoundTrip(Rgb colour)
{
    for (const Format format : ColorFormat::Formats) {
        const ColorFormat::ReadResult back = ColorFormat::read(ColorFormat::write(format, colour));
        FUZZ_CHECK(back.colour && back.error == ColorFormat::ReadError::None);
        const int off = std::max({std::abs(back.colour->red - colour.red),
                                  std::abs(back.colour->green - colour.green),
                                  std::abs(back.colour->blue - colour.blue)});
        FUZZ_CHECK(off <= ColorFormat::roundTripSteps(format));
    }
    if (const QString name = ColorFormat::cssName(colour); !name.isEmpty())
        FUZZ_CHECK(ColorFormat::read(name).colour == colour);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const Rgb made{in.byte(), in.byte(), in.byte()};
    checkRoundTrip(made);

    const QString text = in.rest();
    const ColorFormat::ReadResult read = ColorFormat::read(text);
    FUZZ_CHECK(read.colour.has_value() == (read.error == ColorFormat::ReadError::None));
    if (read.colour)
        checkRoundTrip(*read.colour);

    const QString shown = ColorFormat::excerpt(text);
    FUZZ_CHECK(shown.size() <= 40);

    QString error;
    if (const auto pattern = ColorFormat::Pattern::fromText(text, &error))
        (void)pattern->write(made);
    else
        FUZZ_CHECK(!error.isEmpty() && !error.contains(u'\n'));
    return 0;
}
