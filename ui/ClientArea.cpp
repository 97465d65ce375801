#include "ClientArea.h"

#include <QPainter>

ClientArea::ClientArea(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void ClientArea::paintEvent(QPaintEvent *)
{
    if (!paintHandler_)
        return;
    QPainter painter(this);
    paintHandler_(painter);
}
