#pragma once
// What the decoration routines need of a window: its background colour and a drawing surface
// with a pen colour and straight lines. A line covers the pixels from its start point up to,
// but not including, its end point; QPainter::drawLine includes the end point, so the surface
// draws its lines itself.
#include "TColor.h"

class QPainter;

class FormCanvas
{
public:
    virtual ~FormCanvas() = default;

    // The window's colour, possibly a system colour.
    [[nodiscard]] virtual TColor Color() const = 0;
    virtual void setPenColor(TColor color) = 0;
    virtual void drawLine(int x0, int y0, int x1, int y1) = 0;
};

// A FormCanvas over a QPainter in the window's logical pixel coordinates.
class PainterFormCanvas final : public FormCanvas
{
public:
    PainterFormCanvas(QPainter& painter, TColor formColor);

    [[nodiscard]] TColor Color() const override { return formColor_; }
    void setPenColor(TColor color) override;
    void drawLine(int x0, int y0, int x1, int y1) override;

private:
    QPainter& painter_;
    TColor formColor_;
    TColor pen_ = clBlack;
};
