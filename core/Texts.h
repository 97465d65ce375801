#pragma once
// Every user-visible text of the program in Swedish and English, in one table. The Swedish text
// is what the window is built with; the English one replaces it in an English run.
#include "Version.h"

#include <QString>

namespace Texts {

enum Id {
    ApplicationTitle,
    MenuFile,
    MenuFileQuit,
    MenuHelp,
    MenuHelpAbout,
    // Colour codes in other formats: the menu items, refusals of a paste and what the screen
    // reader is told.
    MenuFileCopyAs,
    MenuFilePaste,
    PasteNoText,
    PasteNotAColour,
    PasteTransparent,
    PasteNoAnswer,
    CopiedWord,
    PastedWord,
    HexValueLabel,
    ColorPickerButton,
    WebSafeButton,
    DarkerButton,
    LighterButton,
    RedWord,
    GreenWord,
    BlueWord,
    AboutCaptionWord,
    AboutBodyWords,
    AboutBoxDefaultCaption,
    // The exception report's text for an exception that carries no message.
    UnexpectedError,
    // Accessible names of the controls that show no text of their own.
    RedBarName,
    GreenBarName,
    BlueBarName,
    SwatchWord,
    HorizontalSpectrumName,
    VerticalSpectrumName,
    // Descriptions, which are the tooltips as well.
    RedBarDescription,
    GreenBarDescription,
    BlueBarDescription,
    SwatchDescription,
    SpectrumDescription,
    HexValueTip,
    WebSafeTip,
    ColorPickerTip,
    DarkerTip,
    LighterTip,
    // For screen readers: the scroll bars' description, and what Enter on a bad code says.
    ChannelScrollBarTip,
    NotAColourCode,
    // The full-screen preview, for assistive technology: its title stays "Test".
    PreviewName,
    PreviewDescription,
    // Picking a colour from the screen.
    MenuFilePick,
    PickUnavailable,
    PickNoPortal,
    PickNoPickColor,
    PickPortalError,
    PickNoAnswer,
    // The screen picker's own windows and outcomes.
    PickGrabTaken,
    PickNothing,
    PickOverlayTitle,
    PickOverlayDescription,
    // What a screen reader hears after F8: the view's new state, then the colour.
    WebSafeViewOn,
    WebSafeViewOff,
    // A Copy Colour As item that holds the colour's CSS name, for assistive technology.
    CssNameWord,
    // After the name of a menu item that opens a submenu.
    SubmenuWord,
    // The portal's picker left open without a pick until the picker gave up (2 minutes).
    PickTimedOut,
    IdCount
};

[[nodiscard]] QString text(Id id, bool swedish);

// The same in both languages.
inline constexpr char16_t ApplicationVersion[] = u"" TINTWELL_VERSION;
inline constexpr char16_t InitialHexCode[] = u"#000000";
inline constexpr char16_t PreviewCaption[] = u"Test";
inline constexpr char16_t AuthorName[] = u"Tintwell Project";
inline constexpr char16_t AuthorAddress[] = u"https://tintwell.example.org";

// "&Röd: (12)": the access mark, the channel word, ": (", the value, ")".
[[nodiscard]] QString channelLabel(const QString& word, const QString& value);

// The swatch's accessible name: "Colour #3366CC", the word, a blank and the hex code.
[[nodiscard]] QString swatchName(const QString& word, const QString& hexCode);

// After F8: "Web-safe view on, Colour #3366CC".
[[nodiscard]] QString viewAnnouncement(const QString& state, const QString& colour);

// A Copy Colour As item for assistive technology: "hsl: hsl(210, 50%, 40%)", its format's name
// and the code.
[[nodiscard]] QString formatItemName(const QString& format, const QString& code);

// A menu item that opens a submenu, for assistive technology: "Copy Colour As, submenu".
[[nodiscard]] QString submenuItemName(const QString& title, const QString& word);

// The preview's accessible name: "Full-screen preview, Colour #3366CC".
[[nodiscard]] QString previewName(const QString& name, const QString& colour);

// The about box's caption word, a blank and the application title.
[[nodiscard]] QString aboutCaption(const QString& word, const QString& applicationTitle);

// "Skapat av Tintwell. (https://...)" in the given language.
[[nodiscard]] QString aboutBody(const QString& fixedWords);

// "The text on the clipboard is not a colour code: "found"." in one sentence.
[[nodiscard]] QString pasteRefused(const QString& lead, const QString& found);

// "Copied: rgb(51, 102, 204)", the word, a colon and the code.
[[nodiscard]] QString codeAnnouncement(const QString& word, const QString& code);

// "Picking ... is not available here: the reason." in one sentence.
[[nodiscard]] QString pickUnavailable(const QString& lead, const QString& reason);

} // namespace Texts
