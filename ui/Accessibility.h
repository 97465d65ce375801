#pragma once
// What assistive technology (a screen reader over AT-SPI) learns of the main window. Qt knows
// the scroll bars, the hex box, the buttons and the menus by their class; the six controls that
// only paint (the channel bars, the swatch and the spectra) would reach it as nameless panes.
// Here the channel bars become sliders with their channel's value, the spectra and the swatch
// pictures, the swatch named by the code of the colour it shows.
//
// The interfaces come from a factory installed once, consulted for the controls registered here,
// for line edits and for menu items; Qt creates them when an assistive client first asks, never
// while nobody listens. Each kind of interface has a file of its own (AccessibleRangeControls,
// AccessibleSimpleWidgets, AccessibleLineEdit, AccessibleMenus), as has the filter every event
// passes on its way to a reader (AccessibleEventFilter).
#include "AccessibleEventFilter.h"
#include "AccessibleMenus.h"

#include <QString>

class TfrmMain;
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

// The hex box's text for assistive technology. Called before its text is first set: Qt keeps
// the first interface it makes, and setting a text may make one.
void enrolHexBox(QLineEdit* hexBox);

// A channel's scroll bar. Called before anything can ask for its interface.
void enrolScrollBar(QScrollBar* bar);

// `announcer` reaches assistive technology as a notification named by its accessible name.
void enrolNotification(QWidget* announcer);

// The full-screen preview's name, with the code of the colour it shows, and its description in
// the run's language; its title stays.
void describePreview(QWidget& preview, const QString& hexCode);

} // namespace Accessibility
