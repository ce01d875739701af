// Toasts, every dialog of the app, menus and tooltips on an X server without a compositing
// manager: the test runs itself under a virtual X server (xvfb-run), grabs the whole screen and
// looks for the black rectangles that see-through window margins paint there, and for the opaque
// box a window cut to more than its card shows around the card. The screen images are kept.
#include "account/ui/forgot_password_dialog.h"
#include "account/ui/wechat_qr_login_dialog.h"
#include "account/wechat_settings.h"
#include "base/stock_code.h"
#include "market/overview/money_flow_timeline.h"
#include "market/overview/ui/sentiment_calendar_dialog.h"
#include "market/ui/theme_directory_dialog.h"
#include "market/ui/theme_stocks_dialog.h"
#include "net/api_client.h"
#include "platform/compositing.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "shell/ui/client_downloads_dialog.h"
#include "shell/ui/legal_document_dialog.h"
#include "shell/ui/manage_pinned_dialog.h"
#include "shell/ui/rename_strategy_dialog.h"
#include "shell/ui/settings_page.h"
#include "shell/ui/shell_dialog.h"
#include "shell/ui/top_search_box.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "stocks/ui/stock_search_dialog.h"
#include "store/local_database.h"
#include "strategy/editor/ui/strategy_explanation_dialog.h"
#include "strategy/editor/ui/strategy_explanation_sheet.h"
#include "store/session.h"
#include "store/user_data.h"
#include "support/recording_presenter.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"
#include "theme/ui/window_shape.h"
#include "tools/devserver/dev_server.h"
#include "watchlist/ui/group_sheet.h"
#include "watchlist/ui/move_stocks_in_dialog.h"
#include "watchlist/ui/move_to_group_dialog.h"
#include "watchlist/ui/new_group_dialog.h"
#include "watchlist/ui/rename_group_dialog.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/compact_date_field.h"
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
#include <QToolTip>
#include <QtTest>
#include <functional>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace tavo;

namespace {
const char* kInsideXvfb = "TAVO_TEST_INSIDE_XVFB";

// Pixels of the rectangle (global coordinates) that are black or nearly so.
int blackPixels(const QImage& screen, const QRect& area)
{
    // Clipping keeps pixelColor() inside the image. An area wholly off the screen leaves an empty
    // rectangle, so the loops don't run and the result is 0. Callers therefore wait until the
    // window is visible before they trust a count of 0.
    int n = 0;
    const QRect r = area.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            // All three channels must be at most 10: (10, 10, 10) counts, (11, 0, 0) does not. The
            // comparison adds 0 or 1.
            n += c.red() <= 10 && c.green() <= 10 && c.blue() <= 10;
        }
    }
    return n;
}

QImage grabScreen()
{
    // Pending paint events are handled first, so that the wait covers drawing already sent to the
    // server.
    QApplication::processEvents();
    QTest::qWait(150); // let the X server draw what was mapped
    // Window 0 is the whole screen, so the image holds what the server really shows, masks and
    // windows behind included. Rendering a single widget would not reveal a black margin.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// How each kind of dialog the app opens is opened over the window (the dialog returned).
using DialogOpener = std::function<BarrierDialog*(QMainWindow* window)>;

// Finds an open dialog of type T for openers that return nothing. Dialogs already closing are
// passed over, and null means there is none. With several matches the last in topLevelWidgets()
// wins, an order Qt does not promise to be that of creation, so ask for a specific type while
// another dialog is open.
template <class T>
T* newestDialog()
{
    T* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && !d->isClosing())
            found = d;
    return found;
}

