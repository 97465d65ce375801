/*
 * Logs, without ever consuming, each mouse move, press or release that reaches a control
 * isPickable accepts while sending is false. Each one becomes a line in seen that gives the event
 * type, position, buttons and whether it was spontaneous.
 */
#include "StrayMouseWatch.h"

#include <QMouseEvent>

bool StrayMouseWatch::eventFilter(QObject* watched, QEvent* event)
{
    const auto t = event->type();
    // Tests isPickable for emptiness first, so an unset predicate records nothing.
    if (!sending && isPickable && isPickable(watched) &&
        (t == QEvent::MouseMove || t == QEvent::MouseButtonPress ||
         t == QEvent::MouseButtonRelease)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        seen << QStringLiteral("stray %1 at (%2, %3) buttons %4 spontaneous %5")
                    .arg(int(t))
                    .arg(me->position().x())
                    .arg(me->position().y())
                    .arg(int(me->buttons()))
                    .arg(event->spontaneous());
    }
    return false;
}
