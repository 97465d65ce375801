// The overlay's pointer matching fed the X server's raw events (XInput 2 and core, built byte
// by byte as the protocol lays them out), its own warps, and Qt's deliveries, in the orders a
// busy X server produces: which device pixel each delivered event stands for, and which are
// only reports of the picker's warps.
#include "x11/PointerMatch.h"

#include <QByteArray>
#include <QTest>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint8_t XInputOpcode = 131;
constexpr std::uint32_t Overlay = 0x400007;
constexpr std::uint32_t OtherOverlay = 0x600007;

void put16(QByteArray& bytes, int at, std::uint16_t value)
{
    std::memcpy(bytes.data() + at, &value, 2);
}

void put32(QByteArray& bytes, int at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// An XInput 2 device event (XIDeviceEvent) as xcb hands it on: 32 bytes, then xcb's full
// sequence number, then the rest of the event. Positions in 16.16 fixed point.
QByteArray xiEvent(std::uint16_t type, std::uint32_t window, std::uint32_t time,
                   std::uint32_t sequence, std::int32_t rootX1616, std::int32_t rootY1616,
                   std::uint8_t opcode = XInputOpcode)
{
    QByteArray bytes(80, '\0');
    bytes[0] = char(35); // GenericEvent
    bytes[1] = char(opcode);
    put16(bytes, 2, std::uint16_t(sequence));
    put32(bytes, 4, 12); // 48 bytes past the first 32
    put16(bytes, 8, type);
    put16(bytes, 10, 2); // the master pointer
    put32(bytes, 12, time);
    put32(bytes, 20, 0x1e0); // root
    put32(bytes, 24, window);
    put32(bytes, 32, sequence);
    put32(bytes, 36, std::uint32_t(rootX1616));
    put32(bytes, 40, std::uint32_t(rootY1616));
    // The event position: another window's, so that only the root position can give the pixel.
    put32(bytes, 44, std::uint32_t(rootX1616 - (5 << 16)));
    put32(bytes, 48, std::uint32_t(rootY1616 - (5 << 16)));
    return bytes;
}

// A core MotionNotify, ButtonPress or ButtonRelease, with xcb's full sequence number after it.
QByteArray coreEvent(std::uint8_t type, std::uint32_t window, std::uint32_t time,
                     std::uint32_t sequence, std::int16_t rootX, std::int16_t rootY)
{
    QByteArray bytes(36, '\0');
    bytes[0] = char(type);
    put16(bytes, 2, std::uint16_t(sequence));
    put32(bytes, 4, time);
    put32(bytes, 8, 0x1e0);
    put32(bytes, 12, window);
    put16(bytes, 20, std::uint16_t(rootX));
    put16(bytes, 22, std::uint16_t(rootY));
    put16(bytes, 24, std::uint16_t(rootX - 5));
    put16(bytes, 26, std::uint16_t(rootY - 5));
    bytes[30] = 1; // same screen
    put32(bytes, 32, sequence);
    return bytes;
}

constexpr std::int32_t fixed(double value)
{
    return std::int32_t(value * 65536);
}

// One step of a script: the X server sends an event, the picker warps the pointer, or Qt
// delivers an event (the logical position it gives is the device one over the scale, exact or
// rounded to a whole logical pixel, as Qt's X11 backend may hand it on).
struct Step
{
    enum Kind { Xi, XiPress, Core, Warp, Deliver, DeliverPress } kind;
    std::uint32_t window = Overlay;
    std::uint32_t time = 0;
    std::uint32_t sequence = 0;
    QPoint device;
    bool rounded = false;
};

Step xiMove(std::uint32_t time, std::uint32_t sequence, QPoint device,
            std::uint32_t window = Overlay)
{
    return {Step::Xi, window, time, sequence, device};
}
Step warp(std::uint32_t sequence, QPoint device)
{
    return {Step::Warp, Overlay, 0, sequence, device};
}
Step deliver(std::uint32_t time, QPoint device, bool rounded = true, std::uint32_t window = Overlay)
{
    return {Step::Deliver, window, time, 0, device, rounded};
}

} // namespace

