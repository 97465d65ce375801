#pragma once
// Picking a colour from the screen as a command: the picker for the desktop the program runs
// on, made on first use, and what a pick does in the end (the colour handed on, or the user told
// why picking is not available here).
#include "ScreenColorPicker.h"

#include <QObject>
#include <QPointer>
#include <QRgb>

#include <functional>
#include <memory>

namespace ScreenPicking {

using Factory = std::function<std::unique_ptr<ScreenPicking::ScreenColorPicker>()>;

// The picker for this desktop: the overlay on X11, the desktop portal anywhere else.
[[nodiscard]] std::unique_ptr<ScreenPicking::ScreenColorPicker> makePicker();

// The desktop portal's picker for a picker that cannot pick by itself: the portal's pick, once
// ended, becomes `owner`'s (picked, cancelled or failed), after `ended` has run.
[[nodiscard]] std::unique_ptr<ScreenPicking::ScreenColorPicker>
makePortalFallback(ScreenPicking::ScreenColorPicker* owner, std::function<void()> ended);

// Tests put their own picker in place; an empty factory restores the real one.
void setFactory(Factory factory);

// "Picking ... is not available here: why." in the run's language.
[[nodiscard]] QString unavailableText(ScreenPicking::PickFailure why);

// How the picker writes a colour (the loupe's strip, what it tells a screen reader): "#RRGGBB"
// until a format is set; an empty function restores that.
using ColourFormat = std::function<QString(QRgb)>;
void setColourFormat(ColourFormat format);
[[nodiscard]] QString colourText(QRgb colour);

// Tells a screen reader a short message from within a window of the picker. The window layer
// installs the way to say it; without one, nothing is said.
using Announce = std::function<void(QWidget* within, const QString& message)>;
void setAnnounce(Announce announce);
void announce(QWidget* within, const QString& message);
// How long after the last arrow key a picker tells the colour under the hot spot: a held key
// tells it a few times a second at most.
inline constexpr int AnnounceDelayMs = 300;

} // namespace ScreenPicking

// Runs picks for a window: one at a time, the picker made on the first. A pick hands its colour
// to `apply`; a cancelled pick does nothing at all; a failed one shows a message box.
class ScreenPickCommand : public QObject
{
    Q_OBJECT

public:
    ScreenPickCommand(QWidget* owner, std::function<void(QRgb)> apply);
    ~ScreenPickCommand() override;

    void run();
    [[nodiscard]] bool busy() const { return busy_; }
    // The picker, once made (null before the first pick).
    [[nodiscard]] ScreenPicking::ScreenColorPicker* picker() const { return picker_.get(); }

private:
    QPointer<QWidget> owner_;
    std::function<void(QRgb)> apply_;
    std::unique_ptr<ScreenPicking::ScreenColorPicker> picker_;
    bool busy_ = false;
};
