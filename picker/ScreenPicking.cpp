/*
 * Builds the screen colour picker that suits the running desktop, and holds three process-wide
 * hooks (picker factory, colour text, screen-reader announcement) that callers may replace.
 * makePicker uses an installed factory first. Otherwise it picks a route from any forced route,
 * whether the X11 screen can be read, and whether a Wayland display could be opened.
 * ScreenPickCommand makes one picker on its first run and connects that picker's three outcomes
 * once. Its busy flag is raised before each start and cleared by any outcome, so a run made during
 * a pick is ignored.
 */
#include "ScreenPicking.h"

#include "PickerRoute.h"
#include "Texts.h"
#include "Toolz.h"
#include "portal/PortalColorPicker.h"
#include "wlroots/WaylandDisplay.h"
#include "wlroots/WlrootsColorPicker.h"
#include "x11/OverlayColorPicker.h"

#include "ApplicationTitle.h"
#include "DisplayServer.h"
#include "MessageBox.h"

#include <QWidget>

namespace ScreenPicking {

namespace {

// A function-local static, built on first call and empty until setFactory fills it;
// setColourFormat and setAnnounce fill the two below the same way.
Factory& installedFactory()
{
    static Factory factory;
    return factory;
}

ColourFormat& installedFormat()
{
    static ColourFormat format;
    return format;
}

Announce& installedAnnounce()
{
    static Announce announce;
    return announce;
}

} // namespace

std::unique_ptr<ScreenPicking::ScreenColorPicker> makePicker()
{
    // An installed factory takes over entirely: no display is probed and no route is chosen.
    if (const Factory& factory = installedFactory())
        return factory();
    // Inside a Wayland session the X server is XWayland, which shows other programs' windows
    // to an X11 program as black: there only the compositor can copy the screen, through
    // wlroots' screencopy where it offers it (the X11 program too, on a connection of its
    // own), else through the desktop portal.
    const ForcedRoute forced = forcedRoute();
    const bool xwaylandExtension = OverlayColorPicker::serverHasXwaylandExtension();
    const bool readableX11 = platform::readableX11Screen(xwaylandExtension);
    std::unique_ptr<WaylandDisplay> display;
    QString why;
    // A Wayland connection is tried only when the wlroots route is forced, or when no route is
    // forced and the X11 screen cannot be read, so a forced X11 or portal route never opens one.
    if (forced.route ? *forced.route == Route::Wlroots : !readableX11) {
        display =
            WaylandDisplay::open(waylandDisplayName(qgetenv("WAYLAND_DISPLAY"),
                                                    platform::xwaylandServer(xwaylandExtension)),
                                 &why);
    }
    // `why` holds whatever WaylandDisplay::open reported, and the wlroots picker receives it along
    // with the display.
    switch (chooseRoute(forced.route, readableX11, display != nullptr)) {
    case Route::X11:
        return std::make_unique<OverlayColorPicker>();
    case Route::Wlroots:
        return std::make_unique<WlrootsColorPicker>(std::move(display), why);
    case Route::Portal:
        // Leaves the switch, so the portal picker below serves this route and any route value the
        // switch does not name.
        break;
    }
    return std::make_unique<ScreenPicking::PortalColorPicker>();
}

std::unique_ptr<ScreenPicking::ScreenColorPicker>
makePortalFallback(ScreenPicking::ScreenColorPicker* owner, std::function<void()> ended)
{
    auto portal = std::make_unique<ScreenPicking::PortalColorPicker>();
    // Each connection has `owner` as its context, so it is dropped once the owner is destroyed.
    QObject::connect(portal.get(), &ScreenColorPicker::picked, owner, [owner, ended](QRgb colour) {
        // `ended` runs before the owner re-emits, so anything it resets is already reset when the
        // owner's listeners react.
        ended();
        emit owner->picked(colour);
    });
    QObject::connect(portal.get(), &ScreenColorPicker::cancelled, owner, [owner, ended] {
        ended();
        emit owner->cancelled();
    });
    QObject::connect(portal.get(), &ScreenColorPicker::failed, owner,
                     [owner, ended](ScreenPicking::PickFailure why) {
                         ended();
                         emit owner->failed(why);
                     });
    return portal;
}

void setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

void setColourFormat(ColourFormat format)
{
    installedFormat() = std::move(format);
}

QString colourText(QRgb colour)
{
    if (const ColourFormat& format = installedFormat())
        return format(colour);
    // With no format installed, only the red, green and blue channels are written and alpha is
    // ignored.
    return Toolz::WriteHexCode(std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)),
                               std::uint8_t(qBlue(colour)));
}

