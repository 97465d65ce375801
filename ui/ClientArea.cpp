#include "ClientArea.h"

#include <QPaintEvent>
#include <QPainter>

ClientArea::ClientArea(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void ClientArea::paintEvent(QPaintEvent* event)
{
    if (!paintHandler_)
        return;
    // The controls are not native windows: Qt repaints the client beneath a control whenever
    // the control repaints itself (a keystroke in the hex box, a button's hover). Those are no
    // repaints of the window's own surface, and the window's paint handler would overwrite
    // text typed into the hex box but not yet applied.
    QRegion ownSurface = event->region();
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(this))
            ownSurface -= child->geometry();
    }
    if (ownSurface.isEmpty())
        return;
    QPainter painter(this);
    paintHandler_(painter);
}
