/*
 * Only the constructor: ImageView holds and paints the picture.
 */
#include "ImageControl.h"

ImageControl::ImageControl(QWidget* parent) : ImageView(parent) {}
