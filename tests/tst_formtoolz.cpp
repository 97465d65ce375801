#include "FormToolz.h"

#include <QTest>

class tst_FormToolz : public QObject
{
    Q_OBJECT

private slots:
    void webSafeChannel_data();
    void webSafeChannel();
};

void tst_FormToolz::webSafeChannel_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("24 stays down") << 24 << 0;
    QTest::newRow("cut point 25 goes up") << 25 << 51;
    QTest::newRow("229 goes up") << 229 << 255;
    QTest::newRow("255 is a step") << 255 << 255;
}

void tst_FormToolz::webSafeChannel()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(int(FormToolz::WebSafeChannel(std::uint8_t(value))), expected);
}

QTEST_GUILESS_MAIN(tst_FormToolz)
#include "tst_formtoolz.moc"
