#include "Test.h"

#include "FormToolz.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

TfrmTest *frmTest = nullptr;

TfrmTest::TfrmTest(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Test"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(640, 480);
}

void TfrmTest::setColor(TColor color)
{
    color_ = color;
    update();
}

int TfrmTest::ShowModal(QWidget *over)
{
    if (over && over->screen())
        setGeometry(over->screen()->geometry());
    setWindowState(Qt::WindowFullScreen);
    return exec();
}

void TfrmTest::FormMouseDown() { done(1); }

void TfrmTest::FormKeyDown() { done(1); }

void TfrmTest::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), FormToolz::toQColor(color_));
}

void TfrmTest::keyPressEvent(QKeyEvent *) { FormKeyDown(); }

void TfrmTest::mousePressEvent(QMouseEvent *) { FormMouseDown(); }
