#pragma once
// The full-screen preview: a frameless, stay-on-top window in one colour that ends its showing
// (result 1) at the first key-down or mouse-button press.
#include "TColor.h"

#include <QDialog>

class TfrmTest : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTest(QWidget *parent = nullptr);

    [[nodiscard]] TColor Color() const { return color_; }
    void setColor(TColor color);

    // Shows the window modally over the whole screen that `over` is on; returns the modal
    // result (1) once the user has pressed a key or a mouse button.
    int ShowModal(QWidget *over);

    void FormMouseDown();
    void FormKeyDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TColor color_ = clBlack;
};

extern TfrmTest *frmTest;
