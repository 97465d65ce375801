#include "Announcer.h"

#include "Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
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
                if (!saidByFocus(lastMessage_))
                    send(lastMessage_);
            }
        });
    }
    return QWidget::event(event);
}

bool Announcer::saidByFocus(const QString& message)
{
    // A reader reads the focused control as the window comes back; a line edit's text is read
    // whole, so a message that holds it as a word (the colour's code) would say it twice.
    const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    return edit && !edit->text().isEmpty() &&
           message.split(u' ').contains(edit->text(), Qt::CaseInsensitive);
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
