#pragma once
// The full-screen preview: a frameless, stay-on-top window in one colour that ends its showing
// (result 1) at the first key-down or mouse-button press. It keeps its colour between showings.
#include "TColor.h"

#include <QDialog>

class TfrmTest : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTest(QWidget* parent = nullptr);

    [[nodiscard]] TColor Color() const { return color_; }
    void setColor(TColor color);

    // Shows the window modally over the whole screen that `over` is on (the primary screen when
    // `over` is null); returns the modal result (1) once the user has pressed a key or a mouse
    // button.
    int ShowModal(QWidget* over);

    void FormMouseDown();
    void FormKeyDown();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static bool headless();
    void takeKeyboard();

    TColor color_ = clBlack;
};

extern TfrmTest* frmTest;
