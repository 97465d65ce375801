#pragma once
// Qt's own texts (the colour dialog, the context menus of the edit boxes and scroll bars, the
// message boxes' buttons) in Swedish. Qt's Swedish catalogue comes with the system; it is an old
// one, so a small catalogue of our own, compiled in, supplies what it lacks and is consulted
// first. An English run loads neither: Qt's texts are English already.

namespace Translations {

// Installs both catalogues. Call before the first window is made; a catalogue that cannot be
// found leaves its texts in English. Returns false when Qt's own was not found.
bool installSwedish();

} // namespace Translations