Q_DECLARE_METATYPE(Step)

class tst_PointerMatch : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void orders_data();
    void orders();
    void manyWarpsThenARealMove();
};

void tst_PointerMatch::decode_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<bool>("pointer");
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<std::uint32_t>("sequence");
    QTest::newRow("XI2 motion on a whole pixel")
        << xiEvent(6, Overlay, 1000, 77, fixed(401), fixed(300)) << true << QPoint(401, 300) << 77u;
    QTest::newRow("XI2 motion at 7.5 is in pixel 7")
        << xiEvent(6, Overlay, 1000, 78, fixed(7.5), fixed(7.75)) << true << QPoint(7, 7) << 78u;
    QTest::newRow("XI2 motion at -0.5 is in pixel -1")
        << xiEvent(6, Overlay, 1000, 79, fixed(-0.5), fixed(-0.25)) << true << QPoint(-1, -1)
        << 79u;
    QTest::newRow("XI2 motion just below a pixel")
        << xiEvent(6, Overlay, 1000, 80, fixed(400) - 1, fixed(300)) << true << QPoint(399, 300)
        << 80u;
    QTest::newRow("XI2 button press")
        << xiEvent(4, Overlay, 1000, 81, fixed(12.5), fixed(3)) << true << QPoint(12, 3) << 81u;
    QTest::newRow("XI2 button release")
        << xiEvent(5, Overlay, 1000, 82, fixed(12), fixed(3.99)) << true << QPoint(12, 3) << 82u;
    QTest::newRow("XI2 key press is no pointer event")
        << xiEvent(2, Overlay, 1000, 83, fixed(1), fixed(1)) << false << QPoint() << 0u;
    QTest::newRow("another extension's generic event")
        << xiEvent(6, Overlay, 1000, 84, fixed(1), fixed(1), 140) << false << QPoint() << 0u;
    QByteArray shortEvent = xiEvent(6, Overlay, 1000, 85, fixed(1), fixed(1));
    put32(shortEvent, 4, 3);
    QTest::newRow("an XI2 event too short to hold a position")
        << shortEvent << false << QPoint() << 0u;
    QTest::newRow("core motion") << coreEvent(6, Overlay, 1000, 90, 640, -3) << true
                                 << QPoint(640, -3) << 90u;
    QTest::newRow("core button press")
        << coreEvent(4, Overlay, 1000, 91, 1, 2) << true << QPoint(1, 2) << 91u;
    QTest::newRow("core motion sent by a client")
        << coreEvent(6 | 0x80, Overlay, 1000, 92, 5, 6) << true << QPoint(5, 6) << 92u;
    QTest::newRow("core key press")
        << coreEvent(2, Overlay, 1000, 93, 5, 6) << false << QPoint() << 0u;
}

// Raw events give the window, time, sequence and device pixel of the pointer; 16.16 positions
// are taken to the pixel they fall in, never rounded to the nearest.
void tst_PointerMatch::decode()
{
    QFETCH(QByteArray, event);
    QFETCH(bool, pointer);
    QFETCH(QPoint, device);
    QFETCH(std::uint32_t, sequence);
    const std::optional<PointerMatch::Event> decoded =
        PointerMatch::decode(event.constData(), XInputOpcode);
    QCOMPARE(decoded.has_value(), pointer);
    if (!decoded)
        return;
    QCOMPARE(decoded->device, device);
    QCOMPARE(decoded->sequence, sequence);
    QCOMPARE(decoded->window, Overlay);
    QCOMPARE(decoded->time, 1000u);
}

