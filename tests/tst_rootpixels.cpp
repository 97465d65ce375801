// The X server's 32-bit pixels read through the visual's channel masks: the colours come out
// right whichever byte holds which channel, and a layout that is not read is refused, its
// pixels handed back at once.
#include "x11/RootPixels.h"

#include <QTest>

#include <cstdint>
#include <cstring>
#include <vector>

class tst_RootPixels : public QObject
{
    Q_OBJECT

private slots:
    void channels_data();
    void channels();
};

void tst_RootPixels::channels_data()
{
    QTest::addColumn<std::uint32_t>("red");
    QTest::addColumn<std::uint32_t>("green");
    QTest::addColumn<std::uint32_t>("blue");
    // Two pixels as the server sends them (the top byte as the server likes), and their colours.
    QTest::addColumn<std::uint32_t>("first");
    QTest::addColumn<std::uint32_t>("second");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QRgb>("firstColour");
    QTest::addColumn<QRgb>("secondColour");
    QTest::newRow("RGB visual") << 0xFF0000U << 0xFF00U << 0xFFU << 0x00123456U << 0xABFE0102U
                                << true << qRgb(0x12, 0x34, 0x56) << qRgb(0xFE, 0x01, 0x02);
    QTest::newRow("BGR visual") << 0xFFU << 0xFF00U << 0xFF0000U << 0x00563412U << 0xAB0201FEU
                                << true << qRgb(0x12, 0x34, 0x56) << qRgb(0xFE, 0x01, 0x02);
    QTest::newRow("channels in the top three bytes")
        << 0xFF000000U << 0xFF0000U << 0xFF00U << 0x12345600U << 0xFE010277U << true
        << qRgb(0x12, 0x34, 0x56) << qRgb(0xFE, 0x01, 0x02);
    QTest::newRow("ten bits a channel")
        << 0x3FF00000U << 0xFFC00U << 0x3FFU << 0U << 0U << false << QRgb(0) << QRgb(0);
    QTest::newRow("five, six and five bits")
        << 0xF800U << 0x7E0U << 0x1FU << 0U << 0U << false << QRgb(0) << QRgb(0);
    QTest::newRow("two channels in one byte")
        << 0xFF0000U << 0xFF0000U << 0xFFU << 0U << 0U << false << QRgb(0) << QRgb(0);
    QTest::newRow("no masks") << 0U << 0U << 0U << 0U << 0U << false << QRgb(0) << QRgb(0);
}

void tst_RootPixels::channels()
{
    QFETCH(std::uint32_t, red);
    QFETCH(std::uint32_t, green);
    QFETCH(std::uint32_t, blue);
    QFETCH(std::uint32_t, first);
    QFETCH(std::uint32_t, second);
    QFETCH(bool, read);
    QFETCH(QRgb, firstColour);
    QFETCH(QRgb, secondColour);
    // Two rows of one pixel each, with four spare bytes a row, as a server may pad them.
    std::vector<unsigned char> data(16, 0xEE);
    std::memcpy(data.data(), &first, 4);
    std::memcpy(data.data() + 8, &second, 4);
    int released = 0;
    {
        const QImage image = RootPixels::imageOf(data.data(), 1, 2, 8, {red, green, blue},
                                                 [&released] { ++released; });
        QCOMPARE(image.isNull(), !read);
        if (read) {
            QCOMPARE(image.format(), QImage::Format_RGB32);
            QCOMPARE(image.size(), QSize(1, 2));
            QCOMPARE(image.pixel(0, 0), firstColour);
            QCOMPARE(image.pixel(0, 1), secondColour);
            // Read in place, not copied.
            QCOMPARE(image.constBits(), data.data());
            QCOMPARE(released, 0);
        }
    }
    QCOMPARE(released, 1);
}

QTEST_MAIN(tst_RootPixels)
#include "tst_rootpixels.moc"
