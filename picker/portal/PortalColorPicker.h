#pragma once
// Picks through the desktop portal's colour picker (org.freedesktop.portal.Screenshot.PickColor
// on the session bus): the call returns a request object, whose Response signal carries the
// outcome. Used on Wayland and in X11 sessions inside Wayland, where a program cannot read the
// screen itself, and on X11 when the screen cannot be captured. Neither a missing portal nor a
// silent one can make it hang, and a request it gives up on is closed, so that the portal's
// picker does not stay on screen and block the next pick.
#include "ScreenColorPicker.h"

#include <QDBusContext>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <optional>

class QDBusPendingCallWatcher;
class QWidget;

namespace ScreenPicking {

class PortalColorPicker : public ScreenColorPicker, protected QDBusContext
{
    Q_OBJECT

public:
    // The wait for the call's reply is longer than the 25 s a portal gives its own picker, so
    // that a portal's own answer is heard rather than our guess; the wait for the Response
    // signal, which comes once the user has picked, is the 2 minutes the user is told of.
    static constexpr int ReplyTimeoutMs = 40'000;
    static constexpr int AnswerTimeoutMs = 120'000;
    static_assert(ReplyTimeoutMs > 25'000 && AnswerTimeoutMs > ReplyTimeoutMs);

    explicit PortalColorPicker(QObject* parent = nullptr, int replyTimeoutMs = ReplyTimeoutMs,
                               int answerTimeoutMs = AnswerTimeoutMs);
    // Closes the request of a pick still under way.
    ~PortalColorPicker() override;

    void start() override;

    // The colour of a successful response: each of the three doubles 0..1 rounded to 0..255.
    // Empty when `results` holds no such colour.
    [[nodiscard]] static std::optional<QRgb> colourOf(const QVariantMap& results);

    // What an error reply of the call means for the user.
    [[nodiscard]] static PickFailure failureOf(const QString& dbusErrorName);

    // The portal's name for the window a pick is made for, so it can place its dialog:
    // "x11:" and the window id in hex on X11, empty elsewhere (and without a window).
    [[nodiscard]] static QString parentWindowOf(const QWidget* window);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void onReply(QDBusPendingCallWatcher* watcher, int request);
    void answer(uint response, const QVariantMap& results);
    void listen(bool on);
    void closeRequest(const QString& requestPath, bool wait);
    void finishLater(PickFailure why);
    void end();

    int replyTimeoutMs_;
    QTimer answerTimer_;
    // The request of the pick under way: the one its token names until the call's reply names
    // it (the same, or one of the portal's choosing).
    QString requestPath_;
    bool replied_ = false;
    // A Response for another request, come before the reply: it may be this pick's still.
    struct EarlyResponse
    {
        QString path;
        uint response = 0;
        QVariantMap results;
    };
    std::optional<EarlyResponse> early_;
    bool listening_ = false;
    bool busy_ = false;
    // Numbers the picks: a reply that comes after its pick has ended belongs to no pick.
    int requests_ = 0;
};

} // namespace ScreenPicking
