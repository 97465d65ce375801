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

// Tests put their own picker in place; an empty factory restores the real one.
void setFactory(Factory factory);

// "Picking ... is not available here: why." in the run's language.
[[nodiscard]] QString unavailableText(ScreenPicking::PickFailure why);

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