void setAnnounce(Announce announce)
{
    installedAnnounce() = std::move(announce);
}

void announce(QWidget* within, const QString& message)
{
    // With no hook installed the message is dropped without any output.
    if (const Announce& say = installedAnnounce())
        say(within, message);
}

QString unavailableText(ScreenPicking::PickFailure why)
{
    const bool swedish = Toolz::UseSwedish();
    // The default covers any failure value the switch does not name.
    Texts::Id reason = Texts::PickPortalError;
    switch (why) {
    case ScreenPicking::PickFailure::NoPortal:
        reason = Texts::PickNoPortal;
        break;
    case ScreenPicking::PickFailure::NoPickColor:
        reason = Texts::PickNoPickColor;
        break;
    case ScreenPicking::PickFailure::PortalError:
        reason = Texts::PickPortalError;
        break;
    case ScreenPicking::PickFailure::NoAnswer:
        reason = Texts::PickNoAnswer;
        break;
    case ScreenPicking::PickFailure::GrabTaken:
        reason = Texts::PickGrabTaken;
        break;
    case ScreenPicking::PickFailure::NotPicked:
        // Not a lack of means: the user simply picked nothing in the time given.
        return Texts::text(Texts::PickTimedOut, swedish);
    }
    // Joins the general unavailable text with the reason, both in the language Toolz::UseSwedish
    // selects.
    return Texts::pickUnavailable(Texts::text(Texts::PickUnavailable, swedish),
                                  Texts::text(reason, swedish));
}

} // namespace ScreenPicking

ScreenPickCommand::ScreenPickCommand(QWidget* owner, std::function<void(QRgb)> apply)
    : QObject(owner), owner_(owner), apply_(std::move(apply))
{}

ScreenPickCommand::~ScreenPickCommand() = default;

void ScreenPickCommand::run()
{
    // Ignored while a pick is under way, so a second request cannot restart the same picker.
    if (busy_)
        return;
    // The picker and its three connections are made once, so each outcome of a later pick is
    // handled exactly once.
    if (!picker_) {
        picker_ = ScreenPicking::makePicker();
        connect(picker_.get(), &ScreenPicking::ScreenColorPicker::picked, this,
                [this](QRgb colour) {
                    busy_ = false;
                    // The window tells a screen reader the colour it now shows.
                    apply_(colour);
                });
        connect(picker_.get(), &ScreenPicking::ScreenColorPicker::cancelled, this, [this] {
            busy_ = false;
            // Heard once the window is back, as the --pick command line prints it.
            ScreenPicking::announce(owner_.data(),
                                    Texts::text(Texts::PickNothing, Toolz::UseSwedish()));
        });
        connect(picker_.get(), &ScreenPicking::ScreenColorPicker::failed, this,
                [this](ScreenPicking::PickFailure why) {
                    busy_ = false;
                    // owner_ is a QPointer, so this passes null if the window has already been
                    // destroyed.
                    platform::MessageBoxW(owner_.data(), ScreenPicking::unavailableText(why),
                                          platform::ApplicationTitle());
                });
    }
    // Raised before start(), so an outcome signalled from within start() still leaves the flag
    // cleared.
    busy_ = true;
    picker_->start();
}