// The table behind dialogsAreCutToTheirCard: each name labels a test row and ends the name of its
// screenshot, so names must be unique and fit for a file name. The list is built on first use and
// lives until exit, which keeps the references and row names handed out valid.
const QList<std::pair<const char*, DialogOpener>>& dialogOpeners()
{
    static const QList<std::pair<const char*, DialogOpener>> openers = {
        {"confirm", [](QMainWindow* w) -> BarrierDialog* {
             return showConfirmDialog(w, {.confirmLabel = QStringLiteral("确定"), .content = QStringLiteral("您确定要退出当前账号吗？")}, {});
         }},
        {"confirm_phrase", [](QMainWindow* w) -> BarrierDialog* {
             // Unlike the plain confirm entry, this one has a title, the danger flag and a phrase
             // to confirm, so a card with more content is measured too.
             return showConfirmDialog(w, {.confirmLabel = QStringLiteral("确认删除"),
                                          .content = QStringLiteral("删除账号将永久清除您的所有云端数据且无法恢复。"),
                                          .title = QStringLiteral("确认删除账号"), .danger = true,
                                          .confirmPhrase = QStringLiteral("确认删除")}, {});
         }},
        {"shell_placeholder", [](QMainWindow* w) -> BarrierDialog* {
             return openPlaceholderDialog(w, QStringLiteral("AccountCentreDialog"), QStringLiteral("账户中心"),
                                          QStringLiteral("查看账户信息、安全设置与登录方式。"), "person");
         }},
        {"settings", [](QMainWindow* w) -> BarrierDialog* {
             // showSettingsDialog's result is not used here. The dialog is looked up afterwards,
             // which works because cleanup closed the dialogs of the test before.
             showSettingsDialog(w);
             return newestDialog<BarrierDialog>();
         }},
        {"legal_document", [](QMainWindow* w) -> BarrierDialog* {
             showLegalDocumentDialog(w, 0);
             return newestDialog<LegalDocumentDialog>();
         }},
        {"client_downloads", [](QMainWindow* w) -> BarrierDialog* {
             showClientDownloadsDialog(w);
             return newestDialog<ClientDownloadsDialog>();
         }},
        {"rename_strategy", [](QMainWindow* w) -> BarrierDialog* {
             auto* d = new RenameStrategyDialog(w, QStringLiteral("均线金叉"));
             d->present();
             return d;
         }},
        {"manage_pinned", [](QMainWindow*) -> BarrierDialog* {
             auto* d = new ManagePinnedStrategiesDialog(nullptr);
             d->present();
             return d;
         }},
        {"stock_search", [](QMainWindow* w) -> BarrierDialog* { return showStockSearchDialog(w, {}); }},
        {"stock_kline", [](QMainWindow* w) -> BarrierDialog* {
             return showStockKlineDialog(w, QStringLiteral("000001"), QStringLiteral("平安银行"),
                                         {{QStringLiteral("000001"), QStringLiteral("平安银行")}});
         }},
        {"kline_detail", [](QMainWindow* w) -> BarrierDialog* {
             // The bare window from init has no search box, so one is made and kept hidden: only
             // its openStock() is needed. As a child of the central widget it goes with the
             // window.
             auto* box = w->findChild<TopSearchBox*>();
             if (!box) {
                 box = new TopSearchBox(nullptr, nullptr, w->centralWidget());
                 box->hide();
             }
             StockCode stock;
             stock.code = QStringLiteral("000001");
             stock.name = QStringLiteral("平安银行");
             box->openStock(stock);
             return newestDialog<BarrierDialog>();
         }},
        {"date_picker", [](QMainWindow* w) -> BarrierDialog* {
             auto* field = new CompactDateField({.date = QDate(2025, 12, 15), .height = 32}, w->centralWidget());
             field->move(200, 120);
             field->show();
             // The picker is read from the field only after openPicker() has run.
             field->openPicker();
             return field->picker();
         }},
        {"lookup_date_picker", [](QMainWindow* w) -> BarrierDialog* {
             // The base date of a stock's chart drops down under its field, over the chart.
             StockKlineDialog* chart = showStockKlineDialog(w, QStringLiteral("000001"), QStringLiteral("平安银行"),
                                                            {{QStringLiteral("000001"), QStringLiteral("平安银行")}});
             // The chart must be on screen and at the end of its transition before the field's
             // position is taken, or the picker could be compared with a place the field has since
             // left. Each null returned here fails the caller's check on the dialog.
             if (!QTest::qWaitForWindowExposed(chart) || !QTest::qWaitFor([chart] { return chart->transitionProgress() >= 1.0; }))
                 return nullptr;
             QTest::qWait(300);
             CompactDateField* field = chart->lookup()->dateField();
             field->openPicker();
             DatePickerDialog* picker = field->picker();
             // Taken in global coordinates, because field and picker panel are in different
             // windows.
             const QRect under(field->mapToGlobal(QPoint(0, 0)), field->size());
             if (!picker || picker->anchor() != field)
                 return nullptr;
             if (!QTest::qWaitForWindowExposed(picker))
                 return nullptr;
             const QPoint panel = picker->panel()->mapToGlobal(QPoint(0, 0));
             // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the row
             // below and 6 for the gap. A field at y 100 with height 32 has bottom 131, and the
             // panel must start at 138. The left edges must match exactly.
             if (panel.y() != under.bottom() + 1 + 6 || panel.x() != under.left()) {
                 qWarning("the picker is not under its field");
                 return nullptr;
             }
             return picker;
         }},
        {"adaptive_sheet", [](QMainWindow* w) -> BarrierDialog* {
             auto* content = new QLabel(QStringLiteral("把自选股移到其他分组，或新建分组。"));
             // The minimum size gives the sheet a card of some extent, whatever the label's text
             // would need.
             content->setMinimumSize(360, 200);
             auto* d = new AdaptiveSheetDialog(w, content, AdaptiveSheetParams{}, BarrierOptions{});
             d->present();
             return d;
         }},
        {"sentiment_calendar", [](QMainWindow* w) -> BarrierDialog* { return showSentimentCalendarDialog(w, {}, std::nullopt); }},
        {"theme_stocks", [](QMainWindow* w) -> BarrierDialog* {
             // Only the symbol, name and level are filled in; the other fields of the series keep
             // their defaults.
             ThemeFlowSeries series;
             series.themeSymbol = QStringLiteral("BK0477");
             series.themeName = QStringLiteral("酿酒行业");
             series.level = QStringLiteral("parent");
             return showThemeStocksDialog(w, series);
         }},
        {"theme_directory", [](QMainWindow* w) -> BarrierDialog* { return showThemeDirectoryDialog(w, QStringLiteral("all")); }},
        {"wechat_qr_login", [](QMainWindow* w) -> BarrierDialog* { return showWechatQrLoginDialog(w, {}); }},
        {"forgot_password", [](QMainWindow* w) -> BarrierDialog* { return showForgotPasswordDialog(w); }},
        {"strategy_explanation", [](QMainWindow* w) -> BarrierDialog* {
             // Empty rule trees are enough here, since the row checks the window's outline and not
             // the explanation's text.
             return StrategyExplanationDialog::show(w, RuleTrees{}, QStringLiteral("均线金叉"), false);
         }},
        {"strategy_explanation_sheet", [](QMainWindow* w) -> BarrierDialog* {
             return StrategyExplanationSheet::show(w, RuleTrees{}, QStringLiteral("均线金叉"), false);
         }},
        {"move_to_group", [](QMainWindow* w) -> BarrierDialog* {
             return showMoveToGroupDialog(w, {QStringLiteral("600036")}, QStringLiteral("默认"), {});
         }},
        {"rename_group", [](QMainWindow* w) -> BarrierDialog* { return showRenameGroupDialog(w, QStringLiteral("短线观察"), {}); }},
        {"new_group", [](QMainWindow* w) -> BarrierDialog* {
             WatchItem item;
             item.code = QStringLiteral("600036");
             item.name = QStringLiteral("招商银行");
             return showNewGroupDialog(w, {item}, {});
         }},
        {"move_stocks_in", [](QMainWindow* w) -> BarrierDialog* {
             WatchItem item;
             item.code = QStringLiteral("600036");
             item.name = QStringLiteral("招商银行");
             return showMoveStocksInDialog(w, {item}, {}, QStringLiteral("短线观察"));
         }},
        {"group_sheet", [](QMainWindow* w) -> BarrierDialog* {
             // This dialog is built directly, so present() has to be called before it is returned;
             // the caller waits for it to be exposed.
             auto* d = new GroupSheet(w, QStringLiteral("短线观察"), true);
             d->present();
             return d;
         }},
    };
    return openers;
}

