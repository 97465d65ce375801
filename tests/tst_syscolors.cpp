// System colours with a running GUI application: the button face is the palette's window
// colour, read again on every call, so a change of the desktop's colour scheme shows at once.
#include "FormToolz.h"
#include "SysColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

// initTestCase saves the application palette. cleanup restores it and removes any installed source
// after every test, so each test starts from the same state.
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
    void otherIndicesFollowTheirRoles_data();
    void otherIndicesFollowTheirRoles();

private:
    QPalette original_;
};

namespace {

// Changes only the Window role, in every colour group, and leaves all other roles as they were.
void setWindowColour(const QColor& colour)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::All, QPalette::Window, colour);
    QGuiApplication::setPalette(palette);
}

} // namespace

void tst_SysColors::initTestCase()
{
    // Every check reads the application palette, so the tests need a QGuiApplication to exist.
    QVERIFY(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    original_ = QGuiApplication::palette();
}

void tst_SysColors::cleanup()
{
    // An empty source makes GetSysColor read the palette again.
    platform::setSysColorSource({});
    QGuiApplication::setPalette(original_);
}

void tst_SysColors::buttonFaceIsThePaletteWindowColour()
{
    setWindowColour(QColor(12, 34, 56));
    // Setting a second colour shows that the value is read again on each call, not cached.
    QCOMPARE(platform::GetSysColor(15), RGBColor(12, 34, 56));
    setWindowColour(QColor(200, 100, 50));
    QCOMPARE(platform::GetSysColor(15), RGBColor(200, 100, 50));
}

void tst_SysColors::channelsAndTonesFollowThePalette()
{
    setWindowColour(QColor(240, 240, 240));
    // 240 + 40 is clamped to 255, and 240 − 40 gives 200.
    QCOMPARE(FormToolz::LightenColor(clBtnFace, 40), RGBColor(255, 255, 255));
    QCOMPARE(FormToolz::DarkenColor(clBtnFace, 40), RGBColor(200, 200, 200));

    setWindowColour(QColor(30, 60, 90));
    QCOMPARE(int(FormToolz::RedOf(clBtnFace)), 30);
    QCOMPARE(int(FormToolz::GreenOf(clBtnFace)), 60);
    QCOMPARE(int(FormToolz::BlueOf(clBtnFace)), 90);
    QCOMPARE(FormToolz::LightenColor(clBtnFace, 0), RGBColor(30, 60, 90));
    // 30 − 40 is clamped to 0, while 60 and 90 drop to 20 and 50.
    QCOMPARE(FormToolz::DarkenColor(clBtnFace, 40), RGBColor(0, 20, 50));
}

void tst_SysColors::installedSourceTakesPrecedence()
{
    setWindowColour(QColor(1, 2, 3));
    // The installed source answers for the index instead of the palette, until it is cleared.
    platform::setSysColorSource([](int) { return RGBColor(9, 8, 7); });
    QCOMPARE(platform::GetSysColor(15), RGBColor(9, 8, 7));
    platform::setSysColorSource({});
    QCOMPARE(platform::GetSysColor(15), RGBColor(1, 2, 3));
}

// Whatever the palette holds (a translucent colour included), callers get a plain colour.
void tst_SysColors::everyIndexIsPlain()
{
    // The palette's alpha of 128 is dropped. Only red, green and blue reach the caller.
    setWindowColour(QColor(10, 20, 30, 128));
    QCOMPARE(platform::GetSysColor(15), RGBColor(10, 20, 30));
    // The top byte is zero for every index tried, including −1 and indices past those used
    // elsewhere in this file.
    for (int index = -1; index <= 40; ++index)
        QVERIFY2((platform::GetSysColor(index) & 0xFF000000) == 0,
                 qPrintable(QString::number(index)));
    QCOMPARE(platform::GetSysColor(31), clBlack);
}

void tst_SysColors::otherIndicesFollowTheirRoles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role"); // -1: none, the fixed table's colour
    QTest::addColumn<TColor>("expected");
    const auto row = [](const char* name, int index, int role, TColor expected) {
        QTest::newRow(name) << index << role << expected;
    };
    // Each expected colour has its own red value, 11 to 21, while every other role holds 100 + r.
    // A value read from the wrong role therefore cannot match.
    row("1 desktop: window", 1, QPalette::Window, RGBColor(11, 0, 0));
    row("5 window: base", 5, QPalette::Base, RGBColor(12, 0, 0));
    row("8 window text", 8, QPalette::WindowText, RGBColor(13, 0, 0));
    row("13 highlight", 13, QPalette::Highlight, RGBColor(14, 0, 0));
    row("14 highlighted text", 14, QPalette::HighlightedText, RGBColor(15, 0, 0));
    row("16 button shadow: dark", 16, QPalette::Dark, RGBColor(16, 0, 0));
    row("18 button text", 18, QPalette::ButtonText, RGBColor(17, 0, 0));
    row("20 button highlight: light", 20, QPalette::Light, RGBColor(18, 0, 0));
    row("21 3D dark shadow: shadow", 21, QPalette::Shadow, RGBColor(19, 0, 0));
    row("24 tooltip: tooltip base", 24, QPalette::ToolTipBase, RGBColor(20, 0, 0));
    row("26 hot light: link", 26, QPalette::Link, RGBColor(21, 0, 0));
    // Rows with role −1 leave their colour untouched, so the expected value comes from the fixed
    // table, not the palette.
    row("0 scroll bar: no role", 0, -1, RGBColor(200, 200, 200));
    row("2 active caption: no role", 2, -1, RGBColor(153, 180, 209));
    row("30 menu bar: no role", 30, -1, RGBColor(240, 240, 240));
}

// Every role gets a colour of its own, so an index read from the wrong role shows.
void tst_SysColors::otherIndicesFollowTheirRoles()
{
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(TColor, expected);
    QPalette palette = QGuiApplication::palette();
    // Every role except NoRole gets (100 + r, 50, 60) first, and then the role under test is
    // overwritten with the expected colour.
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        if (r != QPalette::NoRole)
            palette.setColor(QPalette::All, QPalette::ColorRole(r), QColor(100 + r, 50, 60));
    }
    if (role >= 0)
        palette.setColor(QPalette::All, QPalette::ColorRole(role),
                         QColor(FormToolz::RedOf(expected), FormToolz::GreenOf(expected),
                                FormToolz::BlueOf(expected)));
    QGuiApplication::setPalette(palette);
    QCOMPARE(platform::GetSysColor(index), expected);
}

QTEST_MAIN(tst_SysColors)
#include "tst_syscolors.moc"
