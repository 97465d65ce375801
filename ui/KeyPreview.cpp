#include "KeyPreview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShortcutEvent>

namespace {

constexpr char16_t EnterCharacter = 13;

} // namespace

KeyPreview::KeyPreview(QWidget* window, QMenuBar* menuBar, KeyDown keyDown)
    : window_(window), menuBar_(menuBar), keyDown_(std::move(keyDown))
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void KeyPreview::setKeyPress(QWidget* edit, KeyPress keyPress)
{
    edit_ = edit;
    keyPress_ = std::move(keyPress);
}

void KeyPreview::setLabels(const QList<QLabel*>& labels)
{
    labels_.clear();
    for (QLabel* label : labels)
        labels_.append(label);
}

QChar KeyPreview::typedCharacter(const QEvent* keyPress)
{
    const auto* key = static_cast<const QKeyEvent*>(keyPress);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return QChar(EnterCharacter);
    const QString text = key->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

bool KeyPreview::isAlt(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

bool KeyPreview::belongsToWindow(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && window_ && widget->window() == window_;
}

bool KeyPreview::isFirstDelivery(QObject* watched, const QEvent* event)
{
    // Qt offers a key that a widget ignored to its parent, the same event object again. A
    // key is first seen at the widget it was sent to; later sightings at that widget's
    // ancestors are the same key climbing up.
    if (!belongsToWindow(watched))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* previous = previewedKeyReceiver_.data();
    if (event == previewedKey_ && previous && widget != previous &&
        widget->isAncestorOf(previous)) {
        previewedKeyReceiver_ = widget;
        return false;
    }
    previewedKey_ = event;
    previewedKeyReceiver_ = widget;
    return true;
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Delivered straight to a control: no copy of this Alt follows.
        if (isAlt(event) && event->spontaneous() && watched->isWidgetType())
            altOnItsWay_ = false;
        if (isFirstDelivery(watched, event) && watched != menuBar_ && keyDown_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keyDown_(key->key(), key->modifiers());
        }
        if (watched == edit_ && edit_ && keyPress_) {
            QChar typed = typedCharacter(event);
            if (!typed.isNull()) {
                keyPress_(typed);
                if (typed.isNull())
                    return true;
            }
        }
        break;
    }
    case QEvent::KeyRelease:
        // The next press may reuse the released event's address; it is a new key.
        if (belongsToWindow(watched))
            previewedKey_ = nullptr;
        if (isAlt(event) && watched->isWidgetType())
            altOnItsWay_ = false;
        break;
    case QEvent::ShortcutOverride:
        if (isAlt(event)) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (event->spontaneous()) {
                // Qt offers it to the parents of its first receiver as a sent event, carrying
                // the X server's time of the key. The bridge's copy is a new event made
                // without it; the address of the first one tells nothing, as it no longer
                // exists once delivered and a later event may take its place.
                altTime_ = key->timestamp();
                altOnItsWay_ = true;
            } else if (altOnItsWay_ && key->timestamp() != altTime_) {
                // The same Alt again, handed back by the accessibility bridge after a screen
                // reader saw it. The menu bar took note of it when it came; a letter that
                // followed may have been an access key that ran at once and overtook it. Shown
                // to the menu bar now, this Alt would count as pressed alone, and its release
                // would leave the menus waiting for a key, with the focus.
                altOnItsWay_ = false;
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::Shortcut:
        if (watched == menuBar_ && menuBar_) {
            const auto* shortcut = static_cast<QShortcutEvent*>(event);
            for (const QPointer<QLabel>& label : labels_) {
                if (label && label->buddy() &&
                    shortcut->key() == QKeySequence::mnemonic(label->text())) {
                    label->buddy()->setFocus(Qt::ShortcutFocusReason);
                    return true;
                }
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
