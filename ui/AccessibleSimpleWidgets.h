#pragma once
// Simple widgets for assistive technology: a spectrum or the swatch, which only paint, as a
// picture.
class QAccessibleInterface;
class QWidget;

namespace Accessibility {

[[nodiscard]] QAccessibleInterface* pictureInterface(QWidget* picture);

} // namespace Accessibility
