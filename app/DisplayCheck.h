#pragma once
// The start-up display check. Qt aborts with a core dump and several lines of its own when it
// cannot start its platform plugin; the program says instead in one line what went wrong and
// exits with code 1. Three failures are told apart: the plugin itself cannot be loaded (Qt's
// reason and the way out), the Wayland socket cannot be reached (WAYLAND_DISPLAY and its value)
// and the X display cannot be opened (DISPLAY and its value).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace DisplayCheck {

// The environment that decides where Qt looks for a display.
struct Environment
{
    QByteArray platform; // "-platform NAME" on the command line, else QT_QPA_PLATFORM
    QByteArray display;  // DISPLAY
    QByteArray waylandDisplay;
    bool displaySet = false; // DISPLAY is set at all
    bool waylandDisplaySet = false;
};

[[nodiscard]] Environment environment(int argc, const char* const* argv);

// True when Qt will look for a window system: no platform named, or xcb or wayland named. A
// platform named otherwise (offscreen, vnc, eglfs...) is left to Qt.
[[nodiscard]] bool windowing(const QByteArray& platform);

// One line when there plainly is no display (neither DISPLAY nor WAYLAND_DISPLAY is set and
// Qt would look for one), else nothing.
[[nodiscard]] QString missingDisplay(const Environment& env);

// One line for a platform that started without any screen, naming it and the display that could
// be used instead.
[[nodiscard]] QString noScreen(const Environment& env);

// One warning line when the scale-factor variable `name` (QT_SCALE_FACTOR, or
// QT_SCREEN_SCALE_FACTORS with its ";"-separated, optionally "SCREEN="-named factors) holds
// anything but numbers from 0.25 to 8; else nothing. An empty value is as good as none.
[[nodiscard]] QString scaleFactorWarning(const char* name, const QByteArray& value);

// One message Qt logged while it was starting, with its category ("default" for plain ones).
struct Message
{
    QByteArray category;
    QString text;
};

// The line to print once Qt has given up with `fatal`, after logging `messages`.
[[nodiscard]] QString failureLine(const Environment& env, const QList<Message>& messages,
                                  const QString& fatal);

// Held while the application object is being created: a fatal message of Qt's becomes the line
// of failureLine on standard error and exit code 1. Qt's platform warnings are let through to
// it even where logging rules hide them; other messages of that moment are held back and passed
// on once the guard is released, those of hidden categories dropped.
class Guard
{
public:
    explicit Guard(const Environment& env);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    void release();
    // Releases without passing on the messages held: the caller reports the failure itself.
    void dismiss();

private:
    bool active_ = false;
};

} // namespace DisplayCheck
