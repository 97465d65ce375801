#include "Announcer.h"

#include "Accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QTimer>

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden, it would be an invisible object, whose notifications a reader drops.
    setGeometry(0, 0, 1, 1);
    lower();
    Accessibility::enrolNotification(this);
}

void Announcer::announce(const QString& message)
{
    lastMessage_ = message;
    waiting_ = !window()->isActiveWindow();
    if (!waiting_)
        send(message);
}

bool Announcer::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && waiting_) {
        // Once Qt has also given the focus back, which a reader presents first.
        QTimer::singleShot(0, this, [this] {
            if (waiting_ && window()->isActiveWindow()) {
                waiting_ = false;
                send(lastMessage_);
            }
        });
    }
    return QWidget::event(event);
}

void Announcer::send(const QString& message)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(this, message);
    QAccessible::updateAccessibility(&event);
#else
    // The new name first, with its own event, so a client that caches names holds it before
    // the notification is read.
    setAccessibleName(message);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}
