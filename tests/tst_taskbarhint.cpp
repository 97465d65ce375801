// The preview's taskbar hint on a real X server (CTest runs this program under its own Xvfb):
// written into _NET_WM_STATE beside what the property holds, and when the server refuses it, not
// written and no X error left for Qt to log.
#include "TaskbarHint.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection(), 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection(), cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

std::vector<xcb_atom_t> wmState(xcb_window_t window)
{
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection(), 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection(), cookie, nullptr)) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    return atoms;
}

bool holds(const std::vector<xcb_atom_t>& atoms, const char* name)
{
    return std::find(atoms.begin(), atoms.end(), atom(name)) != atoms.end();
}

// The X errors that Qt logged.
QStringList xErrors;
QtMessageHandler previousHandler = nullptr;

void collectXErrors(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(u"XCB error"))
        xErrors << text;
    else
        previousHandler(type, context, text);
}

} // namespace

class tst_TaskbarHint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hint_data();
    void hint();
};

void tst_TaskbarHint::initTestCase()
{
    QVERIFY2(connection(), "not on X11: run this test under tests/with_xvfb.py");
    // Qt logs the X errors that reach its event queue in this category, as debug messages.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb=true"));
    previousHandler = qInstallMessageHandler(collectXErrors);
}

void tst_TaskbarHint::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void tst_TaskbarHint::hint_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("window known to the server") << false;
    QTest::newRow("window gone from the server") << true;
}

void tst_TaskbarHint::hint()
{
    QFETCH(bool, destroyed);
    xErrors.clear();
    QWindow window;
    window.create();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Something already there, which the hint must keep.
    const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 1, &above);
    if (destroyed)
        xcb_destroy_window(connection(), id);
    xcb_flush(connection());

    const bool written = platform::keepOffTaskbar(&window);

    // Errors arrive in the order of the requests: once Qt has logged the error of a bad request
    // sent after the hint's, it has logged any error of the hint's own.
    xcb_unmap_window(connection(), XCB_WINDOW_NONE);
    xcb_flush(connection());
    // (Qt's own requests about the window it lost may fail after it.)
    const auto marker = [] {
        for (qsizetype i = 0; i < xErrors.size(); ++i) {
            if (xErrors[i].contains(u"UnmapWindow"))
                return i;
        }
        return qsizetype(-1);
    };
    QTRY_VERIFY2(marker() >= 0, qPrintable(xErrors.join(u'\n')));
    QVERIFY2(marker() == 0, qPrintable(xErrors.join(u'\n')));
    QCOMPARE(written, !destroyed);

    if (!destroyed) {
        const std::vector<xcb_atom_t> state = wmState(id);
        QVERIFY(holds(state, "_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(holds(state, "_NET_WM_STATE_SKIP_PAGER"));
        QVERIFY(holds(state, "_NET_WM_STATE_ABOVE"));
        QCOMPARE(state.size(), std::size_t(3));
    }
}

QTEST_MAIN(tst_TaskbarHint)
#include "tst_taskbarhint.moc"
