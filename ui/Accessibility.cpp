#include "Accessibility.h"

#include "ImageControl.h"
#include "Main.h"
#include "PaintBox.h"
#include "TextBoundaries.h"
#include "Texts.h"
#include "Toolz.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace Accessibility {
namespace {

// The name a menu item gives assistive technology in place of its text (nameMenuItem).
constexpr char MenuItemNameProperty[] = "tintwellAccessibleName";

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
    QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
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

// A line edit's text for assistive technology, read through the line edit's public API: the hex
// box and Qt's own line edits (the colour dialog's HTML field, its spin boxes). Unlike Qt's own
// interface, which reports an empty attribute run at every offset (a reader that merges runs
// then loses the last character), one run covers the whole text: a line edit has a single font.
// Words and sentences come from TextBoundaries, which answers at every offset; the walk Qt's
// interface makes for them never ends on a text that starts with "#".
class LineEditInterface : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit LineEditInterface(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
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
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        QString value;
        if (type == QAccessible::Value)
            value = shown();
        if (value.isEmpty())
            value = QAccessibleWidget::text(type);
        if (value.isEmpty() && type == QAccessible::Description)
            value = edit()->placeholderText();
        return value;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + int(edit()->selectedText().size());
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
        const QString all = shown();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        return piece(TextBoundaries::before, offset, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return piece(TextBoundaries::at, offset, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return piece(TextBoundaries::after, offset, type, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        // A character lies at the advance of the text before it, from the contents' left edge
        // and Qt's margin. The boxes the program shows never scroll: their codes fit with room
        // to spare.
        const QString all = shown();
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

    using Query = TextBoundaries::Span (*)(const QString&, TextBoundaries::Unit, int);

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    // The text a reader may have: none of a password or hidden entry.
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString();
    }

    QString piece(Query query, int offset, QAccessible::TextBoundaryType type, int* startOffset,
                  int* endOffset) const
    {
        const QString all = shown();
        // -1 is the end of the text, -2 the cursor (AT-SPI's conventions, as Qt passes them on).
        if (offset == -1)
            offset = int(all.size());
        else if (offset == -2)
            offset = std::min(cursorPosition(), int(all.size()));
        TextBoundaries::Span span;
        if (type == QAccessible::NoBoundary) {
            if (offset >= 0 && offset <= all.size())
                span = query == TextBoundaries::at ? TextBoundaries::Span{0, int(all.size())}
                                                   : TextBoundaries::Span{offset, offset};
        } else {
            const auto unit = type == QAccessible::CharBoundary   ? TextBoundaries::Unit::Character
                              : type == QAccessible::WordBoundary ? TextBoundaries::Unit::Word
                              : type == QAccessible::SentenceBoundary
                                  ? TextBoundaries::Unit::Sentence
                                  : TextBoundaries::Unit::Line;
            span = query(all, unit, offset);
        }
        *startOffset = span.start;
        *endOffset = span.end;
        return span.start < 0 ? QString() : all.mid(span.start, span.end - span.start);
    }
};

// An item of one of the program's menus. As Qt presents one, except that its name can differ
// from the text it shows (a Copy Colour As item names its format before the code), and that it
// tells its shortcut as a key binding in the form readers parse (access key, path, shortcut).
class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItemInterface(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ && owner(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        QWidget* menu = owner();
        return menu ? menu->window()->windowHandle() : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner());
    }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && action_ && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && action_ && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget* menu = owner();
        if (!action_ || !menu)
            return state;
        state.invisible = !menu->isVisible() || !action_->isVisible();
        if (auto* popup = qobject_cast<QMenu*>(menu))
            state.focused = popup->activeAction() == action_;
        else if (auto* bar = qobject_cast<QMenuBar*>(menu))
            state.focused = bar->activeAction() == action_;
        state.hotTracked = menu->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = action_->menu() != nullptr;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!action_)
            return {};
        switch (type) {
        case QAccessible::Name: {
            const QString name = action_->property(MenuItemNameProperty).toString();
            return name.isEmpty() ? QString(action_->text()).remove(u'&') : name;
        }
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QWidget* menu = owner();
        if (!action_ || !menu)
            return {};
        QRect local;
        if (auto* popup = qobject_cast<QMenu*>(menu))
            local = popup->actionGeometry(action_);
        else if (auto* bar = qobject_cast<QMenuBar*>(menu))
            local = bar->actionGeometry(action_);
        return local.translated(menu->mapToGlobal(QPoint(0, 0)));
    }

    QStringList actionNames() const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!action_ || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            if (action_->menu()->isVisible())
                action_->menu()->hide();
            else if (auto* popup = qobject_cast<QMenu*>(owner()))
                popup->setActiveAction(action_);
            else if (auto* bar = qobject_cast<QMenuBar*>(owner()))
                bar->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override
    {
        if (!action_)
            return {};
        const QString accessKey = QKeySequence::mnemonic(action_->text()).toString();
        const QString shortcut = action_->shortcut().toString(QKeySequence::NativeText);
        if (accessKey.isEmpty() && shortcut.isEmpty())
            return {};
        // What a reader reads as the access key, the path to the item and its shortcut.
        return {accessKey + u';' + u';' + shortcut};
    }

private:
    // The menu or menu bar that shows the item: one that is open, else the first that holds it.
    QWidget* owner() const
    {
        if (!action_)
            return nullptr;
        QWidget* found = nullptr;
        for (QObject* holder : action_->associatedObjects()) {
            auto* menu = qobject_cast<QWidget*>(holder);
            if (!menu || !(qobject_cast<QMenu*>(menu) || qobject_cast<QMenuBar*>(menu)))
                continue;
            if (menu->isVisible())
                return menu;
            if (!found)
                found = menu;
        }
        return found;
    }

    QPointer<QAction> action_;
};

struct Registered
{
    QAccessible::Role role = QAccessible::Graphic;
    QPointer<QScrollBar> channel; // for a slider
    int announcedValue = -1;
    // While above 0, a scroll bar's value changes or the hex box's text changes are held back
    // (QuietValueChanges, QuietTextChanges); the count lives as long as the entry.
    std::shared_ptr<int> quiet = std::make_shared<int>(0);
};

QHash<const QObject*, Registered>& registry()
{
    static QHash<const QObject*, Registered> controls;
    return controls;
}

bool inMenu(const QAction* action)
{
    const QList<QObject*> holders = action->associatedObjects();
    return std::any_of(holders.cbegin(), holders.cend(), [](const QObject* holder) {
        return qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder);
    });
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    const auto found = registry().constFind(object);
    if (found == registry().constEnd()) {
        // Every other line edit the program shows, Qt's dialogs' included.
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return new LineEditInterface(edit);
        if (auto* item = qobject_cast<QAction*>(object); item && inMenu(item))
            return new MenuItemInterface(item);
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    switch (found->role) {
    case QAccessible::Slider:
        return new ChannelBarInterface(widget, found->channel);
    case QAccessible::Graphic:
        return new PictureInterface(widget);
    case QAccessible::EditableText:
        return new LineEditInterface(static_cast<QLineEdit*>(widget));
    case QAccessible::ScrollBar:
        return new ScrollBarInterface(static_cast<QScrollBar*>(widget));
    default:
        return new QAccessibleWidget(widget, found->role);
    }
}

// Line edits taking up the focus: the selection Qt makes as the focus arrives by Tab comes
// before the focus itself.
QSet<const QObject*>& focusArriving()
{
    static QSet<const QObject*> edits;
    return edits;
}

QAccessible::UpdateHandler& nextUpdateHandler()
{
    static QAccessible::UpdateHandler next = nullptr;
    return next;
}

void filterUpdate(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        focusArriving().remove(event->object());
    if (heldBack(event))
        return;
    // On as Qt sends it without this filter: to the handler before it, or to the platform.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nextUpdateHandler());
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// Marks the selection a line edit makes as it takes up the focus, until the focus event.
class FocusArrival : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            focusArriving().insert(watched);
            QTimer::singleShot(0, watched, [watched] { focusArriving().remove(watched); });
        }
        return false;
    }
};

