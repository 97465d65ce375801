// Helpers shared by the programs that drive the real main window offscreen (the window tests and
// the benchmarks): making and showing the window in a language, setting and reading its colour,
// sending pointer events, ending modal windows and counting paints.
#pragma once

#include "Main.h"
#include "Texts.h"

#include "ApplicationTitle.h"
#include "CommandLine.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace WindowTestSupport {

inline const QStringList Swedish{QStringLiteral("/SWEDISH")};
inline const QStringList English{QStringLiteral("/ENGLISH")};

// The main window as the program makes it, in the language `arguments` choose; not shown.
inline std::unique_ptr<TfrmMain> makeWindow(const QStringList& arguments = Swedish)
{
    platform::setCommandLineArguments(arguments);
    platform::setApplicationTitle(Texts::text(Texts::ApplicationTitle, true));
    return std::make_unique<TfrmMain>();
}

// The main window shown and active, or null when it never became active.
inline std::unique_ptr<TfrmMain> showWindow(const QStringList& arguments = Swedish)
{
    auto window = makeWindow(arguments);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

// Sets the colour the way a user does: one scroll bar after the other, red first.
inline void setColour(TfrmMain& w, int r, int g, int b)
{
    w.sbR->setValue(r);
    w.sbG->setValue(g);
    w.sbB->setValue(b);
}

inline void setColour(TfrmMain& w, const QColor& colour)
{
    setColour(w, colour.red(), colour.green(), colour.blue());
}

// The colour the three scroll bars hold.
inline QColor colourOf(const TfrmMain& w)
{
    return QColor(w.sbR->value(), w.sbG->value(), w.sbB->value());
}

// A control's point in its window, where the platform delivers pointer events.
inline QPoint inWindow(const QWidget* control, QPoint p)
{
    return control->mapTo(control->window(), p);
}

// A pointer move straight to `control` with the `buttons` it reports as held; QTest cannot send
// one with no button held after a press, as it tracks the buttons itself.
inline void sendMove(QWidget* control, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, at, control->mapToGlobal(at), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(control, &event);
}

// Runs `whileShown` as soon as `dialog` is on screen, so a modal command can be driven and ended.
inline void whenShown(QDialog* dialog, std::function<void()> whileShown)
{
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, whileShown] {
        if (dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            whileShown();
        }
    });
    timer->start(5);
}

// Counts the paint events of a widget's children, and of the widget itself unless told not to.
class PaintCounter : public QObject
{
public:
    enum Scope { WidgetAndChildren, ChildrenOnly };

    explicit PaintCounter(QWidget* root, Scope scope = WidgetAndChildren)
    {
        if (scope == WidgetAndChildren)
            root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Change events of the three channel scroll bars, counted together.
class ChangeCounter
{
public:
    explicit ChangeCounter(const TfrmMain& w)
        : r_(w.sbR, &QScrollBar::valueChanged), g_(w.sbG, &QScrollBar::valueChanged),
          b_(w.sbB, &QScrollBar::valueChanged)
    {}
    [[nodiscard]] int count() const { return int(r_.count() + g_.count() + b_.count()); }

private:
    QSignalSpy r_;
    QSignalSpy g_;
    QSignalSpy b_;
};

} // namespace WindowTestSupport
