#include "Accessibility.h"

#include "ImageControl.h"
#include "Main.h"
#include "PaintBox.h"
#include "Texts.h"
#include "Toolz.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <memory>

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

// A channel's scroll bar, as Qt presents one, except that its value changes can be held back
// for a moment (see QuietValueChanges): Qt reports a value change only of an object that has a
// value interface when the change happens.
class ScrollBarInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    ScrollBarInterface(QScrollBar* bar, const bool* quiet)
        : QAccessibleWidget(bar, QAccessible::ScrollBar), quiet_(quiet)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return *quiet_ ? nullptr : static_cast<QAccessibleValueInterface*>(this);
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
    QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }

    const bool* quiet_;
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

// The hex box's text for assistive technology, read through the line edit's public API. Unlike
// Qt's own interface, which reports an empty attribute run at every offset (a reader that merges
// runs then loses the last character), one run covers the whole text: the box has a single font.
class HexBoxInterface : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    explicit HexBoxInterface(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + edit()->selectedText().size();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = edit()->text();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }

    QRect characterRect(int offset) const override
    {
        // The box never scrolls (seven characters fit with room to spare): a character lies at
        // the advance of the text before it, from the contents' left edge and Qt's margin.
        const QString all = edit()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect contents = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const int left =
            contents.left() + LineEditMargin + metrics.horizontalAdvance(all.left(offset));
        const int top = contents.top() + (contents.height() - metrics.height()) / 2;
        const QRect local(left, top, metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        if (!edit()->rect().contains(local))
            return -1;
        return edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int, int) override {}

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (edit()->isReadOnly())
            return;
        // Through the selection, as typing would: the undo history and the length limit hold.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

private:
    // What QLineEdit keeps between its contents rectangle and its text, on either side.
    static constexpr int LineEditMargin = 2;

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

struct Registered
{
    QAccessible::Role role = QAccessible::Graphic;
    QPointer<QScrollBar> channel; // for a slider
    int announcedValue = -1;
    // For a scroll bar: its value changes are held back (the flag lives as long as the entry).
    std::shared_ptr<bool> quiet = std::make_shared<bool>(false);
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
    case QAccessible::EditableText:
        return new HexBoxInterface(static_cast<QLineEdit*>(widget));
    case QAccessible::ScrollBar:
        return new ScrollBarInterface(static_cast<QScrollBar*>(widget), found->quiet.get());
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

    registry().insert(control, Registered{role, channel, -1, std::make_shared<bool>(false)});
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
    // A reader names a control by its label, when it has one: the word alone there too, so
    // the name is not followed by the number again before the value.
    w.lblR->setAccessibleName(text(Texts::RedWord));
    w.lblG->setAccessibleName(text(Texts::GreenWord));
    w.lblB->setAccessibleName(text(Texts::BlueWord));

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
    describe(w.sbR, Texts::ChannelScrollBarTip);
    describe(w.sbG, Texts::ChannelScrollBarTip);
    describe(w.sbB, Texts::ChannelScrollBarTip);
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

void enrolHexBox(QLineEdit* hexBox)
{
    enrol(hexBox, QAccessible::EditableText);
}

void enrolScrollBar(QScrollBar* bar)
{
    enrol(bar, QAccessible::ScrollBar);
}

QuietValueChanges::QuietValueChanges(QScrollBar* bar)
{
    const auto found = registry().constFind(bar);
    if (found != registry().constEnd()) {
        quiet_ = found->quiet;
        *quiet_ = true;
    }
}

QuietValueChanges::~QuietValueChanges()
{
    if (quiet_)
        *quiet_ = false;
}

void enrolNotification(QWidget* announcer)
{
    enrol(announcer, QAccessible::Notification);
}

void describePreview(QWidget& preview, const QString& hexCode)
{
    const bool swedish = Toolz::UseSwedish();
    preview.setAccessibleName(
        Texts::previewName(Texts::text(Texts::PreviewName, swedish),
                           Texts::swatchName(Texts::text(Texts::SwatchWord, swedish), hexCode)));
    preview.setAccessibleDescription(Texts::text(Texts::PreviewDescription, swedish));
}

} // namespace Accessibility
