/*
 * Gives assistive technology range controls whose value, bounds and step come from a QScrollBar.
 * The channel bar interface presents a painted widget as a slider but reads and writes every
 * number through a separate scroll bar. The scroll bar interface uses its own widget. Both return
 * themselves for the value interface and pass every other request to QAccessibleWidget.
 */
#include "AccessibleRangeControls.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>

namespace Accessibility {
namespace {

// A channel bar shows the colour with its channel running from 0 to 255; its value is the
// channel's, held by the scroll bar.
class ChannelBarInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    ChannelBarInterface(QWidget* bar, QScrollBar* channel)
        : QAccessibleWidget(bar, QAccessible::Slider), channel_(channel)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the value interface is answered here; every other interface type falls through to
        // the widget's own handling.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        // The spoken value is the channel's number, so a channel at 102 reads "102", and "0" once
        // the scroll bar is gone.
        if (type == QAccessible::Value)
            return QString::number(currentValue().toInt());
        return QAccessibleWidget::text(type);
    }

    // Through QPointer, a deleted or null scroll bar leaves the slider reporting 0 within 0 to 255
    // in steps of 1, rather than touching a dead object.
    QVariant currentValue() const override { return channel_ ? channel_->value() : 0; }
    // A client setting the value moves the channel, as the scroll bar would.
    void setCurrentValue(const QVariant& value) override
    {
        if (channel_)
            channel_->setValue(value.toInt());
    }
    QVariant maximumValue() const override { return channel_ ? channel_->maximum() : 255; }
    QVariant minimumValue() const override { return channel_ ? channel_->minimum() : 0; }
    QVariant minimumStepSize() const override { return channel_ ? channel_->singleStep() : 1; }

private:
    QPointer<QScrollBar> channel_;
};

// A channel's scroll bar, as Qt presents one: its value is the channel's.
class ScrollBarInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ScrollBarInterface(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return QString::number(bar()->value());
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant& value) override { bar()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    // The widget given to the constructor is always a QScrollBar, which is what lets this cast
    // stand.
    QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
};

} // namespace

QAccessibleInterface* channelBarInterface(QWidget* bar, QScrollBar* channel)
{
    // The bar supplies the role, name and geometry; `channel` supplies the numbers.
    return new ChannelBarInterface(bar, channel);
}

QAccessibleInterface* scrollBarInterface(QScrollBar* bar)
{
    return new ScrollBarInterface(bar);
}

} // namespace Accessibility
