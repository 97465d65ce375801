#include "AccessibleEventFilter.h"

#include "AccessibleMenus.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <utility>

namespace Accessibility {
namespace {

// How many QuietChanges hold a control's changes back.
constexpr char QuietProperty[] = "tintwellQuietChanges";

struct FilterState
{
    // The handler installed before the filter, and the one a test puts in the platform's place.
    QAccessible::UpdateHandler before = nullptr;
    QAccessible::UpdateHandler passedTo = nullptr;
    // Controls that have taken up Qt's focus, before the reader has been told of it: the
    // selection a line edit makes as the focus arrives by Tab comes before the focus event.
    QSet<const QObject*> arriving;
    // What the reader was last told has the focus.
    QPointer<QObject> readerFocus;
    // The caret offset a reader was last told of, per line edit.
    QHash<const QObject*, int> caret;
};

FilterState& state()
{
    static FilterState filter;
    return filter;
}

// A line edit, or a spin box that holds one.
bool isField(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

// The widget that takes the focus for `widget`: a spin box for its line edit.
const QWidget* focusTarget(const QWidget* widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

bool quiet(const QObject* control)
{
    return control->property(QuietProperty).toInt() > 0;
}

// Marks a line edit or spin box taking up the focus until the reader is told of it, as Qt does
// right after the focus-in event, or until the user acts in it. A focus coming back as a popup
// closes is not marked: no focus event follows it, and the line edit keeps its selection.
class FocusArrivals : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Only while a reader listens: without one, no focus event ends the arrival.
            if (QAccessible::isActive() && isField(watched) &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                if (!state().arriving.contains(watched))
                    connect(watched, &QObject::destroyed, this, &FocusArrivals::forget,
                            Qt::UniqueConnection);
                state().arriving.insert(watched);
            }
            break;
        case QEvent::FocusOut:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            state().arriving.remove(watched);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void forget(QObject* gone)
    {
        state().arriving.remove(gone);
        state().caret.remove(gone);
    }
};

void forward(QAccessibleEvent* event)
{
    const FilterState& filter = state();
    if (filter.passedTo) {
        filter.passedTo(event);
    } else if (filter.before) {
        filter.before(event);
    } else if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration()) {
        // What QAccessible::updateAccessibility does without a handler. Calling the bridge here
        // keeps the filter installed while the event is delivered, so an event raised meanwhile
        // passes the filter too.
        if (QPlatformAccessibility* bridge = integration->accessibility())
            bridge->notifyAccessibilityUpdate(event);
    }
}

void noteCaret(QObject* field, int offset)
{
    FilterState& filter = state();
    if (!filter.caret.contains(field))
        QObject::connect(field, &QObject::destroyed,
                         [](QObject* gone) { state().caret.remove(gone); });
    filter.caret.insert(field, offset);
}

void filterUpdate(QAccessibleEvent* event)
{
    FilterState& filter = state();
    if (event->type() == QAccessible::Focus) {
        filter.arriving.clear();
        filter.readerFocus = event->object();
    }
    if (heldBack(event) || heldUntilMenuNamed(event))
        return;
    forward(event);

    QObject* source = event->object();
    if (!source || !isField(source))
        return;
    if (event->type() == QAccessible::TextCaretMoved) {
        noteCaret(source, static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
    } else if (event->type() == QAccessible::TextSelectionChanged) {
        // Qt tells of the caret with the selection alone while text is selected; a reader keeps
        // the offset of the last caret event and reads the wrong piece at the next key.
        const int position = static_cast<QAccessibleTextSelectionEvent*>(event)->cursorPosition();
        if (position >= 0 && filter.caret.value(source, -1) != position) {
            QAccessibleTextCursorEvent caret(source, position);
            QAccessible::updateAccessibility(&caret);
        }
    }
}

} // namespace

void installEventFilter()
{
    static const bool installed = [] {
        state().before = QAccessible::installUpdateHandler(&filterUpdate);
        qApp->installEventFilter(new FocusArrivals(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessible::UpdateHandler setPassedEventHandler(QAccessible::UpdateHandler handler)
{
    return std::exchange(state().passedTo, handler);
}

QuietChanges::QuietChanges(QWidget* control) : control_(control)
{
    if (control)
        control->setProperty(QuietProperty, control->property(QuietProperty).toInt() + 1);
}

QuietChanges::~QuietChanges()
{
    if (control_)
        control_->setProperty(QuietProperty, control_->property(QuietProperty).toInt() - 1);
}

bool heldBack(const QAccessibleEvent* event)
{
    const QObject* source = event->object();
    if (!source)
        return false;
    switch (event->type()) {
    case QAccessible::ObjectShow: {
        // An announcer shown before its first message: nothing to say yet, and a reader that
        // reads the name later would say the first message twice.
        const auto* widget = qobject_cast<const QWidget*>(source);
        QAccessibleInterface* shown = event->accessibleInterface();
        return widget && shown && shown->role() == QAccessible::Notification &&
               widget->accessibleName().isEmpty();
    }
    case QAccessible::ValueChanged:
        return quiet(source) && qobject_cast<const QAbstractSlider*>(source);
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextCaretMoved:
        // The selection a line edit (or a spin box's) drops as the focus leaves or makes as it
        // arrives, or makes as its text is set while it has no focus, is no news: a reader
        // reads the control that has the focus, text and selection and all. (A dialog's spin
        // boxes send a dozen as it opens, which floods a reader that then drops the rest.) The
        // control the reader still has as its focus while its window is inactive (Qt's focus is
        // then nowhere in it) gets its events.
        if (const auto* field = qobject_cast<const QWidget*>(source); field && isField(field)) {
            const QWidget* target = focusTarget(field);
            if (state().arriving.contains(target))
                return true;
            const QObject* readerFocus = state().readerFocus;
            const bool followed =
                !field->isActiveWindow() && (readerFocus == target || readerFocus == field);
            if (!field->hasFocus() && !followed)
                return true;
        }
        return quiet(source);
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        return quiet(source);
    default:
        return false;
    }
}

} // namespace Accessibility
