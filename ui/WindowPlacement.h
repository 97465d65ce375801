#pragma once
// Where the main window appears: centred on its screen when first shown, and on a screen smaller
// than the window with its frame's top left corner (title bar and menu) on the screen.
//
// When the window is first shown the window manager has not framed it yet, so its frame is
// taken as the window alone. The frame extents (_NET_FRAME_EXTENTS) come later, and on a busy
// machine well after the first exposure, and the window manager may still move the window as it
// frames it. So from the first showing until a second after the frame is known, at every exposure
// or move and on a slow timer, a framed window whose frame sticks out above or left of the screen
// is moved back.
#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    explicit WindowPlacement(QWidget* window);

    // Called as the window is shown; only the first showing places it.
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void keepFrameOnScreen();
    void stopWatching();
    [[nodiscard]] bool framed() const;
    [[nodiscard]] QRect frame() const;
    [[nodiscard]] bool frameOffScreen() const;

    QWidget* window_;
    bool placed_ = false;
    QTimer watch_;
    int ticksLeft_ = 0;
    bool frameSeen_ = false;
};
