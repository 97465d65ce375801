#pragma once
// A paint box of the main window: it has no picture of its own in the original design, so it
// holds the last image drawn on it and paints that on request. Opaque: its image covers it, so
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
