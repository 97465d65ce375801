#pragma once
// The main window's client area: the surface the controls lie on and the decoration is drawn
// on. It paints its background and then hands a painter to the window's paint handler, for
// every repaint that reaches the client's own surface between the controls.
#include <QWidget>

#include <functional>

class ClientArea : public QWidget
{
    Q_OBJECT

public:
    using PaintHandler = std::function<void(QPainter&)>;

    explicit ClientArea(QWidget* parent = nullptr);

    void setPaintHandler(PaintHandler handler) { paintHandler_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintHandler paintHandler_;
};
