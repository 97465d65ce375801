#include "Test.h"

#include "Accessibility.h"
#include "DisplayServer.h"
#include "FormToolz.h"
#include "TaskbarHint.h"
#include "Texts.h"
#include "Toolz.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

TfrmTest* frmTest = nullptr;

TfrmTest::TfrmTest(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf16(Texts::PreviewCaption));
    // A dialog: it belongs to the window that shows it (its transient parent) and never shows
    // up as a window of its own in taskbars or Alt+Tab lists.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);
    // The whole surface is painted in one colour: no background fill first, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hidden, it must never keep the application running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 480);
}

void TfrmTest::setColor(TColor color)
{
    color_ = color;
    update();
}

int TfrmTest::ShowModal(QWidget* over)
{
    QWidget* owner = over ? over->window() : nullptr;
    if (owner && owner != this && owner->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    platform::keepOffTaskbar(windowHandle());
    QScreen* screen = over ? over->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Without a window manager the full-screen state alone moves nothing, so the geometry
        // is set as well.
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    setWindowState(Qt::WindowFullScreen);
    const QColor shown = FormToolz::toQColor(color_);
    Accessibility::describePreview(*this,
                                   Toolz::WriteHexCode(static_cast<std::uint8_t>(shown.red()),
                                                       static_cast<std::uint8_t>(shown.green()),
                                                       static_cast<std::uint8_t>(shown.blue())));
    return exec();
}

void TfrmTest::FormMouseDown()
{
    done(1);
}

void TfrmTest::FormKeyDown()
{
    done(1);
}

bool TfrmTest::event(QEvent* event)
{
    // Tab, Backtab and the keys that QDialog gives a meaning of its own (Esc, Enter) all end the
    // showing like any other key: take them before focus handling or shortcuts see them.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::event(event);
}

bool TfrmTest::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard can only be grabbed once the window is really on screen.
    if (watched == windowHandle() && event->type() == QEvent::Expose && isVisible() &&
        windowHandle()->isExposed())
        takeKeyboard();
    return QDialog::eventFilter(watched, event);
}

void TfrmTest::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), FormToolz::toQColor(color_));
}

void TfrmTest::keyPressEvent(QKeyEvent*)
{
    FormKeyDown();
}

void TfrmTest::mousePressEvent(QMouseEvent*)
{
    FormMouseDown();
}

void TfrmTest::mouseDoubleClickEvent(QMouseEvent*)
{
    FormMouseDown();
}

void TfrmTest::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    // Activated and raised once per showing, here; never again when something that was over it
    // goes away: desktops announce a window that asks for the focus again as "ready" (GNOME)
    // or hand it the focus away from the window the user has just opened. Where the window is
    // not mapped yet, the platform activates it once it is.
    activateWindow();
    if (!headless())
        raise();
    takeKeyboard();
}

void TfrmTest::hideEvent(QHideEvent* event)
{
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    if (QWindow* window = windowHandle())
        window->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool TfrmTest::headless()
{
    // Platforms without windows of their own (offscreen, minimal) can neither raise nor grab.
    static const bool offscreen = platform::displayServer() == platform::DisplayServer::Offscreen;
    return offscreen;
}

void TfrmTest::takeKeyboard()
{
    // Shift, Ctrl or Alt alone must end the showing too, so the window needs the keyboard for
    // itself, whatever the window manager thinks of a frameless window. The grab fails while the
    // window is not on screen yet, so it is taken again at every expose; that asks the desktop
    // for nothing.
    setFocus(Qt::ActiveWindowFocusReason);
    if (headless())
        return;
    grabKeyboard();
}
