/*
 * Holds every user-visible string as a Swedish and English pair in one array indexed by Id. text()
 * picks one side of a pair and copies it into a QString. The composing functions join texts that
 * the caller has already fetched in one language, adding only fixed punctuation and blanks. Two of
 * them do more: submenuItemName strips the access marks from its title, and aboutBody appends the
 * author constants.
 */
#include "Texts.h"

#include <array>

namespace Texts {
namespace {

// One row of the table, holding both languages for the same Id.
struct Pair
{
    // Null-terminated UTF-16, read to its terminator.
    const char16_t* swedish;
    // Null-terminated UTF-16, read to its terminator.
    const char16_t* english;
};

// The rows must follow the order of the Id enumerators, because text() uses the enumerator's value
// as the row index. Adding an Id means adding its row at the same position.
constexpr std::array<Pair, IdCount> table = {{
    // The titles carry the version the program is built as, CMake's project(VERSION).
    {u"Tintwell " TINTWELL_VERSION, u"Orvo-Tintwell " TINTWELL_VERSION},
    {u"&Arkiv", u"&File"},
    {u"&Avsluta!", u"&Quit!"},
    {u"&Hjälp", u"&Help"},
    {u"&Om...", u"&About..."},
    {u"Kopiera färgen &som", u"Copy Colour &As"},
    {u"&Klistra in färg", u"Paste &Colour"},
    {u"Urklippet innehåller ingen text", u"The clipboard holds no text"},
    {u"Texten i urklippet är ingen färgkod", u"The text on the clipboard is not a colour code"},
    {u"Färgen i urklippet är delvis genomskinlig och kan inte visas här",
     u"The colour on the clipboard is partly transparent and cannot be shown here"},
    {u"Urklippet svarade inte: programmet som kopierade dit svarar inte",
     u"The clipboard did not answer: the program that copied to it does not respond"},
    {u"Kopierat", u"Copied"},
    {u"Inklistrat", u"Pasted"},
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
    {u"Ett oväntat fel inträffade.", u"An unexpected error occurred."},
    {u"Röd kanal", u"Red channel"},
    {u"Grön kanal", u"Green channel"},
    {u"Blå kanal", u"Blue channel"},
    {u"Färg", u"Colour"},
    {u"Vågrätt färgspektrum", u"Horizontal spectrum"},
    {u"Lodrätt färgspektrum", u"Vertical spectrum"},
    {u"Röd från 0 till 255 med nuvarande grönt och blått: klicka eller dra för att välja "
     u"(F8 visar webbsäkra färger)",
     u"Red from 0 to 255 with the current green and blue: click or drag to pick "
     u"(F8 shows web-safe colours)"},
    {u"Grön från 0 till 255 med nuvarande rött och blått: klicka eller dra för att välja "
     u"(F8 visar webbsäkra färger)",
     u"Green from 0 to 255 with the current red and blue: click or drag to pick "
     u"(F8 shows web-safe colours)"},
    {u"Blå från 0 till 255 med nuvarande rött och grönt: klicka eller dra för att välja "
     u"(F8 visar webbsäkra färger)",
     u"Blue from 0 to 255 with the current red and green: click or drag to pick "
     u"(F8 shows web-safe colours)"},
    {u"Den valda färgen: dubbelklicka för att kopiera hex-koden (F12 visar den över hela "
     u"skärmen)",
     u"The current colour: double-click to copy its hex code (F12 shows it full screen)"},
    {u"Alla nyanser: klicka eller dra för att välja en färg (F8 visar webbsäkra färger)",
     u"All hues: click or drag to pick a colour (F8 shows web-safe colours)"},
    {u"Skriv en kod som #3366CC och tryck på Enter (Esc återställer till svart)",
     u"Type a code such as #3366CC and press Enter (Esc resets to black)"},
    {u"Avrundar varje kanal till närmaste webbsäkra steg: 0, 51, 102, 153, 204 eller 255",
     u"Rounds every channel to the nearest web-safe step: 0, 51, 102, 153, 204 or 255"},
    {u"Öppnar färgdialogen för att välja en färg (F9 hämtar en färg från skärmen)",
     u"Opens the colour dialog to choose a colour (F9 picks a colour from the screen)"},
    {u"Ett webbsäkert steg mörkare i varje kanal", u"One web-safe step darker in every channel"},
    {u"Ett webbsäkert steg ljusare i varje kanal", u"One web-safe step lighter in every channel"},
    {u"Piltangenterna ändrar med 1, Page Up och Page Down med 51, Home och End går till 0 och 255",
     u"The arrow keys change it by 1, Page Up and Page Down by 51, Home and End go to 0 and 255"},
    {u"inte en färgkod", u"not a colour code"},
    {u"Helskärmsvisning", u"Full-screen preview"},
    {u"Den valda färgen över hela skärmen: tryck på valfri tangent eller musknapp för att stänga",
     u"The current colour over the whole screen: press any key or mouse button to close"},
    {u"&Hämta från skärmen", u"&Pick from Screen"},
    {u"Det går inte att hämta en färg från skärmen här",
     u"Picking a colour from the screen is not available here"},
    {u"ingen skrivbordsportal körs", u"no desktop portal is running"},
    {u"skrivbordsportalen kan inte hämta färger", u"the desktop portal cannot pick colours"},
    {u"skrivbordsportalen svarade med ett fel", u"the desktop portal answered with an error"},
    {u"skrivbordsportalen svarade inte i tid", u"the desktop portal did not answer in time"},
    {u"ett annat program håller tangentbordet eller pekaren",
     u"another program holds the keyboard or pointer"},
    {u"ingen färg hämtad", u"no colour picked"},
    {u"Tintwell: hämta en färg", u"Tintwell: pick a colour"},
    {u"Klicka, Enter eller blanksteg hämtar färgen under pekaren; piltangenterna flyttar en "
     u"bildpunkt (tio med Skift); hjulet zoomar; Esc eller högerklick avbryter",
     u"Click, Enter or Space picks the colour under the pointer; the arrow keys move one pixel "
     u"(ten with Shift); the wheel zooms; Esc or a right click cancels"},
    {u"Webbsäker vy på", u"Web-safe view on"},
    {u"Webbsäker vy av", u"Web-safe view off"},
    {u"CSS-namn", u"CSS name"},
    {u"undermeny", u"submenu"},
    {u"Ingen färg hämtades från skärmen på 2 minuter.",
     u"No colour was picked from the screen in 2 minutes."},
}};

} // namespace

// Returns a copy of one side of the pair.
QString text(Id id, bool swedish)
{
    // at() checks the index, so a value of IdCount or above throws std::out_of_range instead of
    // reading past the table.
    const Pair& pair = table.at(static_cast<std::size_t>(id));
    // With no size given, fromUtf16 reads up to the terminating null and copies those characters
    // into the new string.
    return QString::fromUtf16(swedish ? pair.swedish : pair.english);
}

QString channelLabel(const QString& word, const QString& value)
{
    // The leading ampersand makes the word's first letter the label's access key in Qt.
    return u'&' + word + QStringLiteral(": (") + value + u')';
}

QString swatchName(const QString& word, const QString& hexCode)
{
    // One blank separates the two parts.
    return word + u' ' + hexCode;
}

QString previewName(const QString& name, const QString& colour)
{
    // A comma and a blank separate the two parts.
    return name + QStringLiteral(", ") + colour;
}

QString viewAnnouncement(const QString& state, const QString& colour)
{
    // A comma and a blank separate the two parts.
    return state + QStringLiteral(", ") + colour;
}

QString formatItemName(const QString& format, const QString& code)
{
    // A colon and a blank separate the format's name from the code.
    return format + QStringLiteral(": ") + code;
}

QString submenuItemName(const QString& title, const QString& word)
{
    // The copy is needed because remove() changes the string in place and title is const. Every
    // ampersand goes, so "Copy Colour &As" becomes "Copy Colour As, submenu".
    return QString(title).remove(u'&') + QStringLiteral(", ") + word;
}

QString aboutCaption(const QString& word, const QString& applicationTitle)
{
    return word + u' ' + applicationTitle;
}

QString aboutBody(const QString& fixedWords)
{
    // The author name and address come from the header constants and are the same in both
    // languages. A blank comes before the name and the address goes in parentheses.
    return fixedWords + u' ' + QString::fromUtf16(AuthorName) + QStringLiteral(". (") +
           QString::fromUtf16(AuthorAddress) + u')';
}

QString pasteRefused(const QString& lead, const QString& found)
{
    // The found text is put between double quotes as it stands, and a full stop closes the
    // sentence.
    return lead + QStringLiteral(": \"") + found + QStringLiteral("\".");
}

QString codeAnnouncement(const QString& word, const QString& code)
{
    // A colon and a blank separate the word from the code.
    return word + QStringLiteral(": ") + code;
}

QString pickUnavailable(const QString& lead, const QString& reason)
{
    // The reason follows a colon and a blank, and a full stop closes the sentence.
    return lead + QStringLiteral(": ") + reason + u'.';
}

} // namespace Texts
