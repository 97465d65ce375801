#include "OverlayColorPicker.h"

#include "ScreenPickerOverlay.h"
#include "portal/PortalColorPicker.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>

OverlayColorPicker::OverlayColorPicker(QObject* parent, Capture capture)
    : ScreenColorPicker(parent), capture_(capture ? std::move(capture) : Capture(&captureScreen))
{}

OverlayColorPicker::~OverlayColorPicker()
{
    for (ScreenPickerOverlay* overlay : overlays_)
        delete overlay;
}

QImage OverlayColorPicker::captureScreen(QScreen* screen)
{
    const QPixmap pixmap = screen->grabWindow(0);
    return pixmap.toImage();
}

void OverlayColorPicker::start()
{
    if (busy_)
        return;
    busy_ = true;

    std::vector<std::pair<QScreen*, QImage>> captures;
    for (QScreen* screen : QGuiApplication::screens()) {
        QImage image = capture_(screen);
        if (image.isNull()) {
            startFallback();
            return;
        }
        captures.emplace_back(screen, std::move(image));
    }
    if (captures.empty()) {
        startFallback();
        return;
    }

    unpainted_ = int(captures.size());
    for (auto& [screen, image] : captures) {
        auto* overlay = new ScreenPickerOverlay(screen, image);
        overlays_.push_back(overlay);
        connect(overlay, &ScreenPickerOverlay::picked, this, [this](QRgb colour) {
            finish();
            emit picked(colour);
        });
        connect(overlay, &ScreenPickerOverlay::cancelled, this, [this] {
            finish();
            emit cancelled();
        });
        connect(overlay, &ScreenPickerOverlay::painted, this,
                [this, overlay, counted = false](const QRegion& region) mutable {
                    if (counted || region.boundingRect() != overlay->rect())
                        return;
                    counted = true;
                    if (--unpainted_ == 0)
                        emit shown();
                });
    }
    for (ScreenPickerOverlay* overlay : overlays_)
        overlay->show();
}

void OverlayColorPicker::finish()
{
    busy_ = false;
    for (ScreenPickerOverlay* overlay : overlays_) {
        overlay->releaseKeyboard();
        overlay->hide();
        overlay->deleteLater();
    }
    overlays_.clear();
}

void OverlayColorPicker::startFallback()
{
    if (!fallback_) {
        fallback_ = std::make_unique<ScreenPicking::PortalColorPicker>();
        connect(fallback_.get(), &ScreenColorPicker::picked, this, [this](QRgb colour) {
            busy_ = false;
            emit picked(colour);
        });
        connect(fallback_.get(), &ScreenColorPicker::cancelled, this, [this] {
            busy_ = false;
            emit cancelled();
        });
        connect(fallback_.get(), &ScreenColorPicker::failed, this,
                [this](ScreenPicking::PickFailure why) {
                    busy_ = false;
                    emit failed(why);
                });
    }
    fallback_->start();
}