void tst_PointerMatch::orders_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QList<Step>>("steps");
    // What each delivery stands for: its device pixel, and whether it only reports a warp.
    QTest::addColumn<QList<QPoint>>("devices");
    QTest::addColumn<QList<bool>>("echoes");
    QTest::addColumn<int>("pending");
    const QPoint at(400, 300);
    const QPoint next(401, 300);
    for (const qreal scale : {1.0, 1.75, 2.0}) {
        const QByteArray s = QByteArray::number(scale);
        // The hot spot moved to 400 by a key; before the report, the user moves the pointer to
        // a pixel beside it, which at scales 1.75 and 2 Qt's whole logical position cannot
        // tell from 400.
        for (const int beside : {399, 401}) {
            const QPoint moved(beside, 300);
            QTest::newRow("a real move to " + QByteArray::number(beside) +
                          " beside a pending warp, scale " + s)
                << scale
                << QList<Step>{warp(10, at), xiMove(5000, 10, moved), deliver(5000, moved),
                               xiMove(5001, 10, at), deliver(5001, at)}
                << QList<QPoint>{moved, at} << QList<bool>{false, false} << 0;
        }
        QTest::newRow("the report, then a real move beside it, scale " + s)
            << scale
            << QList<Step>{warp(10, at), xiMove(5000, 10, at), deliver(5000, at),
                           xiMove(5001, 12, next), deliver(5001, next)}
            << QList<QPoint>{at, next} << QList<bool>{true, false} << 0;
        // Right three times from 400, then the pointer moved back to 401 by hand.
        QTest::newRow("three warps reported, then a real move onto the first, scale " + s)
            << scale
            << QList<Step>{warp(10, next),
                           warp(11, QPoint(402, 300)),
                           warp(12, QPoint(403, 300)),
                           xiMove(5000, 10, next),
                           xiMove(5000, 11, QPoint(402, 300)),
                           deliver(5000, next),
                           deliver(5000, QPoint(402, 300)),
                           xiMove(5000, 12, QPoint(403, 300)),
                           deliver(5000, QPoint(403, 300)),
                           xiMove(5900, 14, next),
                           deliver(5900, next)}
            << QList<QPoint>{next, QPoint(402, 300), QPoint(403, 300), next}
            << QList<bool>{true, true, true, false} << 0;
    }
    // The X server at times sends a motion to where the pointer already was beside a report,
    // within the same millisecond; Qt passes on only the report, whose logical position the
    // repeat could stand for as well.
    for (const qreal scale : {1.75, 2.0}) {
        const QByteArray s = QByteArray::number(scale);
        QTest::newRow("a repeat beside the next report, scale " + s)
            << scale
            << QList<Step>{warp(620, QPoint(463, 300)),         xiMove(5000, 620, QPoint(463, 300)),
                           deliver(5000, QPoint(463, 300)),     warp(626, QPoint(464, 300)),
                           xiMove(5001, 626, QPoint(463, 300)), xiMove(5001, 626, QPoint(464, 300)),
                           deliver(5001, QPoint(464, 300)),     warp(630, QPoint(465, 300)),
                           xiMove(5002, 630, QPoint(465, 300)), deliver(5002, QPoint(465, 300))}
            << QList<QPoint>{QPoint(463, 300), QPoint(464, 300), QPoint(465, 300)}
            << QList<bool>{true, true, true} << 0;
    }
    // Right three times from 400, then the pointer moved back to 401 by hand: a repeat of 403
    // comes first.
    QTest::newRow("a repeat beside a real move, scale 2")
        << 2.0
        << QList<Step>{warp(408, next),
                       xiMove(5000, 408, next),
                       deliver(5000, next),
                       warp(414, QPoint(402, 300)),
                       xiMove(5001, 414, QPoint(402, 300)),
                       deliver(5001, QPoint(402, 300)),
                       warp(420, QPoint(403, 300)),
                       xiMove(5002, 420, QPoint(403, 300)),
                       deliver(5002, QPoint(403, 300)),
                       xiMove(5020, 424, QPoint(403, 300)),
                       xiMove(5020, 424, next),
                       deliver(5020, next)}
        << QList<QPoint>{next, QPoint(402, 300), QPoint(403, 300), next}
        << QList<bool>{true, true, true, false} << 0;
    QTest::newRow("a press where the pointer is still comes through")
        << 2.0
        << QList<Step>{xiMove(5000, 3, next),
                       deliver(5000, next),
                       {Step::XiPress, Overlay, 5001, 4, next},
                       {Step::DeliverPress, Overlay, 5001, 0, next}}
        << QList<QPoint>{next, next} << QList<bool>{false, false} << 0;
    QTest::newRow("a warp to the pointer's own pixel, never reported")
        << 2.0 << QList<Step>{xiMove(4000, 8, at),    deliver(4000, at),   warp(10, at),
                              xiMove(5000, 13, next), deliver(5000, next), xiMove(5100, 15, at),
                              deliver(5100, at)}
        << QList<QPoint>{at, next, at} << QList<bool>{false, false, false} << 0;
    QTest::newRow("a warp reported to another overlay")
        << 1.0
        << QList<Step>{warp(10, QPoint(640, 100)),
                       xiMove(5000, 10, QPoint(640, 100), OtherOverlay),
                       deliver(5000, QPoint(640, 100), true, OtherOverlay),
                       xiMove(5100, 14, QPoint(639, 100)),
                       deliver(5100, QPoint(639, 100)),
                       xiMove(5200, 15, QPoint(640, 100), OtherOverlay),
                       deliver(5200, QPoint(640, 100), true, OtherOverlay)}
        << QList<QPoint>{QPoint(640, 100), QPoint(639, 100), QPoint(640, 100)}
        << QList<bool>{true, false, false} << 0;
    QTest::newRow("a real move made before the warp was sent, at its pixel")
        << 1.0 << QList<Step>{warp(10, at), xiMove(5000, 9, at), deliver(5000, at)}
        << QList<QPoint>{at} << QList<bool>{false} << 0;
    QTest::newRow("a report after a real move: the pointer is there")
        << 1.0
        << QList<Step>{warp(10, at), xiMove(5000, 10, next), deliver(5000, next),
                       xiMove(5000, 10, at), deliver(5000, at)}
        << QList<QPoint>{next, at} << QList<bool>{false, false} << 0;
    QTest::newRow("reports delivered late, after more requests were read")
        << 1.75 << QList<Step>{warp(10, QPoint(500, 302)),      warp(11, QPoint(510, 302)),
                               warp(12, QPoint(509, 302)),      xiMove(5000, 12, QPoint(500, 302)),
                               deliver(5000, QPoint(500, 302)), xiMove(5001, 12, QPoint(510, 302)),
                               deliver(5001, QPoint(510, 302)), xiMove(5002, 12, QPoint(509, 302)),
                               deliver(5002, QPoint(509, 302))}
        << QList<QPoint>{QPoint(500, 302), QPoint(510, 302), QPoint(509, 302)}
        << QList<bool>{true, true, true} << 0;
    QTest::newRow("a burst: reports after further keys")
        << 1.0
        << QList<Step>{warp(10, next), warp(11, QPoint(402, 300)), warp(12, QPoint(403, 300)),
                       xiMove(5000, 10, next), deliver(5000, next)}
        << QList<QPoint>{next} << QList<bool>{true} << 2;
    QTest::newRow("core events as well")
        << 1.75
        << QList<Step>{warp(10, at),
                       {Step::Core, Overlay, 5000, 10, at},
                       deliver(5000, at),
                       {Step::Core, Overlay, 5001, 12, next},
                       deliver(5001, next)}
        << QList<QPoint>{at, next} << QList<bool>{true, false} << 0;
    QTest::newRow("a press beside a pending warp is the user's")
        << 2.0
        << QList<Step>{warp(10, at),
                       xiMove(5000, 10, at),
                       {Step::DeliverPress, Overlay, 5000, 0, at}}
        << QList<QPoint>{at} << QList<bool>{false} << 0;
    QTest::newRow("motion Qt dropped for a later one")
        << 1.75
        << QList<Step>{xiMove(5000, 3, QPoint(10, 10)), xiMove(5001, 3, QPoint(13, 10)),
                       deliver(5001, QPoint(13, 10))}
        << QList<QPoint>{QPoint(13, 10)} << QList<bool>{false} << 0;
    QTest::newRow("never seen: the warp its logical position can stand for")
        << 2.0 << QList<Step>{warp(10, at), deliver(5000, at)} << QList<QPoint>{at}
        << QList<bool>{true} << 0;
    QTest::newRow("never seen, far from any warp")
        << 2.0 << QList<Step>{warp(10, at), deliver(5000, QPoint(420, 300), false)}
        << QList<QPoint>{QPoint(420, 300)} << QList<bool>{false} << 0;
    QTest::newRow("seen at another time: never seen")
        << 1.0 << QList<Step>{xiMove(4999, 3, QPoint(20, 20)), deliver(5000, QPoint(21, 20))}
        << QList<QPoint>{QPoint(21, 20)} << QList<bool>{false} << 0;
}

