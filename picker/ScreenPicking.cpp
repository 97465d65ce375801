#include "ScreenPicking.h"

#include "Texts.h"
#include "Toolz.h"
#include "portal/PortalColorPicker.h"
#include "x11/OverlayColorPicker.h"

#include "ApplicationTitle.h"
#include "DisplayServer.h"
#include "MessageBox.h"

#include <QWidget>

namespace ScreenPicking {

namespace {

Factory& installedFactory()
{
    static Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<ScreenPicking::ScreenColorPicker> makePicker()
{
    if (const Factory& factory = installedFactory())
        return factory();
    if (platform::displayServer() == platform::DisplayServer::X11)
        return std::make_unique<OverlayColorPicker>();
    return std::make_unique<ScreenPicking::PortalColorPicker>();
}

void setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

QString unavailableText(ScreenPicking::PickFailure why)
{
    const bool swedish = Toolz::UseSwedish();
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
    }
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
    if (busy_)
        return;
    if (!picker_) {
        picker_ = ScreenPicking::makePicker();
        connect(picker_.get(), &ScreenPicking::ScreenColorPicker::picked, this,
                [this](QRgb colour) {
                    busy_ = false;
                    apply_(colour);
                });
        connect(picker_.get(), &ScreenPicking::ScreenColorPicker::cancelled, this,
                [this] { busy_ = false; });
        connect(picker_.get(), &ScreenPicking::ScreenColorPicker::failed, this,
                [this](ScreenPicking::PickFailure why) {
                    busy_ = false;
                    platform::MessageBoxW(owner_.data(), ScreenPicking::unavailableText(why),
                                          platform::ApplicationTitle());
                });
    }
    busy_ = true;
    picker_->start();
}
