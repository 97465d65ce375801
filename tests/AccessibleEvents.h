// Records what the program tells assistive technology, the way Qt's own accessibility tests do:
// an update handler takes every accessibility event, hands it to the program's filter and notes
// which ones the filter passes on, where the platform's bridge would receive them. While a
// recorder lives, accessibility is active, as with a screen reader running: Qt drops every event
// before any handler sees it otherwise, and only the platform's accessibility object (Qt's
// private API, in qt6-base-private-dev) can switch it on.
#pragma once

#include "Accessibility.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AccessibleEvents
{
public:
    struct Event
    {
        QAccessible::Event type;
        QPointer<QObject> object;
        // A notification's name, or an announcement's message.
        QString text;
        // Whether the platform's bridge receives it: past the program's filter, and a value
        // change only from an object that has a value interface at that moment.
        bool reported = false;
        // The child an event of a menu or a list names, and a caret move's offset.
        int child = -1;
        int caret = -1;
        // The event while it is on its way, to match it as it passes the filter.
        const QAccessibleEvent* underway = nullptr;
    };

    AccessibleEvents()
    {
        current() = this;
        Accessibility::installEventFilter();
        previousPassed_ = Accessibility::setPassedEventHandler(&passed);
        filter_ = QAccessible::installUpdateHandler(&record);
        setActive(true);
    }
    ~AccessibleEvents()
    {
        setActive(false);
        QAccessible::installUpdateHandler(filter_);
        Accessibility::setPassedEventHandler(previousPassed_);
        current() = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    void clear() { events_.clear(); }
    [[nodiscard]] const QList<Event>& events() const { return events_; }

    // What a screen reader would speak as notifications, in order.
    [[nodiscard]] QStringList announcements() const
    {
        QStringList spoken;
        for (const Event& event : events_) {
            if (event.type == QAccessible::ObjectShow && !event.text.isNull() && event.reported)
                spoken << event.text;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            if (event.type == QAccessible::Announcement)
                spoken << event.text;
#endif
        }
        return spoken;
    }

    // How many events of `type` came from `object` that a reader would receive.
    [[nodiscard]] int count(QAccessible::Event type, const QObject* object) const
    {
        int n = 0;
        for (const Event& event : events_)
            n += event.type == type && event.object == object && event.reported ? 1 : 0;
        return n;
    }

    // The offset of the last caret move of `object` that a reader received, or -1.
    [[nodiscard]] int lastCaret(const QObject* object) const
    {
        for (qsizetype i = events_.size() - 1; i >= 0; --i) {
            const Event& event = events_.at(i);
            if (event.type == QAccessible::TextCaretMoved && event.object == object &&
                event.reported)
                return event.caret;
        }
        return -1;
    }

    // Switches accessibility on or off as a screen reader's arrival or departure does.
    static void setActive(bool active)
    {
        if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration()) {
            if (QPlatformAccessibility* accessibility = integration->accessibility())
                accessibility->setActive(active);
        }
    }

private:
    static AccessibleEvents*& current()
    {
        static AccessibleEvents* recorder = nullptr;
        return recorder;
    }

    static void record(QAccessibleEvent* event)
    {
        AccessibleEvents* self = current();
        if (!self)
            return;
        Event recorded{event->type(), event->object(), QString()};
        recorded.underway = event;
        recorded.child = event->child();
        if (event->type() == QAccessible::TextCaretMoved)
            recorded.caret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        if (event->type() == QAccessible::ObjectShow) {
            // Read now, as a reader would on receiving it: the name may change again later.
            if (QAccessibleInterface* shown = event->accessibleInterface();
                shown && shown->role() == QAccessible::Notification)
                recorded.text = shown->text(QAccessible::Name);
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement)
            recorded.text = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
        self->events_.append(recorded);
        const qsizetype index = self->events_.size() - 1;
        // The program's own filter stands between Qt and the platform's bridge.
        if (self->filter_)
            self->filter_(event);
        if (index < self->events_.size())
            self->events_[index].underway = nullptr;
    }

    static void passed(QAccessibleEvent* event)
    {
        AccessibleEvents* self = current();
        if (!self)
            return;
        for (qsizetype i = self->events_.size() - 1; i >= 0; --i) {
            Event& recorded = self->events_[i];
            if (recorded.underway != event)
                continue;
            recorded.reported = true;
            if (event->type() == QAccessible::ValueChanged) {
                QAccessibleInterface* changed = event->accessibleInterface();
                recorded.reported = changed && changed->valueInterface();
            }
            return;
        }
    }

    QAccessible::UpdateHandler filter_ = nullptr;
    QAccessible::UpdateHandler previousPassed_ = nullptr;
    QList<Event> events_;
};
