#pragma once
// Where the main window appears: centred on its screen when first shown, and on a screen smaller
// than the window with its frame's top left corner (title bar and menu) on the screen.
//
// When the window is first shown the window manager has not framed it yet, so its frame is
// taken as the window alone. Once the window is exposed the window manager has framed it and
// set its frame extents (_NET_FRAME_EXTENTS): if the real frame then sticks out above or left of
// the screen, the window is moved once more so that it does not.
#include <QObject>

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
    [[nodiscard]] bool frameOffScreen() const;

    QWidget* window_;
    bool placed_ = false;
};
