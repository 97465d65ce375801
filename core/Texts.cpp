#include "Texts.h"

#include <array>

namespace Texts {
namespace {

struct Pair
{
    const char16_t* swedish;
    const char16_t* english;
};

constexpr std::array<Pair, IdCount> table = {{
    {u"Tintwell 1.20", u"Orvo-Tintwell 1.20"},
    {u"&Arkiv", u"&File"},
    {u"&Avsluta!", u"&Quit!"},
    {u"&Hjälp", u"&Help"},
    {u"&Om...", u"&About..."},
    {u"&Hex-värde:", u"&Hex Value:"},
    {u"&Färgväljaren", u"&Color Picker"},
    {u"&Webbsäker", u"&Web-Safe"},
    {u"&Mörkare", u"&Darker"},
    {u"&Ljusare", u"&Lighter"},
    {u"Röd", u"Red"},
    {u"Grön", u"Green"},
    {u"Blå", u"Blue"},
    {u"Om", u"About"},
    {u"Skapat av", u"Created by"},
    {u"Om...", u"About..."},
    {u"Röd kanal", u"Red channel"},
    {u"Grön kanal", u"Green channel"},
    {u"Blå kanal", u"Blue channel"},
    {u"Färgprov", u"Colour swatch"},
    {u"Vågrätt färgspektrum", u"Horizontal spectrum"},
    {u"Lodrätt färgspektrum", u"Vertical spectrum"},
    {u"Röd från 0 till 255 med nuvarande grönt och blått; klicka eller dra för att välja",
     u"Red from 0 to 255 with the current green and blue; click or drag to pick"},
    {u"Grön från 0 till 255 med nuvarande rött och blått; klicka eller dra för att välja",
     u"Green from 0 to 255 with the current red and blue; click or drag to pick"},
    {u"Blå från 0 till 255 med nuvarande rött och grönt; klicka eller dra för att välja",
     u"Blue from 0 to 255 with the current red and green; click or drag to pick"},
    {u"Den valda färgen; dubbelklicka för att kopiera hex-koden",
     u"The current colour; double-click to copy its hex code"},
    {u"Alla nyanser; klicka eller dra för att välja en färg",
     u"All hues; click or drag to pick a colour"},
}};

} // namespace

QString text(Id id, bool swedish)
{
    const Pair& pair = table.at(static_cast<std::size_t>(id));
    return QString::fromUtf16(swedish ? pair.swedish : pair.english);
}

QString channelLabel(const QString& word, const QString& value)
{
    return u'&' + word + QStringLiteral(": (") + value + u')';
}

QString aboutCaption(const QString& word, const QString& applicationTitle)
{
    return word + u' ' + applicationTitle;
}

QString aboutBody(const QString& fixedWords)
{
    return fixedWords + u' ' + QString::fromUtf16(AuthorName) + QStringLiteral(". (") +
           QString::fromUtf16(AuthorAddress) + u')';
}

} // namespace Texts
