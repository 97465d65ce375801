/*
 * Presents a widget that only paints as an accessible Graphic with an image interface, so a reader
 * can ask for its description, size and screen position.
 */
#include "AccessibleSimpleWidgets.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace Accessibility {
namespace {

// A spectrum or the swatch: a picture, named and described.
class PictureInterface : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit PictureInterface(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Graphic)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Shares the widget's accessible description rather than holding a separate one.
    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return widget()->size(); }
    // The top-left corner in global screen coordinates.
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

} // namespace

QAccessibleInterface* pictureInterface(QWidget* picture)
{
    return new PictureInterface(picture);
}

} // namespace Accessibility
