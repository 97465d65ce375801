#include "Accessibility.h"

#include "ImageControl.h"
#include "Main.h"
#include "PaintBox.h"
#include "Texts.h"
#include "Toolz.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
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
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return QString::number(currentValue().toInt());
        return QAccessibleWidget::text(type);
    }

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

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return widget()->size(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

struct Registered
{
    QAccessible::Role role = QAccessible::Graphic;
    QPointer<QScrollBar> channel; // for a slider
    int announcedValue = -1;
};

QHash<const QObject*, Registered>& registry()
{
    static QHash<const QObject*, Registered> controls;
    return controls;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    const auto found = registry().constFind(object);
    if (found == registry().constEnd())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    switch (found->role) {
    case QAccessible::Slider:
        return new ChannelBarInterface(widget, found->channel);
    case QAccessible::Graphic:
        return new PictureInterface(widget);
    default:
        return new QAccessibleWidget(widget, found->role);
    }
}

// Before anything asks for the control's interface: Qt keeps the first one it made.
void enrol(QWidget* control, QAccessible::Role role, QScrollBar* channel = nullptr)
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);

    registry().insert(control, Registered{role, channel, -1});
    QObject::connect(control, &QObject::destroyed, [](QObject* gone) { registry().remove(gone); });
}

} // namespace

void describeMainWindow(TfrmMain& w, bool swedish)
{
    enrol(w.pbR, QAccessible::Slider, w.sbR);
    enrol(w.pbG, QAccessible::Slider, w.sbG);
    enrol(w.pbB, QAccessible::Slider, w.sbB);
    enrol(w.pbColor, QAccessible::Graphic);
    enrol(w.ImageSpectrum1, QAccessible::Graphic);
    enrol(w.ImageSpectrum2, QAccessible::Graphic);

    const auto text = [swedish](Texts::Id id) { return Texts::text(id, swedish); };
    // The tooltip is what a reader says after the name and role, too.
    const auto describe = [&text](QWidget* control, Texts::Id description) {
        control->setToolTip(text(description));
        control->setAccessibleDescription(text(description));
    };

    // A scroll bar's name is its channel alone: the number is its value. Left to Qt, the name
    // would be the label's whole caption, number and all, renamed at every step without notice.
    w.sbR->setAccessibleName(text(Texts::RedWord));
    w.sbG->setAccessibleName(text(Texts::GreenWord));
    w.sbB->setAccessibleName(text(Texts::BlueWord));

    w.pbR->setAccessibleName(text(Texts::RedBarName));
    w.pbG->setAccessibleName(text(Texts::GreenBarName));
    w.pbB->setAccessibleName(text(Texts::BlueBarName));
    w.ImageSpectrum1->setAccessibleName(text(Texts::HorizontalSpectrumName));
    w.ImageSpectrum2->setAccessibleName(text(Texts::VerticalSpectrumName));
    describe(w.pbR, Texts::RedBarDescription);
    describe(w.pbG, Texts::GreenBarDescription);
    describe(w.pbB, Texts::BlueBarDescription);
    describe(w.pbColor, Texts::SwatchDescription);
    describe(w.ImageSpectrum1, Texts::SpectrumDescription);
    describe(w.ImageSpectrum2, Texts::SpectrumDescription);
    describe(w.txtHexValue, Texts::HexValueTip);
    describe(w.btnWebSafe, Texts::WebSafeTip);
    describe(w.btnColorPicker, Texts::ColorPickerTip);
    describe(w.btnDarker, Texts::DarkerTip);
    describe(w.btnLighter, Texts::LighterTip);

    // The Copy As submenu gets its items only as it opens; until then its popup has no child
    // that a reader could name it by.
    w.mnuMainFileCopyAs->setAccessibleName(text(Texts::MenuFileCopyAs).remove(u'&'));
}

void colourShown(TfrmMain& w, const QString& hexCode)
{
    const QString word = Toolz::IfThenStr(Toolz::UseSwedish(), Texts::text(Texts::SwatchWord, true),
                                          Texts::text(Texts::SwatchWord, false));
    // Renaming a widget tells the clients (a name-change event) when one listens.
    const QString name = Texts::swatchName(word, hexCode);
    if (w.pbColor->accessibleName() != name)
        w.pbColor->setAccessibleName(name);

    if (!QAccessible::isActive())
        return;
    for (QWidget* bar : {static_cast<QWidget*>(w.pbR), static_cast<QWidget*>(w.pbG),
                         static_cast<QWidget*>(w.pbB)}) {
        const auto found = registry().find(bar);
        if (found == registry().end() || !found->channel)
            continue;
        const int value = found->channel->value();
        if (value == found->announcedValue)
            continue;
        found->announcedValue = value;
        QAccessibleValueChangeEvent event(bar, value);
        QAccessible::updateAccessibility(&event);
    }
}

void enrolNotification(QWidget* announcer)
{
    enrol(announcer, QAccessible::Notification);
}

void describePreview(QWidget& preview)
{
    const bool swedish = Toolz::UseSwedish();
    preview.setAccessibleName(Texts::text(Texts::PreviewName, swedish));
    preview.setAccessibleDescription(Texts::text(Texts::PreviewDescription, swedish));
}

} // namespace Accessibility
