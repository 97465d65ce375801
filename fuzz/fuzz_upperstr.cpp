// UpperStr and StrEquals over arbitrary UTF-16, unpaired surrogates included.
#include "FuzzSupport.h"
#include "Toolz.h"

namespace {

// Maps only 'A'..'Z' by adding 32 ('Q', 0x51, becomes 'q', 0x71) and leaves every other code unit,
// surrogates included, unchanged.
QString asciiLower(QString s)
{
    for (QChar& c : s) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(static_cast<char16_t>(c.unicode() + 32));
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    // The first byte, 0 to 255, is passed to in.text as the first string's length; everything left
    // becomes the second string.
    const std::size_t firstLength = in.byte();
    const QString a = in.text(firstLength);
    const QString b = in.rest();

    const QString upper = Toolz::UpperStr(a);
    FUZZ_CHECK(upper.size() == a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar c = a[i];
        // A surrogate counts as paired only when the other half sits right beside it in the right
        // order, so two high halves in a row are both lone.
        const bool paired =
            (c.isHighSurrogate() && i + 1 < a.size() && a[i + 1].isLowSurrogate()) ||
            (c.isLowSurrogate() && i > 0 && a[i - 1].isHighSurrogate());
        if (c.isSurrogate()) {
            // Pairs stay pairs; a lone half is kept as it is.
            FUZZ_CHECK(upper[i].isHighSurrogate() == c.isHighSurrogate());
            FUZZ_CHECK(upper[i].isLowSurrogate() == c.isLowSurrogate());
            if (!paired)
                FUZZ_CHECK(upper[i] == c);
            continue;
        }
        // Where the full upper-case mapping is one character it agrees with the simple one.
        const QString full = QString(c).toUpper();
        // Some characters upper-case to more than one (ß gives "SS"); there only the
        // length-keeping result is checked, not its value.
        if (full.size() == 1)
            FUZZ_CHECK(upper[i] == full[0]);
        if (c >= u'a' && c <= u'z')
            FUZZ_CHECK(upper[i].unicode() == c.unicode() - 32);
        else if (c.unicode() < 0x80)
            FUZZ_CHECK(upper[i] == c);
    }
    // Upper-casing is idempotent: a second pass must change nothing.
    FUZZ_CHECK(Toolz::UpperStr(upper) == upper);

    FUZZ_CHECK(Toolz::StrEquals(a, a, true));
    FUZZ_CHECK(Toolz::StrEquals(a, a, false));
    FUZZ_CHECK(Toolz::StrEquals(a, upper, false));
    FUZZ_CHECK(Toolz::StrEquals(asciiLower(a), a, false));
    // Case-sensitive comparison must be exactly QString equality, and case-blind comparison
    // symmetric and no stricter than it.
    FUZZ_CHECK(Toolz::StrEquals(a, b, true) == (a == b));
    FUZZ_CHECK(Toolz::StrEquals(a, b, false) == Toolz::StrEquals(b, a, false));
    if (Toolz::StrEquals(a, b, true))
        FUZZ_CHECK(Toolz::StrEquals(a, b, false));
    // Since UpperStr keeps the length, strings of differing lengths must never compare equal, even
    // ignoring case.
    if (a.size() != b.size())
        FUZZ_CHECK(!Toolz::StrEquals(a, b, false));
    return 0;
}