// Each event Qt delivers stands for the device pixel the X server reported for it; a warp's
// report is known by that exact pixel and is forgotten once reported or no longer possible; a
// real move is never taken for a report.
void tst_PointerMatch::orders()
{
    QFETCH(qreal, scale);
    QFETCH(QList<Step>, steps);
    QFETCH(QList<QPoint>, devices);
    QFETCH(QList<bool>, echoes);
    QFETCH(int, pending);
    PointerMatch match;
    // Both overlays at the desktop's top-left corner, so that positions read alike.
    const QPoint origin(0, 0);
    QList<QPoint> gotDevices;
    QList<bool> gotEchoes;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Xi:
        case Step::XiPress: {
            const QByteArray bytes =
                xiEvent(step.kind == Step::Xi ? 6 : 4, step.window, step.time, step.sequence,
                        fixed(step.device.x()), fixed(step.device.y()));
            const auto event = PointerMatch::decode(bytes.constData(), XInputOpcode);
            QVERIFY(event);
            match.seen(*event);
            break;
        }
        case Step::Core: {
            const QByteArray bytes =
                coreEvent(6, step.window, step.time, step.sequence, std::int16_t(step.device.x()),
                          std::int16_t(step.device.y()));
            const auto event = PointerMatch::decode(bytes.constData(), XInputOpcode);
            QVERIFY(event);
            match.seen(*event);
            break;
        }
        case Step::Warp:
            match.warped(step.sequence, step.device);
            break;
        case Step::Deliver:
        case Step::DeliverPress: {
            QPointF logical(step.device.x() / scale, step.device.y() / scale);
            if (step.rounded)
                logical = logical.toPoint();
            const PointerMatch::Delivered got = match.delivered(
                step.window, step.time, logical, origin, scale, step.kind == Step::Deliver);
            gotDevices << got.device;
            gotEchoes << got.echo;
            break;
        }
        }
    }
    QCOMPARE(gotDevices, devices);
    QCOMPARE(gotEchoes, echoes);
    QCOMPARE(int(match.pendingWarps()), pending);
}

