// The language choice over arbitrary argument lists and locale names.
#include "CommandLine.h"
#include "FuzzSupport.h"
#include "StartupLocale.h"
#include "Toolz.h"

#include <QStringList>

#include <array>

namespace {

// Index 0 means Swedish and index 1 English; argument() and the loop in the test entry both depend
// on this order.
constexpr std::array<const char16_t*, 2> flags = {u"/SWEDISH", u"/ENGLISH"};
constexpr std::array<const char16_t*, 6> localeBases = {u"sv_SE", u"sv_FI", u"en_US",
                                                        u"C",     u"POSIX", u"sv"};
constexpr std::array<const char16_t*, 4> localeTails = {u"", u".UTF-8", u"@euro",
                                                        u".ISO-8859-1@euro"};

// A known word with some letters' case flipped and, now and then, one code unit replaced or
// added, so the fuzzer reaches the near misses quickly.
QString variant(fuzz::Reader& in, const char16_t* word)
{
    QString s = QString::fromUtf16(word);
    // Bit i flips the case of character i, so only the first 16 characters can change.
    const std::uint16_t caseMask = in.u16();
    for (qsizetype i = 0; i < s.size() && i < 16; ++i) {
        if ((caseMask >> i) & 1)
            s[i] = s[i].isUpper() ? s[i].toLower() : s[i].toUpper();
    }
    const std::uint8_t edit = in.byte();
    // The replacement unit is read even when it goes unused, so each variant takes the same number
    // of bytes whatever the edit.
    const auto unit = QChar(static_cast<char16_t>(in.u16()));
    // edit % 4 picks nothing, replace, append or remove, and edit / 4 picks the place: 9 replaces
    // character 2. The max keeps the remove step from taking a remainder by zero on an empty text.
    if (edit % 4 == 1 && !s.isEmpty())
        s[edit / 4 % s.size()] = unit;
    else if (edit % 4 == 2)
        s.append(unit);
    else if (edit % 4 == 3)
        s.remove(edit / 4 % std::max<qsizetype>(s.size(), 1), 1);
    return s;
}

QString argument(fuzz::Reader& in)
{
    const std::uint8_t mode = in.byte();
    // About a third raw text of up to 11 units; mode % 3 of 1 gives a Swedish-flag variant and 2
    // an English one.
    if (mode % 3 == 0)
        return in.text(mode / 3 % 12);
    return variant(in, flags[mode % 3 - 1]);
}

QString localeName(fuzz::Reader& in)
{
    const std::uint8_t mode = in.byte();
    if (mode % 4 == 0)
        return in.text(mode / 4 % 20);
    // For mode 5 this is a variant of "sv_FI" followed by ".UTF-8".
    return variant(in, localeBases[mode / 4 % localeBases.size()]) +
           QString::fromUtf16(localeTails[mode % 4]);
}

// Folds only A to Z, so any other character must match exactly; the locale rule is checked this
// way.
bool asciiEqualIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto lower = [](char16_t u) {
            return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
        };
        if (lower(a[i].unicode()) != lower(b[i].unicode()))
            return false;
    }
    return true;
}

// Matches a flag when each character upper-cases to the flag's character.
bool matchesFlag(const QString& argument, QStringView flag)
{
    if (argument.size() != flag.size())
        return false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QString up = QString(argument[i]).toUpper();
        // A character whose upper case is longer than one unit never matches, so the flag and the
        // argument stay the same length.
        if (up.size() != 1 || up[0] != flag[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const QString name = localeName(in);
    QStringList arguments;
    const int count = in.byte() % 6;
    for (int i = 0; i < count; ++i)
        arguments.append(argument(in));

    // The locale name: codeset and modifier do not count; only sv_SE is Swedish (Sweden).
    const int id = platform::localeIdFromName(name);
    // Cuts at the first "." or "@": "sv_SE.UTF-8@euro" leaves "sv_SE".
    const qsizetype cut = [&] {
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] == u'.' || name[i] == u'@')
                return i;
        }
        return name.size();
    }();
    const QStringView base = QStringView(name).left(cut);
    FUZZ_CHECK((id == platform::LocaleSwedishSweden) == asciiEqualIgnoringCase(base, u"sv_SE"));
    FUZZ_CHECK((id == platform::LocaleSwedishFinland) == asciiEqualIgnoringCase(base, u"sv_FI"));
    // "C" and "POSIX" must match in case, while en_US ignores ASCII case.
    const bool english = base.isEmpty() || base == u"C" || base == u"POSIX" ||
                         asciiEqualIgnoringCase(base, u"en_US");
    FUZZ_CHECK((id == platform::LocaleEnglishUS) == english);
    // Adding a codeset and modifier to the base must leave the id unchanged.
    FUZZ_CHECK(platform::localeIdFromName(base.toString() + QStringLiteral(".UTF-8@euro")) == id);

    // The first argument that is a flag decides; otherwise the locale does.
    std::optional<bool> decided;
    for (const QString& a : arguments) {
        if (matchesFlag(a, flags[0])) {
            decided = true;
            break;
        }
        if (matchesFlag(a, flags[1])) {
            decided = false;
            break;
        }
    }
    // Both are set before the call, since UseSwedish reads them afresh each time.
    platform::setStartupLocale(id);
    platform::setCommandLineArguments(arguments);
    FUZZ_CHECK(Toolz::UseSwedish() == decided.value_or(id == platform::LocaleSwedishSweden));

    // A leading flag in any case must decide, whatever flags follow it.
    platform::setCommandLineArguments(QStringList{QStringLiteral("/english")} + arguments);
    FUZZ_CHECK(!Toolz::UseSwedish());
    platform::setCommandLineArguments(QStringList{QStringLiteral("/Swedish")} + arguments);
    FUZZ_CHECK(Toolz::UseSwedish());
    // With no arguments the locale alone decides.
    platform::setCommandLineArguments({});
    FUZZ_CHECK(Toolz::UseSwedish() == (id == platform::LocaleSwedishSweden));
    platform::resetCommandLineArguments();
    return 0;
}
