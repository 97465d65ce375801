#pragma once
// Picking one colour from anywhere on the screen. Each kind of desktop has its own way of doing
// it (an overlay of our own on X11, the desktop portal elsewhere, a scripted stand-in in tests);
// each is one implementation of this interface, chosen once, when the first pick is asked for.
#include <QObject>
#include <QRgb>

namespace ScreenPicking {

// Why a pick could not be made; the user is told in one sentence.
enum class PickFailure {
    NoPortal,    // no desktop portal (or no session bus) to ask
    NoPickColor, // a portal that cannot pick colours
    PortalError, // the portal answered with an error
    NoAnswer,    // the portal did not answer the call
    NotPicked,   // the portal's picker stayed open without a pick for the whole time limit
    GrabTaken,   // another program holds the keyboard or the pointer
};

class ScreenColorPicker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts one pick and returns at once. The pick ends later, from the event loop, with
    // exactly one of the three signals. A call while a pick is under way is ignored.
    virtual void start() = 0;

signals:
    void picked(QRgb colour);
    void cancelled();
    void failed(ScreenPicking::PickFailure why);
};

} // namespace ScreenPicking
