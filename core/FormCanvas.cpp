/*
 * Draws the canvas's end-exclusive lines on a QPainter in the current pen colour. An axis-aligned
 * line becomes one rectangle fill; any other line is plotted pixel by pixel.
 */
#include "FormCanvas.h"

#include "Colors.h"

#include <QPainter>

#include <cstdlib>

PainterFormCanvas::PainterFormCanvas(QPainter& painter, TColor formColor)
    : painter_(painter), formColor_(formColor)
{}

void PainterFormCanvas::setPenColor(TColor color)
{
    pen_ = color;
}

void PainterFormCanvas::drawLine(int x0, int y0, int x1, int y1)
{
    // Resolved on every call, so a system pen follows its current value.
    const QColor color = FormToolz::toQColor(pen_);
    if (y0 == y1 || x0 == x1) {
        // A zero-length line covers no pixel, because the end point is excluded.
        if (x0 == x1 && y0 == y1)
            return;
        // Axis-aligned: one rectangle from the start up to the pixel before the end.
        const int left = x1 >= x0 ? x0 : x1 + 1;
        const int top = y1 >= y0 ? y0 : y1 + 1;
        // From (5,2) to (1,2): left is 2 and width is 4, so pixels 2 to 5 are filled and x = 1 is
        // left out.
        const int width = y0 == y1 ? std::abs(x1 - x0) : 1;
        const int height = x0 == x1 ? std::abs(y1 - y0) : 1;
        painter_.fillRect(left, top, width, height, color);
        return;
    }
    // Any other direction: Bresenham, stopping before the end point.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    // Both dx and dy are non-zero here. The loop ends on reaching the end point before plotting
    // it, which keeps the line end-exclusive.
    while (x != x1 || y != y1) {
        painter_.fillRect(x, y, 1, 1, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
