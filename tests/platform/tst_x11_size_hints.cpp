// The ratio lock on X11 reads back from the X server: the test runs itself under a private
// Xvfb (xvfb-run) so it never touches the developer's display.
#include "platform/window_manager.h"
#include "support/reexec.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace tavo;

namespace {
const char* kInsideXvfb = "TAVO_TEST_PRIVATE_XVFB";

// The fields of WM_NORMAL_HINTS that the test needs; all zero when the property could not be read.
struct Hints {
    quint32 flags = 0, minW = 0, minH = 0, minAspectNum = 0, minAspectDen = 0, maxAspectNum = 0, maxAspectDen = 0;
};

// Asks the X server itself, not Qt, so it sees what a window manager would see. It uses Qt's own
// connection, whose requests the server handles in order, so earlier changes sent on it are
// already in.
Hints readHints(QWidget& w)
{
    Hints h;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    auto cookie = xcb_get_property(c, 0, xcb_window_t(w.winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18);
    if (auto* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        // The length comes in bytes, the request counts 32-bit words: 18 words are 72 bytes. A
        // shorter or missing property leaves the zeros.
        if (xcb_get_property_value_length(reply) >= 18 * 4) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
            // Word 0 holds the flags, 5 and 6 the minimum size, 11 to 14 the two aspect fractions.
            h = Hints{v[0], v[5], v[6], v[11], v[12], v[13], v[14]};
        }
        // xcb hands over the reply as malloc memory that the caller must free.
        std::free(reply);
    }
    return h;
}

// Flag bits that say which fields are valid: 16 for the minimum size, 128 for the aspect.
constexpr quint32 kMinSize = 1u << 4;
constexpr quint32 kAspect = 1u << 7;
} // namespace

class TstX11SizeHints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server (xvfb-run is missing)");
    }
    void aspectHintSurvivesQtsOwnHints();
};

void TstX11SizeHints::aspectHintSurvivesQtsOwnHints()
{
    QWidget window;
    QtWindowManager wm(&window);
    window.resize(1440, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    wm.setAspectRatio(1.6);
    Hints h = readHints(window);
    QVERIFY(h.flags & kAspect);
    // 1.6 is sent as 1600/1000. Lowest and highest ratio are equal, which is what locks it.
    QCOMPARE(h.minAspectNum, 1600u);
    QCOMPARE(h.minAspectDen, 1000u);
    QCOMPARE(h.maxAspectNum, 1600u);
    QCOMPARE(h.maxAspectDen, 1000u);

    // Qt rewrites the hints when the minimum size changes: both must be there afterwards.
    wm.setMinimumSize(QSizeF(960, 540));
    h = readHints(window);
    QVERIFY(h.flags & kMinSize);
    QCOMPARE(h.minW, 960u);
    QCOMPARE(h.minH, 540u);
    QVERIFY(h.flags & kAspect);
    QCOMPARE(h.minAspectNum, 1600u);

    // Zero lifts the lock, and only the aspect bit may go: the minimum size has to stay.
    wm.setAspectRatio(0);
    h = readHints(window);
    QVERIFY(!(h.flags & kAspect));
    QVERIFY(h.flags & kMinSize);
}

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin from QT_QPA_PLATFORM when it
    // is created.
    test::reexecInside(kInsideXvfb, QStringLiteral("xvfb-run"), {"-a", "-s", "-screen 0 1920x1080x24"}, argc, argv,
                       {{"QT_QPA_PLATFORM", "xcb"}});
    QApplication app(argc, argv);
    TstX11SizeHints test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_size_hints.moc"
