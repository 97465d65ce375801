#pragma once
// Picks through the desktop portal's colour picker (org.freedesktop.portal.Screenshot.PickColor
// on the session bus): the call returns a request object, whose Response signal carries the
// outcome. Used on Wayland, where a program cannot read the screen itself, and on X11 when the
// screen cannot be captured. Neither a missing portal nor a silent one can make it hang.
#include "ScreenColorPicker.h"

#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <optional>

class QDBusPendingCallWatcher;

namespace ScreenPicking {

class PortalColorPicker : public ScreenColorPicker
{
    Q_OBJECT

public:
    // `replyTimeoutMs` bounds the wait for the call's reply, `answerTimeoutMs` the wait for
    // the Response signal, which comes once the user has picked.
    explicit PortalColorPicker(QObject* parent = nullptr, int replyTimeoutMs = 25'000,
                               int answerTimeoutMs = 120'000);
    ~PortalColorPicker() override;

    void start() override;

    // The colour of a successful response: each of the three doubles 0..1 rounded to 0..255.
    // Empty when `results` holds no such colour.
    [[nodiscard]] static std::optional<QRgb> colourOf(const QVariantMap& results);

    // What an error reply of the call means for the user.
    [[nodiscard]] static PickFailure failureOf(const QString& dbusErrorName);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void onReply(QDBusPendingCallWatcher* watcher);
    void listen(const QString& requestPath);
    void stopListening();
    void finishLater(PickFailure why);
    void end();

    int replyTimeoutMs_;
    QTimer answerTimer_;
    QString requestPath_;
    bool busy_ = false;
    int requests_ = 0;
};

} // namespace ScreenPicking
