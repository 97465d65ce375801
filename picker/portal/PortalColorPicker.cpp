#include "PortalColorPicker.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cmath>

namespace ScreenPicking {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The request object the portal will make for `token`, known before the call, so that the
// Response cannot come before we listen for it.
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
        end();
        emit failed(PickFailure::NoAnswer);
    });
}

PortalColorPicker::~PortalColorPicker()
{
    stopListening();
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
    const QString token =
        QStringLiteral("tintwell_%1_%2").arg(QCoreApplication::applicationPid()).arg(++requests_);
    listen(predictedRequestPath(bus, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, ScreenshotInterface, QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyTimeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalColorPicker::onReply);
    answerTimer_.start();
}

void PortalColorPicker::onReply(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    if (!busy_)
        return;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        end();
        emit failed(failureOf(reply.error().name()));
        return;
    }
    // Portals older than the handle token make a request object of their own choosing.
    const QString path = reply.value().path();
    if (!path.isEmpty() && path != requestPath_) {
        stopListening();
        listen(path);
    }
}

void PortalColorPicker::onResponse(uint response, const QVariantMap& results)
{
    if (!busy_)
        return;
    end();
    if (response == 1) {
        emit cancelled();
        return;
    }
    const auto colour = response == 0 ? colourOf(results) : std::nullopt;
    if (colour)
        emit picked(*colour);
    else
        emit failed(PickFailure::PortalError);
}

void PortalColorPicker::listen(const QString& requestPath)
{
    requestPath_ = requestPath;
    QDBusConnection::sessionBus().connect(PortalService, requestPath_, RequestInterface,
                                          QStringLiteral("Response"), this,
                                          SLOT(onResponse(uint, QVariantMap)));
}

void PortalColorPicker::stopListening()
{
    if (requestPath_.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(PortalService, requestPath_, RequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
    requestPath_.clear();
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
    stopListening();
}

} // namespace ScreenPicking
