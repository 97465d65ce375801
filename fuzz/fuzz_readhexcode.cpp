// Reading hex codes: only "#" plus six characters is read, every channel is 0..255 and comes from
// its own pair alone, and whatever WriteHexCode writes reads back unchanged.
#include "FuzzSupport.h"
#include "Toolz.h"

namespace {

int pairReference(QChar high, QChar low)
{
    const int h = fuzz::hexDigitValue(high);
    const int l = fuzz::hexDigitValue(low);
    return h < 0 || l < 0 ? 0 : h * 16 + l;
}

bool inChannelRange(std::int32_t v)
{
    return v >= 0 && v <= 255;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const std::uint8_t red = in.byte();
    const std::uint8_t green = in.byte();
    const std::uint8_t blue = in.byte();
    const bool forceHash = in.byte() & 1;
    QString text = in.rest();
    if (forceHash && !text.isEmpty())
        text[0] = u'#';

    const std::optional<Toolz::HexChannels> read = Toolz::ReadHexCode(text);
    const bool readable = text.size() == 7 && text[0] == u'#';
    FUZZ_CHECK(read.has_value() == readable);
    if (read) {
        FUZZ_CHECK(inChannelRange(read->red));
        FUZZ_CHECK(inChannelRange(read->green));
        FUZZ_CHECK(inChannelRange(read->blue));
        FUZZ_CHECK(read->red == pairReference(text[1], text[2]));
        FUZZ_CHECK(read->green == pairReference(text[3], text[4]));
        FUZZ_CHECK(read->blue == pairReference(text[5], text[6]));
        // What was read can always be written back as a seven-character code.
        const QString again = Toolz::WriteHexCode(static_cast<std::uint8_t>(read->red),
                                                  static_cast<std::uint8_t>(read->green),
                                                  static_cast<std::uint8_t>(read->blue));
        FUZZ_CHECK(Toolz::ReadHexCode(again) == read);
    }

    const QString code = Toolz::WriteHexCode(red, green, blue);
    FUZZ_CHECK(code.size() == 7 && code[0] == u'#' && code == code.toUpper());
    const Toolz::HexChannels channels{red, green, blue};
    FUZZ_CHECK(Toolz::ReadHexCode(code) == channels);
    FUZZ_CHECK(Toolz::ReadHexCode(code.toLower()) == channels);
    // One character more or less and nothing is read.
    FUZZ_CHECK(!Toolz::ReadHexCode(code + u'0'));
    FUZZ_CHECK(!Toolz::ReadHexCode(code.left(6)));
    return 0;
}
