// Toasts, the confirm dialog and menus on an X server without a compositing manager: the test runs
// itself under a virtual X server (xvfb-run), grabs the whole screen and looks for the black
// rectangles that see-through window margins paint there. The screen images are kept.
#include "platform/compositing.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"
#include "theme/ui/window_shape.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/hover_bubble.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/toast_overlay.h"
#include "support/reexec.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace tavo;

namespace {
const char* kInsideXvfb = "TAVO_TEST_INSIDE_XVFB";

// Pixels of the rectangle (global coordinates) that are black or nearly so.
int blackPixels(const QImage& screen, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            n += c.red() <= 10 && c.green() <= 10 && c.blue() <= 10;
        }
    }
    return n;
}

QImage grabScreen()
{
    QApplication::processEvents();
    QTest::qWait(150); // let the X server draw what was mapped
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// A stand-in compositing manager: another X client that owns the selection.
class FakeCompositor {
public:
    FakeCompositor()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, 13, "_NET_WM_CM_S0"), nullptr);
        xcb_set_selection_owner(m_conn, m_window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(m_conn);
    }
    ~FakeCompositor() { xcb_disconnect(m_conn); } // its window goes, and the selection with it

private:
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_window = 0;
};
} // namespace

class TstWindowsWithoutCompositor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void followsTheCompositorSelection();
    void toastHasNoBlackMargin();
    void confirmDialogHasNoBlackMargin();
    void menuAndBubbleHaveNoBlackMargin();
    void translucentWindowsWouldPaintBlack();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
};

void TstWindowsWithoutCompositor::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (xvfb-run is missing)");
    m_env = std::make_unique<test::TestEnv>();
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    test::setTestTheme(false);
    AppTheme::instance().install();
    ToastOverlay::instance().install();
}

void TstWindowsWithoutCompositor::init()
{
    m_window = std::make_unique<QMainWindow>();
    auto* label = new QLabel(QStringLiteral("自选股"));
    label->setAlignment(Qt::AlignCenter);
    m_window->setCentralWidget(label);
    m_window->setGeometry(80, 60, 960, 640);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    setOverlayHostWindow(m_window.get());
}

void TstWindowsWithoutCompositor::cleanup()
{
    ToastOverlay::instance().clear();
    Compositing::instance().setOverride(std::nullopt);
    setOverlayHostWindow(nullptr);
    m_window.reset();
}

void TstWindowsWithoutCompositor::followsTheCompositorSelection()
{
    Compositing& c = Compositing::instance();
    QVERIFY(!c.isActive()); // a bare X server
    QSignalSpy changed(&c, &Compositing::changed);
    {
        FakeCompositor compositor;
        QTRY_VERIFY(c.isActive());
        QCOMPARE(changed.count(), 1);
        // Windows made now are translucent.
        QMenu menu;
        menu.ensurePolished();
        QVERIFY(!isMaskedWindow(&menu));
        QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    }
    QTRY_VERIFY(!c.isActive());
    QCOMPARE(changed.count(), 2);
}

void TstWindowsWithoutCompositor::toastHasNoBlackMargin()
{
    ToastOverlay::instance().enqueue(ToastKind::Success, QStringLiteral("客服邮箱已复制"));
    QTRY_VERIFY(ToastOverlay::instance().currentView() && ToastOverlay::instance().currentView()->isVisible());
    ToastView* view = ToastOverlay::instance().currentView();
    QTRY_COMPARE(view->opacity(), 1.0);
    QVERIFY(isMaskedWindow(view));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_toast"))));
    QCOMPARE(blackPixels(screen, view->frameGeometry()), 0);
}

void TstWindowsWithoutCompositor::confirmDialogHasNoBlackMargin()
{
    ConfirmDialog* dialog = showConfirmDialog(
        m_window.get(), {.confirmLabel = QStringLiteral("确定"), .content = QStringLiteral("确定要退出登录吗？")}, {});
    QPointer<ConfirmDialog> alive = dialog;
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QVERIFY(isMaskedWindow(dialog));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_confirm_dialog"))));
    QCOMPARE(blackPixels(screen, dialog->frameGeometry()), 0);
    dialog->dismiss();
    QTRY_VERIFY(alive.isNull());
}

void TstWindowsWithoutCompositor::menuAndBubbleHaveNoBlackMargin()
{
    QMenu menu(m_window.get());
    menu.addAction(QStringLiteral("加入自选"));
    menu.addAction(QStringLiteral("模拟跟踪"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("设置提醒"));
    menu.popup(m_window->mapToGlobal(QPoint(200, 150)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QVERIFY(isMaskedWindow(&menu));
    QPointer<HoverBubble> bubble = HoverBubble::showBelow(m_window->centralWidget(), QStringLiteral("选择基准日期"), 0);
    QVERIFY(QTest::qWaitForWindowExposed(bubble));
    QVERIFY(isMaskedWindow(bubble));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_menu"))));
    QCOMPARE(blackPixels(screen, menu.frameGeometry()), 0);
    // The bubble is dark by design: only its margin must not be.
    const QRect b = bubble->frameGeometry();
    QCOMPARE(blackPixels(screen, QRect(b.left(), b.top(), b.width(), 4)), 0);
    menu.close();
    bubble->close();
}

void TstWindowsWithoutCompositor::translucentWindowsWouldPaintBlack()
{
    // The fault the masks prevent: a see-through toast on this server shows black corners.
    Compositing::instance().setOverride(true);
    ToastOverlay::instance().enqueue(ToastKind::Info, QStringLiteral("已保存"));
    QTRY_VERIFY(ToastOverlay::instance().currentView() && ToastOverlay::instance().currentView()->isVisible());
    ToastView* view = ToastOverlay::instance().currentView();
    QTRY_COMPARE(view->opacity(), 1.0);
    QVERIFY(!isMaskedWindow(view));
    const QImage screen = grabScreen();
    QVERIFY(blackPixels(screen, view->frameGeometry()) > 100);
}

int main(int argc, char** argv)
{
    test::reexecInside(kInsideXvfb, QStringLiteral("xvfb-run"), {"-a", "-s", "-screen 0 1280x800x24 -nolisten tcp"},
                       argc, argv, {{"QT_QPA_PLATFORM", "xcb"}});
    QApplication app(argc, argv);
    TstWindowsWithoutCompositor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_without_compositor.moc"
