#include "PortalColorPicker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QWidget>

#include "DisplayServer.h"

#include <algorithm>
#include <cmath>

namespace ScreenPicking {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The request object the portal will make for `token`, known before the call, so that the
// Response is recognised even when it comes before the call's reply.
QString predictedRequestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return PortalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

std::optional<int> channelOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

PortalColorPicker::PortalColorPicker(QObject* parent, int replyTimeoutMs, int answerTimeoutMs)
    : ScreenColorPicker(parent), replyTimeoutMs_(replyTimeoutMs)
{
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(answerTimeoutMs);
    connect(&answerTimer_, &QTimer::timeout, this, [this] {
        closeRequest(requestPath_, false);
        end();
        emit failed(PickFailure::NotPicked);
    });
}

PortalColorPicker::~PortalColorPicker()
{
    // The program may be on its way out: the Close must leave before it does.
    if (busy_)
        closeRequest(requestPath_, true);
    listen(false);
}

std::optional<QRgb> PortalColorPicker::colourOf(const QVariantMap& results)
{
    const QVariant value = results.value(QStringLiteral("color"));
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    double red = 0;
    double green = 0;
    double blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    const auto r = channelOf(red);
    const auto g = channelOf(green);
    const auto b = channelOf(blue);
    if (!r || !g || !b)
        return std::nullopt;
    return qRgb(*r, *g, *b);
}

PickFailure PortalColorPicker::failureOf(const QString& name)
{
    if (name == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
        name == u"org.freedesktop.DBus.Error.Disconnected" ||
        name.startsWith(u"org.freedesktop.DBus.Error.Spawn"))
        return PickFailure::NoPortal;
    if (name == u"org.freedesktop.DBus.Error.UnknownMethod" ||
        name == u"org.freedesktop.DBus.Error.UnknownInterface" ||
        name == u"org.freedesktop.DBus.Error.UnknownObject")
        return PickFailure::NoPickColor;
    if (name == u"org.freedesktop.DBus.Error.NoReply" ||
        name == u"org.freedesktop.DBus.Error.Timeout" ||
        name == u"org.freedesktop.DBus.Error.TimedOut")
        return PickFailure::NoAnswer;
    return PickFailure::PortalError;
}

void PortalColorPicker::start()
{
    if (busy_)
        return;
    busy_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        finishLater(PickFailure::NoPortal);
        return;
    }
    if (!listening_)
        listen(true);
    // Unique in the process, so that no two pickers ever share a request path.
    static int tokens = 0;
    ++requests_;
    const QString token =
        QStringLiteral("tintwell_%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokens);
    requestPath_ = predictedRequestPath(bus, token);
    replied_ = false;
    early_.reset();

    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, ScreenshotInterface, QStringLiteral("PickColor"));
    call << parentWindowOf(QApplication::activeWindow())
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyTimeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request = requests_](QDBusPendingCallWatcher* w) { onReply(w, request); });
    answerTimer_.start();
}

QString PortalColorPicker::parentWindowOf(const QWidget* window)
{
    if (!window || platform::displayServer() != platform::DisplayServer::X11)
        return {};
    return QStringLiteral("x11:") + QString::number(quintptr(window->winId()), 16);
}

void PortalColorPicker::onReply(QDBusPendingCallWatcher* watcher, int request)
{
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (!busy_ || request != requests_) {
        // The reply of a pick already given up: its request may be open on the portal still.
        if (!reply.isError() && !reply.value().path().isEmpty())
            closeRequest(reply.value().path(), false);
        return;
    }
    if (reply.isError()) {
        end();
        emit failed(failureOf(reply.error().name()));
        return;
    }
    // Portals older than the handle token make a request object of their own choosing.
    replied_ = true;
    const QString path = reply.value().path();
    if (!path.isEmpty())
        requestPath_ = path;
    if (early_ && early_->path == requestPath_) {
        const EarlyResponse early = *early_;
        early_.reset();
        answer(early.response, early.results);
    }
}

void PortalColorPicker::onResponse(uint response, const QVariantMap& results)
{
    if (!busy_)
        return;
    // Only the request of the pick under way answers it; before the call's reply names that
    // request, a Response for another one may be it still.
    const QString path = message().path();
    if (path != requestPath_) {
        if (!replied_)
            early_ = EarlyResponse{path, response, results};
        return;
    }
    answer(response, results);
}

void PortalColorPicker::answer(uint response, const QVariantMap& results)
{
    end();
    // The portal took the request, so any answer but success is the user closing its picker
    // (1, or 2 from portals that answer a closed dialog so): nothing to say.
    if (response != 0) {
        emit cancelled();
        return;
    }
    if (const auto colour = colourOf(results))
        emit picked(*colour);
    else
        emit failed(PickFailure::PortalError);
}

void PortalColorPicker::listen(bool on)
{
    // Every request's Response, whatever its path: a portal that makes its own request path
    // may answer before a listener for that path alone could be in place.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (on)
        listening_ =
            bus.connect(PortalService, QString(), RequestInterface, QStringLiteral("Response"),
                        this, SLOT(onResponse(uint, QVariantMap)));
    else if (listening_)
        listening_ =
            !bus.disconnect(PortalService, QString(), RequestInterface, QStringLiteral("Response"),
                            this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalColorPicker::closeRequest(const QString& requestPath, bool wait)
{
    if (requestPath.isEmpty())
        return;
    const QDBusMessage close = QDBusMessage::createMethodCall(
        PortalService, requestPath, RequestInterface, QStringLiteral("Close"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (wait)
        bus.call(close, QDBus::Block, 1000);
    else
        bus.send(close);
}

void PortalColorPicker::finishLater(PickFailure why)
{
    QTimer::singleShot(0, this, [this, why] {
        end();
        emit failed(why);
    });
}

void PortalColorPicker::end()
{
    busy_ = false;
    answerTimer_.stop();
    requestPath_.clear();
    early_.reset();
}

} // namespace ScreenPicking
