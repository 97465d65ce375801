#pragma once
// A line edit's text for assistive technology: the hex box and every line edit of Qt's own that
// the program shows.
class QAccessibleInterface;
class QLineEdit;

namespace Accessibility {

[[nodiscard]] QAccessibleInterface* lineEditInterface(QLineEdit* edit);

} // namespace Accessibility
