#include "StartupLocale.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace platform {
namespace {

std::optional<int>& recorded()
{
    static std::optional<int> locale;
    return locale;
}

// Windows-style identifiers for the few locales we tell apart; anything else only has to differ
// from Swedish (Sweden).
int knownLocaleId(QStringView language, QStringView territory)
{
    // Locale names are ASCII: Unicode case folding would take "\u017Fv" (long s) for "sv".
    const auto is = [](QStringView a, QStringView b) {
        const auto lower = [](QChar c) {
            const char16_t u = c.unicode();
            return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
        };
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [&](QChar x, QChar y) { return lower(x) == lower(y); });
    };
    if (is(language, u"sv")) {
        if (is(territory, u"SE"))
            return LocaleSwedishSweden;
        if (is(territory, u"FI"))
            return LocaleSwedishFinland;
        return 0x1D; // Swedish without a country
    }
    if (is(language, u"en") && is(territory, u"US"))
        return LocaleEnglishUS;
    return 0x7F; // any other locale
}

} // namespace

int localeIdFromName(QStringView name)
{
    // language[_territory][.codeset][@modifier]
    qsizetype end = name.size();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'.' || name[i] == u'@') {
            end = i;
            break;
        }
    }
    const QStringView base = name.left(end);
    if (base.isEmpty() || base == u"C" || base == u"POSIX")
        return LocaleEnglishUS;
    const qsizetype sep = base.indexOf(u'_');
    const QStringView language = sep < 0 ? base : base.left(sep);
    const QStringView territory = sep < 0 ? QStringView() : base.mid(sep + 1);
    return knownLocaleId(language, territory);
}

QString localeNameFromEnvironment()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

int StartupLocale()
{
    std::optional<int>& locale = recorded();
    if (!locale)
        locale = localeIdFromName(localeNameFromEnvironment());
    return *locale;
}

void setStartupLocale(int localeId)
{
    recorded() = localeId;
}

} // namespace platform