// A stand-in compositing manager: another X client that owns the selection.
class FakeCompositor {
public:
    // Opens a connection of its own, so the application sees the selection taken by a different
    // client, as with a real manager. The selection belongs to the window made here and is held as
    // long as the connection lives.
    FakeCompositor()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        // An input-only window draws nothing, so it can own the selection without showing up in a
        // screen image.
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // 13 is the length of the name, which xcb takes without a terminator. The 0 before it has
        // the atom created if no client has used it yet. S0 stands for screen number 0.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, 13, "_NET_WM_CM_S0"), nullptr);
        xcb_set_selection_owner(m_conn, m_window, atom->atom, XCB_CURRENT_TIME);
        // xcb allocates replies with malloc and leaves freeing them to the caller.
        std::free(atom);
        // Requests wait in a buffer on the client's side, and nothing after this asks for a reply.
        // Without the flush the server might not hear of the new owner, and the test would wait in
        // vain.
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
    void dialogsAreCutToTheirCard_data();
    void dialogsAreCutToTheirCard();
    void nestedDialogDimsTheDialogBelow();
    void tooltipIsRounded();
    void translucentWindowsWouldPaintBlack();

private:
    // Shared by cleanup and the dialog test, which closes its dialog early to check that it is
    // really deleted.
    void closeDialogs();

