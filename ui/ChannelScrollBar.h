#pragma once
// A channel's scroll bar. Qt's styles mark the focus on buttons and edit boxes but not on a
// scroll bar, where the arrow keys then change a channel with nothing on screen saying which.
// This one draws a frame in the palette's highlight colour while it has the focus.
#include <QScrollBar>

class ChannelScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit ChannelScrollBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
