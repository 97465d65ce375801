#pragma once
// What assistive technology (a screen reader over AT-SPI) learns of the main window. Qt knows
// the scroll bars, the hex box, the buttons and the menus by their class; the six controls that
// only paint (the channel bars, the swatch and the spectra) would reach it as nameless panes.
// Here the channel bars become sliders with their channel's value, the spectra and the swatch
// pictures, the swatch named by the code of the colour it shows.
//
// The interfaces come from a factory installed once, consulted only for the controls registered
// here; Qt creates them when an assistive client first asks, never while nobody listens.
#include <QString>

#include <memory>

class TfrmMain;
class QAccessibleEvent;
class QAction;
class QLineEdit;
class QScrollBar;
class QWidget;

namespace Accessibility {

// Names, descriptions and tooltips of the main window's controls in the given language, and
// the custom-painted controls registered with the factory. Called while the window is created.
void describeMainWindow(TfrmMain& window, bool swedish);

// After a refresh: the swatch is named by `hexCode` and the channel bars announce their new
// values, each with the change event a client that follows it listens for.
void colourShown(TfrmMain& window, const QString& hexCode);

// The hex box's text for assistive technology, whose changes can be held back (QuietChanges).
// Called before its text is first set: Qt keeps the first interface it makes, and setting a
// text may make one.
void enrolHexBox(QLineEdit* hexBox);

// A channel's scroll bar, whose value changes can be held back (QuietChanges). Called
// before anything can ask for its interface.
void enrolScrollBar(QScrollBar* bar);

// While one lives, a screen reader is not told of a scroll bar's value changes, or of the hex
// box's text and selection changes. For a command that moves the focus to the bar and then
// changes its value: the reader reads the bar, new value and all, when it takes up the focus,
// and a value event after that would have it say the number once more. For a command whose
// colour is announced: the box's new text and selection would say the code once more.
class QuietChanges
{
public:
    explicit QuietChanges(QWidget* control);
    ~QuietChanges();
    QuietChanges(const QuietChanges&) = delete;
    QuietChanges& operator=(const QuietChanges&) = delete;

private:
    std::shared_ptr<int> quiet_;
};

// Whether `event` is held back on its way to assistive technology: one that would have a reader
// say again what it has just said (QuietChanges), or a line edit's selection changing as the
// focus leaves or arrives. Every event goes through this filter on its way to the platform.
[[nodiscard]] bool heldBack(const QAccessibleEvent* event);

// The name a screen reader gives a menu item in place of its text: "hsl: hsl(210, 50%, 40%)"
// for an item that shows the code alone.
void nameMenuItem(QAction* item, const QString& name);

// `announcer` reaches assistive technology as a notification named by its accessible name.
void enrolNotification(QWidget* announcer);

// The full-screen preview's name, with the code of the colour it shows, and its description in
// the run's language; its title stays.
void describePreview(QWidget& preview, const QString& hexCode);

} // namespace Accessibility