    // Environment, server and presenter serve the whole run. Members are destroyed in reverse
    // order, so the environment goes last.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_server;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Replaced in init and dropped in cleanup, so no test inherits another's window.
    std::unique_ptr<QMainWindow> m_window;
};

void TstWindowsWithoutCompositor::initTestCase()
{
    // A skip in initTestCase skips all tests of the class, so on another platform none of them
    // runs without the setup below.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (xvfb-run is missing)");
    m_env = std::make_unique<test::TestEnv>();
    // A fixed brightness keeps the desktop's own setting from changing the colours the pixel
    // checks compare.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    test::setTestTheme(false);
    AppTheme::instance().install();
    ToastOverlay::instance().install();
    // The dialogs that load something load it from the development server; failures are recorded,
    // not shown as toasts over the screen images.
    m_presenter = test::RecordingPresenter::install();
    UserData::resetToDefaults();
    Session::setToken(QStringLiteral("dev-token"));
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    // Port 0 leaves the choice of a free port to the system, so the base URL is read only once the
    // server listens.
    QVERIFY(m_server->listen(0));
    ApiClient::setBaseUrl(m_server->baseUrl());
    WechatSettings::install(WechatSettings::forDevelopmentServer(m_server->baseUrl()));
}

void TstWindowsWithoutCompositor::init()
{
    m_window = std::make_unique<QMainWindow>();
    auto* label = new QLabel(QStringLiteral("自选股"));
    label->setAlignment(Qt::AlignCenter);
    m_window->setCentralWidget(label);
    // The window fits on the 1600 by 1000 screen that main asks for: it reaches 40 + 1400 = 1440
    // across and 30 + 900 = 930 down. Its even background is what the pixel checks expect to find
    // behind a card.
    m_window->setGeometry(40, 30, 1400, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    setOverlayHostWindow(m_window.get());
}

// The short wait lets the event loop run, so that deletions put off until later can happen before
// the next step.
void TstWindowsWithoutCompositor::closeDialogs()
{
    BarrierDialog::closeAllNow();
    QTest::qWait(50);
}

// Runs after failed tests too, so whatever a test left open goes here. Dialogs and toasts go
// before the window they lie over, the override is lifted so the next test sees the server's real
// state, and the overlay host is reset before its window is deleted.
void TstWindowsWithoutCompositor::cleanup()
{
    closeDialogs();
    ToastOverlay::instance().clear();
    Compositing::instance().setOverride(std::nullopt);
    setOverlayHostWindow(nullptr);
    m_window.reset();
}

void TstWindowsWithoutCompositor::followsTheCompositorSelection()
{
    Compositing& c = Compositing::instance();
    QVERIFY(!c.isActive()); // a bare X server
    // The spy is set up before the selection is taken, so the first change is counted. One signal
    // is expected for gaining the manager and one for losing it, hence 1 and then 2.
    QSignalSpy changed(&c, &Compositing::changed);
    {
        FakeCompositor compositor;
        QTRY_VERIFY(c.isActive());
        QCOMPARE(changed.count(), 1);
        // Windows made now are translucent.
        QMenu menu;
        // Polishing applies the style to the menu without showing it, which is enough for the mask
        // and the attribute to be checked.
        menu.ensurePolished();
        QVERIFY(!isMaskedWindow(&menu));
        QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    }
    // The block's end destroyed the menu first and then the compositor. The server reports the
    // lost selection a little later, so the state is polled.
    QTRY_VERIFY(!c.isActive());
    QCOMPARE(changed.count(), 2);
}

void TstWindowsWithoutCompositor::toastHasNoBlackMargin()
{
    ToastOverlay::instance().enqueue(ToastKind::Success, QStringLiteral("客服邮箱已复制"));
    // The view is tested for null first, because a queued toast need not have its view at once.
    QTRY_VERIFY(ToastOverlay::instance().currentView() && ToastOverlay::instance().currentView()->isVisible());
    ToastView* view = ToastOverlay::instance().currentView();
    // The image is taken only at full opacity, so it shows the toast's final look and not a step
    // of its fade.
    QTRY_COMPARE(view->opacity(), 1.0);
    QVERIFY(isMaskedWindow(view));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_toast"))));
    // The whole frame is counted, text and icon included, so this also relies on the toast itself
    // drawing nothing as dark as the threshold.
    QCOMPARE(blackPixels(screen, view->frameGeometry()), 0);
}

void TstWindowsWithoutCompositor::confirmDialogHasNoBlackMargin()
{
    ConfirmDialog* dialog = showConfirmDialog(
        m_window.get(), {.confirmLabel = QStringLiteral("确定"), .content = QStringLiteral("确定要退出登录吗？")}, {});
    // Becomes null when the dialog is deleted, which lets the end of the test tell a deleted
    // dialog from a merely hidden one.
    QPointer<ConfirmDialog> alive = dialog;
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QVERIFY(isMaskedWindow(dialog));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_confirm_dialog"))));
    QCOMPARE(blackPixels(screen, dialog->frameGeometry()), 0);
    // Dismissing does not delete the dialog on the spot, so its end is awaited with a retry.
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
    // Menu and bubble are open together, so one screen image serves both checks. The guarded
    // pointer notices if the bubble is deleted meanwhile.
    QPointer<HoverBubble> bubble = HoverBubble::showBelow(m_window->centralWidget(), QStringLiteral("选择基准日期"), 0);
    QVERIFY(QTest::qWaitForWindowExposed(bubble));
    QVERIFY(isMaskedWindow(bubble));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_menu"))));
    QCOMPARE(blackPixels(screen, menu.frameGeometry()), 0);
    // The bubble is dark by design: only its margin must not be.
    const QRect b = bubble->frameGeometry();
    // Only the top 4 rows over the full width are counted, which keeps the bubble's dark body out
    // of the result.
    QCOMPARE(blackPixels(screen, QRect(b.left(), b.top(), b.width(), 4)), 0);
    menu.close();
    bubble->close();
}

void TstWindowsWithoutCompositor::dialogsAreCutToTheirCard_data()
{
    // The row carries an index, not the opener, because a test column needs a type known to Qt's
    // meta-type system.
    QTest::addColumn<int>("index");
    for (int i = 0; i < dialogOpeners().size(); ++i)
        QTest::newRow(dialogOpeners()[i].first) << i;
}

// The window of every dialog is cut to the outline of the card it draws: what lies around the card
// (its shadow room, the corners outside its radius) shows the window behind, never a box.
void TstWindowsWithoutCompositor::dialogsAreCutToTheirCard()
{
    QFETCH(int, index);
    const auto& [name, open] = dialogOpeners()[index];
    QPointer<BarrierDialog> dialog = open(m_window.get());
    // Openers return null when their dialog did not come up or sits in the wrong place, so that
    // ends the row here.
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QTest::qWait(300); // what the dialog loads has come
    QVERIFY(isMaskedWindow(dialog));
    QVERIFY2(dialog->cardWidget(), "the dialog's card does not tell its outline");

    // The card as it draws itself, not as the dialog cuts its window.
    QWidget* cardWidget = dialog->cardWidget();
    // The outline comes in the card widget's own coordinates. mapTo() shifts it into the dialog's,
    // the ones mask() uses, so the two can be compared. The cast holds only for a card that
    // implements CardOutline.
    const QPainterPath card = dynamic_cast<const CardOutline*>(cardWidget)->cardOutline().translated(
        QPointF(cardWidget->mapTo(dialog.data(), QPoint(0, 0))));
    const QRect outline = card.boundingRect().toAlignedRect();
    QVERIFY(!outline.isEmpty());
    // The bounding box of the mask is the furthest the visible window reaches.
    const QRect cut = dialog->mask().boundingRect();
    // One pixel of slack on each side allows for rounding of fractional edges. A card box at 40,40
    // of 400 by 300 lets the cut start at 39,39 and measure up to 402 by 302. A cut smaller than
    // the card passes here.
    QVERIFY2(outline.adjusted(-1, -1, 1, 1).contains(cut),
             qPrintable(QStringLiteral("window cut %1,%2 %3x%4 beyond the card %5,%6 %7x%8")
                            .arg(cut.x()).arg(cut.y()).arg(cut.width()).arg(cut.height())
                            .arg(outline.x()).arg(outline.y()).arg(outline.width()).arg(outline.height())));

    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_dialog_") + QLatin1String(name))));
    // Read before the dialog is hidden, because it places the probes in both images.
    const QRect frame = dialog->frameGeometry();
    // What lies behind the dialog (its barrier still there): the dialog's window hidden a moment.
    dialog->hide();
    const QImage behind = grabScreen();
    // The corners and the middle of each side, just inside the window.
    const int w = frame.width();
    const int h = frame.height();
    // Probes are relative to the window. For a window of 500 by 400 they include 1,1 and 498,398
    // at corners, and 2,200 and 250,397 at the middle of sides.
    QList<QPoint> probes = {{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}, {2, h / 2}, {w - 3, h / 2}, {w / 2, 2}, {w / 2, h - 3}};
    // Inside the corners of the card's box, outside its rounding (a cut with a smaller radius
    // leaves them opaque).
    probes << outline.topLeft() + QPoint(4, 4) << outline.topRight() + QPoint(-4, 4) << outline.bottomLeft() + QPoint(4, -4)
           << outline.bottomRight() + QPoint(-4, -4);
    // Counts the probes really compared, so that a card covering all of them can't pass without a
    // check.
    int outside = 0;
    for (const QPoint& at : probes) {
        // A probe is dropped if its centre or the 3 by 3 block around it touches the card, since
        // smoothed edge pixels match neither side. For the probe 4,4 inside a corner, the block
        // reaches to 6,6. With radius 24 that point is about 25.5 from the arc's centre, so it is
        // compared; with radius 16 it is about 14.1 away, so the probe is skipped.
        if (card.contains(QPointF(at) + QPointF(0.5, 0.5)) || card.intersects(QRectF(at - QPoint(1, 1), QSizeF(3, 3))))
            continue;
        ++outside;
        // The same screen pixel must look alike with the dialog shown and hidden, barrier
        // included. Exact equality works because nothing is blended there: a masked-out pixel is
        // not part of the window.
        QCOMPARE(screen.pixelColor(frame.topLeft() + at), behind.pixelColor(frame.topLeft() + at));
    }
    QVERIFY(outside > 0); // every card is inset or rounded
    closeDialogs();
    // Closing must end in deletion, or a dialog left over could be found by a later row's
    // newestDialog().
    QTRY_VERIFY(dialog.isNull());
}

// A dialog opened from a dialog lays its own barrier over the card of the one below.
void TstWindowsWithoutCompositor::nestedDialogDimsTheDialogBelow()
{
    showSettingsDialog(m_window.get());
    // Only the settings dialog is open at this point, so the base type is enough. Further down the
    // legal dialog is asked for by its own type.
    QPointer<BarrierDialog> settings = newestDialog<BarrierDialog>();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QTRY_COMPARE(settings->transitionProgress(), 1.0);
    const QRect settingsFrame = settings->frameGeometry();
    // The settings card undimmed, the reference for the brightness comparison.
    const QImage before = grabScreen();
    // Opened from the settings page as its row does.
    showLegalDocumentDialog(settings->findChild<SettingsPage*>(), 0);
    QPointer<LegalDocumentDialog> legal = newestDialog<LegalDocumentDialog>();
    QVERIFY(legal);
    QVERIFY(QTest::qWaitForWindowExposed(legal));
    QTRY_COMPARE(legal->transitionProgress(), 1.0);
    // Exactly one barrier is expected, as a child of the settings dialog. It therefore lies inside
    // that window and is cut with it, and the click below can use the settings dialog's
    // coordinates.
    QCOMPARE(legal->coverBarriers().size(), 1);
    QCOMPARE(legal->coverBarriers().first()->parentWidget(), settings.data());
    const QImage after = grabScreen();
    QVERIFY(after.save(test::screenshotPath(QStringLiteral("no_compositor_nested_dialogs"))));
    // A point of the settings card that the legal card does not cover is dimmed.
    const QRect legalFrame = legal->frameGeometry();
    // First choice is the middle of the settings card, 40 pixels down. If the legal dialog covers
    // that, a point 40 pixels in from the left at half height is used. The checks after it make
    // sure the point is free of the legal dialog and on the settings card, not in its margin.
    QPoint probe = settingsFrame.topLeft() + QPoint(settingsFrame.width() / 2, 40);
    if (legalFrame.contains(probe))
        probe = QPoint(settingsFrame.left() + 40, settingsFrame.center().y());
    QVERIFY(!legalFrame.contains(probe));
    QVERIFY(settings->cardShape().contains(QPointF(settings->mapFromGlobal(probe))));
    const QColor was = before.pixelColor(probe);
    const QColor now = after.pixelColor(probe);
    // The probe must lose more than 40 percent of its lightness: from 250 it has to fall below
    // 150. A failure prints both colours.
    QVERIFY2(now.lightness() < was.lightness() * 0.6,
             qPrintable(QStringLiteral("%1 → %2").arg(was.name(), now.name())));
    // A click on the dimmed card closes the legal notice, not a settings row.
    QTest::mouseClick(legal->coverBarriers().first(), Qt::LeftButton, {}, settings->mapFromGlobal(probe));
    QTRY_VERIFY(legal.isNull());
    // Closing the upper dialog must leave the lower one open and not on its way out.
    QVERIFY(settings && settings->isVisible() && !settings->isClosing());
    // The barrier has to leave with the dialog that laid it, or the settings card would stay
    // dimmed and take no clicks.
    QTRY_VERIFY(settings->findChildren<DialogBarrier*>().isEmpty());
}

void TstWindowsWithoutCompositor::tooltipIsRounded()
{
    QToolTip::showText(m_window->mapToGlobal(QPoint(300, 300)), QStringLiteral("选择基准日期"), m_window->centralWidget());
    QWidget* tip = nullptr;
    // Qt's tooltip label is a private class, so it is recognised by its class name. The search is
    // repeated on each try until a visible one turns up, because the label can appear late.
    QTRY_VERIFY((tip = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    }()));
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    QVERIFY(isMaskedWindow(tip));
    const QImage screen = grabScreen();
    QVERIFY(screen.save(test::screenshotPath(QStringLiteral("no_compositor_tooltip"))));
    const QRect r = tip->frameGeometry();
    // The corner pixel shows the window behind; the middle of an edge is the tip's own fill.
    const QColor behind = screen.pixelColor(r.topLeft() - QPoint(3, 3));
    // The colour sampled 3 pixels outside the top left corner stands for the background at both
    // corners, which works because the main window is evenly filled there. A corner pixel of
    // another colour means the mask left it in.
    QCOMPARE(screen.pixelColor(r.topLeft()), behind);
    QCOMPARE(screen.pixelColor(r.bottomRight()), behind);
    // Shows that the tip is really drawn; otherwise the two corner checks would also pass on an
    // empty spot. It looks one row below the top edge.
    QVERIFY(screen.pixelColor(QPoint(r.center().x(), r.top() + 1)) != behind);
    QToolTip::hideText();
}

