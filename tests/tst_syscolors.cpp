// System colours with a running GUI application: the button face is the palette's window
// colour, read again on every call, so a change of the desktop's colour scheme shows at once.
#include "FormToolz.h"
#include "SysColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

class tst_SysColors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void buttonFaceIsThePaletteWindowColour();
    void channelsAndTonesFollowThePalette();
    void installedSourceTakesPrecedence();
    void everyIndexIsPlain();

private:
    QPalette original_;
};

namespace {

void setWindowColour(const QColor& colour)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::All, QPalette::Window, colour);
    QGuiApplication::setPalette(palette);
}

} // namespace

void tst_SysColors::initTestCase()
{
    QVERIFY(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    original_ = QGuiApplication::palette();
}

void tst_SysColors::cleanup()
{
    platform::setSysColorSource({});
    QGuiApplication::setPalette(original_);
}

void tst_SysColors::buttonFaceIsThePaletteWindowColour()
{
    setWindowColour(QColor(12, 34, 56));
    QCOMPARE(platform::GetSysColor(15), RGBColor(12, 34, 56));
    setWindowColour(QColor(200, 100, 50));
    QCOMPARE(platform::GetSysColor(15), RGBColor(200, 100, 50));
}

void tst_SysColors::channelsAndTonesFollowThePalette()
{
    setWindowColour(QColor(240, 240, 240));
    QCOMPARE(FormToolz::LightenColor(clBtnFace, 40), RGBColor(255, 255, 255));
    QCOMPARE(FormToolz::DarkenColor(clBtnFace, 40), RGBColor(200, 200, 200));

    setWindowColour(QColor(30, 60, 90));
    QCOMPARE(int(FormToolz::RedOf(clBtnFace)), 30);
    QCOMPARE(int(FormToolz::GreenOf(clBtnFace)), 60);
    QCOMPARE(int(FormToolz::BlueOf(clBtnFace)), 90);
    QCOMPARE(FormToolz::LightenColor(clBtnFace, 0), RGBColor(30, 60, 90));
    QCOMPARE(FormToolz::DarkenColor(clBtnFace, 40), RGBColor(0, 20, 50));
}

void tst_SysColors::installedSourceTakesPrecedence()
{
    setWindowColour(QColor(1, 2, 3));
    platform::setSysColorSource([](int) { return RGBColor(9, 8, 7); });
    QCOMPARE(platform::GetSysColor(15), RGBColor(9, 8, 7));
    platform::setSysColorSource({});
    QCOMPARE(platform::GetSysColor(15), RGBColor(1, 2, 3));
}

// Whatever the palette holds (a translucent colour included), callers get a plain colour.
void tst_SysColors::everyIndexIsPlain()
{
    setWindowColour(QColor(10, 20, 30, 128));
    QCOMPARE(platform::GetSysColor(15), RGBColor(10, 20, 30));
    for (int index = -1; index <= 40; ++index)
        QVERIFY2((platform::GetSysColor(index) & 0xFF000000) == 0,
                 qPrintable(QString::number(index)));
    QCOMPARE(platform::GetSysColor(31), clBlack);
}

QTEST_MAIN(tst_SysColors)
#include "tst_syscolors.moc"
