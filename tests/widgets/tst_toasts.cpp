/*
 * Checks toasts from the call that asks for one to the card on screen. The toast functions go
 * through the installed presenter, normally the overlay, which shows one card at a time and queues
 * the rest. A manual clock drives the timing, so seconds of fading and waiting pass in an instant
 * and can be checked to the millisecond. The overlay and the theme controller are singletons, so
 * cleanup has to empty and reset them after every test. The last test saves pictures of the cards
 * for looking at.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "base/toast.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/toast_overlay.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "theme/theme_controller.h"
#include "theme/ui/app_theme.h"
#include "support/recording_presenter.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

// Lets the data table carry the kind as a column and QFETCH read it back.
Q_DECLARE_METATYPE(tavo::ToastKind)

class TstToasts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void kindFromColour_data();
    void kindFromColour();
    void queueShowsInOrderNoneDropped();
    void cardContent();
    void screenshots();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
    // Not owned here. It points at the clock from m_env, so init has to fetch it anew each time,
    // after cleanup has destroyed the old environment.
    ManualClock* m_clock = nullptr;
};

// Rebuilds everything before each test and each data row. The store needs the directory of m_env,
// so the environment comes first, and the manual clock is in place before a test can ask for a
// toast.
void TstToasts::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    // A fixed brightness keeps the colours from depending on the setting of the machine that runs
    // the test.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    ThemeController::instance().setThemeMode(ThemeMode::Light);
    AppTheme::instance().install();
    m_clock = &m_env->useManualClock();
    ToastOverlay::instance().install();
}

// Takes things down in the opposite order. The overlay is emptied while its clock still exists,
// the theme is reset while Preferences still has a store, and the environment goes last because
// the store's file lies in its directory.
void TstToasts::cleanup()
{
    ToastOverlay::instance().clear();
    UiPresenter::install(nullptr);
    ThemeController::instance().setThemeMode(ThemeMode::System);
    ThemeController::instance().setScheme(ThemeScheme::Standard);
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

// The colour has to match a known one exactly, alpha included. 0x80F44336 is the known red at half
// opacity and F44337 is one step away in blue; both fall back to Info, as does having no colour at
// all.
void TstToasts::kindFromColour_data()
{
    QTest::addColumn<std::optional<QColor>>("color");
    QTest::addColumn<ToastKind>("type");
    // fromRgba keeps the alpha byte, which the plain QColor constructor for a QRgb ignores; the
    // half-opacity row depends on it.
    auto c = [](QRgb v) { return std::optional<QColor>(QColor::fromRgba(v)); };
    QTest::newRow("none") << std::optional<QColor>() << ToastKind::Info;
    QTest::newRow("red F44336") << c(0xFFF44336) << ToastKind::Error;
    QTest::newRow("rose F43F5E") << c(0xFFF43F5E) << ToastKind::Error;
    QTest::newRow("green 4CAF50") << c(0xFF4CAF50) << ToastKind::Success;
    QTest::newRow("emerald 10B981") << c(0xFF10B981) << ToastKind::Success;
    QTest::newRow("orange FF9800 (API errors)") << c(0xFFFF9800) << ToastKind::Warning;
    QTest::newRow("amber FFC107") << c(0xFFFFC107) << ToastKind::Warning;
    QTest::newRow("amber F59E0B") << c(0xFFF59E0B) << ToastKind::Warning;
    QTest::newRow("red at half opacity") << c(0x80F44336) << ToastKind::Info;
    QTest::newRow("another red") << c(0xFFF44337) << ToastKind::Info;
    QTest::newRow("blue") << c(0xFF2563EB) << ToastKind::Info;
}

void TstToasts::kindFromColour()
{
    QFETCH(std::optional<QColor>, color);
    QFETCH(ToastKind, type);
    QCOMPARE(toastKindForColor(color), type);
    // The general entry point shows that kind, through the installed presenter.
    auto recorder = test::RecordingPresenter::install();
    showToast(QStringLiteral("提示"), color);
    QCOMPARE(recorder->events.size(), 1);
    QCOMPARE(recorder->events.first().kind, type);
    QCOMPARE(recorder->events.first().text, QStringLiteral("提示"));
    test::RecordingPresenter::uninstall();
    // Puts the overlay back as presenter, the state that init had set up before the recorder took
    // its place.
    ToastOverlay::instance().install();
}

// Checks order and timing together. A toast takes 200 ms to fade in, stays for 3000 and fades out
// for 200; then 100 ms pass before the next one, so they start 3500 ms apart.
void TstToasts::queueShowsInOrderNoneDropped()
{
    auto& overlay = ToastOverlay::instance();
    QWidget host;
    host.resize(800, 600);
    host.show();
    setOverlayHostWindow(&host);

    // One line of the log: shown or hidden, the time in ms since the start of the test, and the
    // text.
    struct Event {
        bool shown;
        std::int64_t at;
        QString message;
    };
    QList<Event> events;
    const std::int64_t start = m_clock->monotonicMs();
    // Serves as the context of both connections. The overlay outlives this test, and when the
    // listener is destroyed the connections go with it, before the log that the lambdas write
    // into.
    QObject listener;
    connect(&overlay, &ToastOverlay::toastShown, &listener,
        [&](ToastKind, const QString& m) { events << Event{true, m_clock->monotonicMs() - start, m}; });
    connect(&overlay, &ToastOverlay::toastHidden, &listener,
        [&](ToastKind, const QString& m) { events << Event{false, m_clock->monotonicMs() - start, m}; });

    // Three in one go, through the three kinds of entry point.
    showSuccessToast(QStringLiteral("客服邮箱已复制"));
    showToast(QStringLiteral("网络连接失败"), QColor::fromRgba(0xFFFF9800));
    showInfoToast(QStringLiteral("已加入自选"));
    // The first toast is up at once, so only the other two are pending.
    QCOMPARE(overlay.currentType(), std::optional<ToastKind>(ToastKind::Success));
    QCOMPARE(overlay.pendingCount(), 2);
    QVERIFY(overlay.currentView() && overlay.currentView()->isVisible());

    // Centred over the host window.
    const QRect card = overlay.currentView()->cardRect().translated(overlay.currentView()->pos());
    // One pixel is allowed because the centre of a rectangle with an even side is rounded to a
    // whole pixel.
    QVERIFY(std::abs(card.center().x() - host.mapToGlobal(host.rect().center()).x()) <= 1);
    QVERIFY(std::abs(card.center().y() - host.mapToGlobal(host.rect().center()).y()) <= 1);

    m_clock->advance(3399); // 200 fade in + 3000 shown + 199 of the fade out
    QCOMPARE(overlay.currentMessage(), QStringLiteral("客服邮箱已复制"));
    m_clock->advance(1);
    QVERIFY(!overlay.isShowing());
    // A toast asked for during the interval waits its turn too.
    showErrorToast(QStringLiteral("保存失败"));
    m_clock->advance(99);
    QVERIFY(!overlay.isShowing());
    // The clock now stands at 3500: 3399 + 1 to the end of the fade, then 99 + 1 for the interval.
    m_clock->advance(1);
    QCOMPARE(overlay.currentType(), std::optional<ToastKind>(ToastKind::Warning));
    // Runs the remaining three toasts in one jump, from 3500 to 14000. The last one starts at
    // 10500 and is gone at 13900. The log below still expects each event at its own time, so the
    // clock has to fire what falls due in order within the jump.
    m_clock->advance(3500 * 3);
    QVERIFY(!overlay.isShowing());
    QCOMPARE(overlay.pendingCount(), 0);

    const QStringList order = {QStringLiteral("客服邮箱已复制"), QStringLiteral("网络连接失败"), QStringLiteral("已加入自选"),
                               QStringLiteral("保存失败")};
    QCOMPARE(events.size(), 8);
    for (int i = 0; i < 4; ++i) {
        const Event& shown = events[2 * i];
        const Event& hidden = events[2 * i + 1];
        QVERIFY(shown.shown && !hidden.shown);
        QCOMPARE(shown.message, order[i]);
        QCOMPARE(hidden.message, order[i]);
        // For i = 2 the toast appears at 7000 and is hidden at 10400.
        QCOMPARE(shown.at, 3500 * i);            // one after another, 100 ms apart
        QCOMPARE(hidden.at - shown.at, 3400);    // 3000 ms on screen between the fades
    }
    // The host is a local, so the overlay must not keep a pointer to it after this function.
    setOverlayHostWindow(nullptr);
}

// Builds the cards directly, without the overlay or its queue. The error card is made under the
// light theme and read again after the switch to dark, so its accent must follow the theme and not
// be fixed at construction.
void TstToasts::cardContent()
{
    ToastView error(ToastKind::Error, QStringLiteral("保存失败"));
    QCOMPARE(error.accentColor(), QColor::fromRgba(0xFFF43F5E)); // the light theme's error colour
    ThemeController::instance().setThemeMode(ThemeMode::Dark);
    QCOMPARE(error.accentColor(), QColor::fromRgba(0xFFFF5252));
    QCOMPARE(ToastView(ToastKind::Info, QString()).accentColor(), QColor::fromRgba(0xFF38BDF8)); // primary
    QCOMPARE(ToastView(ToastKind::Success, QString()).accentColor(), QColor::fromRgba(0xFF10B981));
    QCOMPARE(ToastView(ToastKind::Warning, QString()).accentColor(), QColor::fromRgba(0xFFF59E0B));

    // An empty message leaves a card with only the icon; a long one wraps instead of growing wide.
    ToastView empty(ToastKind::Info, QString());
    ToastView shortOne(ToastKind::Info, QStringLiteral("已复制"));
    ToastView longOne(ToastKind::Info, QString(QStringLiteral("行情数据加载较慢，请稍后重试。")).repeated(6));
    QVERIFY(empty.cardRect().width() < shortOne.cardRect().width());
    // Padding, icon and padding make 52. The gap of 10 before the text has to go too when there is
    // no text.
    QCOMPARE(empty.cardRect().width(), 16 + 20 + 16);
    // The text may take at most 360, so with the gap the card ends at 422 and the rest of the
    // message goes into more lines.
    QVERIFY(longOne.cardRect().width() <= 16 + 20 + 10 + 360 + 16);
    QVERIFY(longOne.cardRect().height() > shortOne.cardRect().height());
}

// Saves one picture per kind and theme, such as toast_error_dark. Nothing is compared with a
// reference; the test fails only if the window is not exposed, no card appears or an image cannot
// be saved.
void TstToasts::screenshots()
{
    // Each kind over a sample screen, light and dark; the card shows the content behind it frosted.
    const QList<QPair<ToastKind, QString>> kinds = {{ToastKind::Success, QStringLiteral("客服邮箱已复制")},
        {ToastKind::Error, QStringLiteral("删除失败：策略正在回测中")}, {ToastKind::Warning, QStringLiteral("网络连接超时，请检查网络后重试")},
        {ToastKind::Info, QStringLiteral("已加入自选分组「长线」")}};
    for (bool dark : {false, true}) {
        ThemeController::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QWidget host;
        host.setAutoFillBackground(true);
        auto* col = new QVBoxLayout(&host);
        for (int i = 0; i < 6; ++i) {
            auto* row = new QLabel(QStringLiteral("600519 贵州茅台    1,688.00    +1.25%    成交 52.3 亿"));
            row->setStyleSheet(QStringLiteral("font-size: 15px; padding: 6px;"));
            col->addWidget(row);
        }
        auto* button = new QPushButton(QStringLiteral("开始回测"));
        button->setProperty(kButtonVariantProperty, "filled");
        col->addWidget(button);
        host.resize(520, 330);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        setOverlayHostWindow(&host);
        for (const auto& [type, text] : kinds) {
            ToastOverlay::instance().enqueue(type, text);
            ToastView* view = ToastOverlay::instance().currentView();
            QVERIFY(view);
            // The manual clock is not advanced here, so the fade in would not proceed; full
            // opacity is set directly.
            view->setOpacity(1);
            QImage shot = host.grab().toImage();
            QPainter p(&shot);
            // The host's own picture does not contain the card, so it is painted on top. The
            // view's position is in screen coordinates and has to be mapped into the host first.
            p.drawImage(host.mapFromGlobal(view->pos()), view->grab().toImage());
            // The painter has to finish before the image is saved.
            p.end();
            const char* names[] = {"success", "error", "warning", "info"};
            // int(type) is the index into names, so their order has to match the values of
            // ToastKind. A new kind needs an entry here, or the index runs past the end.
            QVERIFY(shot.save(test::screenshotPath(QStringLiteral("toast_%1_%2").arg(names[int(type)], dark ? "dark" : "light"))));
            // Empties the overlay so that the next kind is shown at once instead of waiting behind
            // this one.
            ToastOverlay::instance().clear();
        }
        // The host is destroyed at the end of each pass, so the overlay has to drop it before
        // that.
        setOverlayHostWindow(nullptr);
    }
}

QTEST_MAIN(TstToasts)
#include "tst_toasts.moc"