void TstWindowsWithoutCompositor::translucentWindowsWouldPaintBlack()
{
    // The fault the masks prevent: a see-through toast on this server shows black corners.
    Compositing::instance().setOverride(true);
    // The override comes before the toast is queued, so that the toast's window is made as if a
    // compositing manager were running. cleanup lifts it again.
    ToastOverlay::instance().enqueue(ToastKind::Info, QStringLiteral("已保存"));
    QTRY_VERIFY(ToastOverlay::instance().currentView() && ToastOverlay::instance().currentView()->isVisible());
    ToastView* view = ToastOverlay::instance().currentView();
    QTRY_COMPARE(view->opacity(), 1.0);
    QVERIFY(!isMaskedWindow(view));
    const QImage screen = grabScreen();
    // This is the counter-check for the tests that expect a count of 0: it shows that
    // blackPixels() and the screen grab do detect black margins on this server. The limit of 100
    // keeps a few dark pixels in the toast's own drawing from being enough.
    QVERIFY(blackPixels(screen, view->frameGeometry()) > 100);
}

int main(int argc, char** argv)
{
    // Comes before QApplication, because Qt picks its platform plugin when that object is made.
    // The -a option has xvfb-run look for a free display number, so parallel runs don't collide,
    // and the screen has 24-bit colour and room for the main window.
    test::reexecInside(kInsideXvfb, QStringLiteral("xvfb-run"), {"-a", "-s", "-screen 0 1600x1000x24 -nolisten tcp"},
                       argc, argv, {{"QT_QPA_PLATFORM", "xcb"}});
    QApplication app(argc, argv);
    TstWindowsWithoutCompositor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_without_compositor.moc"