// Before anything asks for the control's interface: Qt keeps the first one it made.
void enrol(QWidget* control, QAccessible::Role role, QScrollBar* channel = nullptr)
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        nextUpdateHandler() = QAccessible::installUpdateHandler(&filterUpdate);
        return true;
    }();
    Q_UNUSED(installed);

    registry().insert(control, Registered{role, channel, -1, std::make_shared<int>(0)});
    QObject::connect(control, &QObject::destroyed, [](QObject* gone) {
        registry().remove(gone);
        focusArriving().remove(gone);
    });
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
    // Qt gives an item that opens a submenu the role of any other item: the name says it.
    nameMenuItem(w.mnuMainFileCopyAs->menuAction(),
                 Texts::submenuItemName(text(Texts::MenuFileCopyAs), text(Texts::SubmenuWord)));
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
    hexBox->installEventFilter(new FocusArrival(hexBox));
}

void enrolScrollBar(QScrollBar* bar)
{
    enrol(bar, QAccessible::ScrollBar);
}

QuietChanges::QuietChanges(QWidget* control)
{
    const auto found = registry().constFind(control);
    if (found != registry().constEnd()) {
        quiet_ = found->quiet;
        ++*quiet_;
    }
}

QuietChanges::~QuietChanges()
{
    if (quiet_)
        --*quiet_;
}

bool heldBack(const QAccessibleEvent* event)
{
    const QObject* source = event->object();
    if (!source)
        return false;
    const auto found = registry().constFind(source);
    const bool quiet = found != registry().constEnd() && *found->quiet > 0;
    switch (event->type()) {
    case QAccessible::ObjectShow:
        // An announcer shown before its first message: nothing to say yet, and a reader that
        // reads the name later would say the first message twice.
        return found != registry().constEnd() && found->role == QAccessible::Notification &&
               static_cast<const QWidget*>(source)->accessibleName().isEmpty();
    case QAccessible::ValueChanged:
        return quiet && found->role == QAccessible::ScrollBar;
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextCaretMoved:
        // A selection a line edit (or a spin box's) drops as the focus leaves, makes as the
        // focus arrives or as its text is set while it has no focus, is no news: a reader
        // reads the control that has the focus, text and selection and all. (A dialog's spin
        // boxes send a dozen when it opens, which floods a reader that then drops the rest.)
        if (const auto* field = qobject_cast<const QWidget*>(source);
            field &&
            (qobject_cast<const QLineEdit*>(field) ||
             qobject_cast<const QAbstractSpinBox*>(field)) &&
            (!field->hasFocus() || focusArriving().contains(field)))
            return true;
        return quiet && found->role == QAccessible::EditableText;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        return quiet && found->role == QAccessible::EditableText;
    default:
        return false;
    }
}

void nameMenuItem(QAction* item, const QString& name)
{
    item->setProperty(MenuItemNameProperty, name);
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
