/*
 * Holds the drag's control in a QPointer, so a destroyed control counts as none, and moves the
 * pointer back only on X11.
 */
#include "PointerConfinement.h"

#include "DisplayServer.h"

#include <QCursor>

#include <algorithm>

void PointerConfinement::confine(QWidget* control)
{
    control_ = control;
}

void PointerConfinement::free()
{
    control_ = nullptr;
}

void PointerConfinement::keepInside(QWidget* control, QPoint position)
{
    if (!control_ || control != control_ || !canMovePointer())
        return;
    const QPoint inside = clampToControl(control, position);
    if (inside != position)
        QCursor::setPos(control->screen(), control->mapToGlobal(inside));
}

QPoint PointerConfinement::clampToControl(const QWidget* control, QPoint position)
{
    // A 279-wide control keeps x in 0..278; max stops a zero-size control from giving std::clamp
    // an inverted range.
    return {std::clamp(position.x(), 0, std::max(0, control->width() - 1)),
            std::clamp(position.y(), 0, std::max(0, control->height() - 1))};
}

bool PointerConfinement::canMovePointer()
{
    return platform::displayServer() == platform::DisplayServer::X11;
}
