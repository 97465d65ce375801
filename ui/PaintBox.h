#pragma once
// A paint box of the main window: the window draws a new image into it at every refresh, and
// the box holds the last one and paints that on request. Opaque: its image covers it, so
// a repaint of the box never needs its parent to paint first.
#include "ImageView.h"

class PaintBox : public ImageView
{
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return heldImage(); }
    void setImage(const QImage& image) { holdImage(image); }
};
