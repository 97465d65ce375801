/*
 * Builds the paint box as an opaque ImageView, so Qt paints no background beneath it.
 */
#include "PaintBox.h"

PaintBox::PaintBox(QWidget* parent) : ImageView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}
