#pragma once
// An image control: a picture shown unscaled at the top-left, neither stretched nor centred.
// The picture is a copy of the image given (QImage shares its pixels until either is changed).
#include "ImageView.h"

class ImageControl : public ImageView
{
    Q_OBJECT

public:
    explicit ImageControl(QWidget* parent = nullptr);

    [[nodiscard]] const QImage& picture() const { return heldImage(); }
    void setPicture(const QImage& picture) { holdImage(picture); }
};