// A long burst of keys leaves a hundred warps, of which a busy server reported some; the
// user's next move is a move, and no warp is left waiting.
void tst_PointerMatch::manyWarpsThenARealMove()
{
    PointerMatch match;
    for (std::uint32_t i = 0; i < 100; ++i)
        match.warped(100 + i, QPoint(int(500 + i), 300));
    for (std::uint32_t i = 0; i < 100; i += 7) {
        const QByteArray bytes = xiEvent(6, Overlay, 9000 + i, 100 + i, fixed(500 + i), fixed(300));
        match.seen(*PointerMatch::decode(bytes.constData(), XInputOpcode));
        QVERIFY(match.delivered(Overlay, 9000 + i, QPointF(500 + i, 300), QPoint(), 1).echo);
    }
    // Back over a pixel that a warp went to, after the server processed every warp.
    const QByteArray bytes = xiEvent(6, Overlay, 9900, 205, fixed(550.25), fixed(300.5));
    match.seen(*PointerMatch::decode(bytes.constData(), XInputOpcode));
    const PointerMatch::Delivered move =
        match.delivered(Overlay, 9900, QPointF(275.125, 150.25), QPoint(), 2);
    QCOMPARE(move.device, QPoint(550, 300));
    QVERIFY(!move.echo);
    QCOMPARE(int(match.pendingWarps()), 0);
}

QTEST_MAIN(tst_PointerMatch)
#include "tst_pointermatch.moc"
