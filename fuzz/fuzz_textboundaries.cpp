// The pieces a reader walks a text by: every query answers, at every offset of every text;
// each piece lies inside the text, the one at an offset holds it, those before and after lie on
// either side, and walking from the start piece by piece covers the text without gap or overlap.
#include "FuzzSupport.h"
#include "TextBoundaries.h"

namespace {

using TextBoundaries::Span;
using TextBoundaries::Unit;

bool inside(const Span& span, int size)
{
    return 0 <= span.start && span.start <= span.end && span.end <= size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const auto unit = static_cast<Unit>(in.byte() % 4);
    const int offset = static_cast<std::int16_t>(in.u16());
    const QString text = in.rest();
    const int length = int(text.size());

    const Span at = TextBoundaries::at(text, unit, offset);
    const Span before = TextBoundaries::before(text, unit, offset);
    const Span after = TextBoundaries::after(text, unit, offset);
    if (offset < 0 || offset > length) {
        FUZZ_CHECK(at == Span{} && before == Span{} && after == Span{});
        return 0;
    }
    FUZZ_CHECK(inside(at, length) && inside(before, length) && inside(after, length));
    if (offset < length)
        FUZZ_CHECK(at.start <= offset && offset < at.end);
    FUZZ_CHECK(before.end <= at.start || before == at);
    FUZZ_CHECK(at.end <= after.start || after == at);

    // From the start, each piece's "after" begins where it ends, until the end of the text.
    int position = 0;
    int pieces = 0;
    while (position < length) {
        const Span piece = TextBoundaries::at(text, unit, position);
        FUZZ_CHECK(piece.start == position && piece.end > position);
        const Span next = TextBoundaries::after(text, unit, position);
        FUZZ_CHECK(next.start == piece.end);
        position = piece.end;
        FUZZ_CHECK(++pieces <= length);
    }
    return 0;
}
