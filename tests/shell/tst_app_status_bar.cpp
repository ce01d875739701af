// The status bar: level texts, what each width shows, the poll rules on the clock seam, the chip's
// popup and tap, against the development server's sentiment samples.
#include "config/app_config_store.h"
#include "net/api_client.h"
#include "net/connection_probe.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "shell/sentiment_level.h"
#include "shell/ui/app_status_bar.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_server.h"

#include <QMainWindow>
#include <QVBoxLayout>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {
// Monday 2025-12-15 10:00 and 20:00 in Asia/Shanghai.
constexpr std::int64_t kTradingMs = 1765764000000;
constexpr std::int64_t kEveningMs = 1765800000000;
} // namespace

class TstAppStatusBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void levelTexts_data();
    void levelTexts();
    void widths_data();
    void widths();
    void itemsNeverOverlap_data();
    void itemsNeverOverlap();
    void fetchFillsTheChipAndPopup();
    void oneRequestAtATime();
    void pollRules();
    void periodChangeRestartsOnlyWhenItChanged();
    void backgroundStopsClockAndPolls();
    void chipWithoutReadingTapFetchesAndOpens();
    void serverBackIsShownWithoutARequestOfTheUser();
    void noProbesInTheBackground();
    void screenshots();

private:
    AppStatusBar* makeBar(int width);
    int sentimentRequests() const;

    std::unique_ptr<test::TestEnv> m_env;
    ManualClock* m_clock = nullptr;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QMainWindow> m_window;
    int m_opened = 0;
    int m_requests = 0;
};

void TstAppStatusBar::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_clock = &m_env->useManualClock(kTradingMs);
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    AppTheme::instance().install();
    test::setTestTheme(false);
    AppConfigStore::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = qEnvironmentVariableIsSet("TAVO_LOG_DEV");
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(0));
    m_requests = 0;
    connect(m_server.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path) {
        if (path.contains(QLatin1String("app/market/sentiment")))
            ++m_requests;
    });
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(m_server->baseUrl());
    m_window = std::make_unique<QMainWindow>();
    m_opened = 0;
}

void TstAppStatusBar::cleanup()
{
    m_window.reset();
    ApiClient::instance().resetForTests();
    AppConfigStore::instance().resetForTests();
    m_server.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

AppStatusBar* TstAppStatusBar::makeBar(int width)
{
    auto* central = new QWidget;
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->addStretch(1);
    auto* bar = new AppStatusBar([this] { ++m_opened; });
    col->addWidget(bar);
    m_window->setCentralWidget(central);
    m_window->resize(width, 300);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("not exposed");
    return bar;
}

int TstAppStatusBar::sentimentRequests() const
{
    return m_requests;
}

void TstAppStatusBar::levelTexts_data()
{
    QTest::addColumn<double>("sni");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::newRow("20 greed") << 20.0 << QStringLiteral("贪婪 (+20.0%)") << int(SentimentLevel::Greed);
    QTest::newRow("50 extreme greed") << 50.0 << QStringLiteral("极度贪婪 (+50.0%)") << int(SentimentLevel::ExtremeGreed);
    QTest::newRow("-20 fear") << -20.0 << QStringLiteral("恐慌 (-20.0%)") << int(SentimentLevel::Fear);
    QTest::newRow("-50 extreme fear") << -50.0 << QStringLiteral("极度恐慌 (-50.0%)") << int(SentimentLevel::ExtremeFear);
    QTest::newRow("19.9 neutral") << 19.9 << QStringLiteral("中性 (+19.9%)") << int(SentimentLevel::Neutral);
    QTest::newRow("0 carries a plus") << 0.0 << QStringLiteral("中性 (+0.0%)") << int(SentimentLevel::Neutral);
    QTest::newRow("-0.04 keeps its minus") << -0.04 << QStringLiteral("中性 (-0.0%)") << int(SentimentLevel::Neutral);
    QTest::newRow("rounds half away") << 33.25 << QStringLiteral("贪婪 (+33.3%)") << int(SentimentLevel::Greed);
}

void TstAppStatusBar::levelTexts()
{
    QFETCH(double, sni);
    QFETCH(QString, text);
    QFETCH(int, level);
    QCOMPARE(sentimentLevelText(sni), text);
    QCOMPARE(int(sentimentLevelOf(sni)), level);
}

void TstAppStatusBar::widths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("name");
    QTest::addColumn<QString>("note");
    QTest::newRow("960") << 960 << true << QStringLiteral("风险提示：系统策略及数据仅供参考，不构成投资建议，入市需谨慎");
    QTest::newRow("959") << 959 << false << QStringLiteral("风险提示：数据仅供参考，不构成投资建议");
    QTest::newRow("820") << 820 << false << QStringLiteral("风险提示：数据仅供参考，不构成投资建议");
    QTest::newRow("819") << 819 << false << QString();
}

void TstAppStatusBar::widths()
{
    QFETCH(int, width);
    QFETCH(bool, name);
    QFETCH(QString, note);
    AppStatusBar* bar = makeBar(width);
    QTRY_COMPARE(bar->width(), width);
    QCOMPARE(bar->height(), AppStatusBar::kHeight);
    QCOMPARE(bar->showsProductName(), name);
    QCOMPARE(bar->riskNoteText(), note);
}

void TstAppStatusBar::itemsNeverOverlap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("textScale");
    for (double scale : {1.0, 1.2})
        for (int width : {960, 990, 1024, 1100, 1180, 1280, 1440, 1920})
            QTest::addRow("%d px, text %.1fx", width, scale) << width << scale;
}

// From the window's least width up, with the longest chip (a reading) and the larger text: the
// items stand apart, the note is kept, and nothing is painted between the name and the note.
void TstAppStatusBar::itemsNeverOverlap()
{
    QFETCH(int, width);
    QFETCH(double, textScale);
    test::setTestTheme(false, ThemeScheme::Standard, textScale);
    AppStatusBar* bar = makeBar(width);
    QTRY_COMPARE(bar->width(), width);
    QTRY_COMPARE(bar->samples().size(), 4);
    const StatusBarLayout l = bar->layoutItems();
    QList<QPair<QString, QRectF>> items = {{QStringLiteral("connection"), l.connection}, {QStringLiteral("chip"), l.chip}};
    if (l.showsName)
        items.append({QStringLiteral("name"), l.name});
    if (!l.note.isEmpty())
        items.append({QStringLiteral("note"), l.noteBox});
    items.append({QStringLiteral("clock"), l.clock});
    QVERIFY2(!l.note.isEmpty(), "the risk note gave way");
    for (int i = 0; i < items.size(); ++i) {
        QVERIFY(items[i].second.left() >= 0 && items[i].second.right() <= width);
        // Apart; the note, which moves, keeps the bar's gap to both neighbours.
        const bool note = i > 0 && (items[i].first == QLatin1String("note") || items[i - 1].first == QLatin1String("note"));
        if (i > 0)
            QVERIFY2(items[i - 1].second.right() + (note ? AppStatusBar::kItemGap : 0) <= items[i].second.left() + 0.01,
                     qPrintable(items[i - 1].first + QStringLiteral(" runs into ") + items[i].first));
    }
    // What is painted follows: the strip between the left group and the note holds only the bar.
    const QImage image = bar->grab().toImage();
    const QRectF before = l.showsName ? l.name : l.chip;
    const QColor fill = image.pixelColor(int(before.right()) + 4, image.height() / 2);
    const qreal dpr = image.devicePixelRatio();
    for (int x = int((before.right() + 2) * dpr); x < int((l.noteBox.left() - 2) * dpr); ++x)
        for (int y = int(3 * dpr); y < image.height() - int(2 * dpr); ++y)
            QVERIFY2(image.pixelColor(x, y) == fill, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    if (width == 1024)
        test::saveScreenshot(bar, QStringLiteral("status_bar_1024_text_%1").arg(textScale));
    test::setTestTheme(false);
}

void TstAppStatusBar::fetchFillsTheChipAndPopup()
{
    AppStatusBar* bar = makeBar(1200);
    QCOMPARE(bar->clockText(), QStringLiteral("10:00:00"));
    QVERIFY(bar->versionText().startsWith(QLatin1Char('v')));
    QTRY_COMPARE(bar->samples().size(), 4);
    QVERIFY(!bar->isRequestInFlight());
    QCOMPARE(bar->connectionText(), QStringLiteral("服务已连接"));
    const SentimentPoint sh = bar->samples().value(QStringLiteral("sh"));
    QCOMPARE(bar->chipText(), QStringLiteral("市场情绪(沪): ") + sentimentLevelText(sh.sni));
    QVERIFY(!sh.d.isEmpty()); // the server's own time of the sample
    // Hovering the chip: the popup, 140 px left of the pointer, its bottom 32 px above the window's.
    const QPoint at = bar->chipRect().center();
    QTest::mouseMove(bar, at);
    QTRY_VERIFY(bar->popup());
    SentimentMonitorPopup* popup = bar->popup();
    const QPoint pointer = bar->mapTo(m_window.get(), at);
    QCOMPARE(popup->x(), pointer.x() - 140);
    QCOMPARE(popup->geometry().bottom() + 1, m_window->height() - 32);
    const QStringList lines = popup->lines();
    QCOMPARE(lines.first(), QStringLiteral("全市场情绪监控 ") + bar->samples().first().d);
    QVERIFY(lines.at(1).startsWith(QStringLiteral("上海主板 (上证) ")));
    QVERIFY(lines.at(2).contains(QStringLiteral("亢奋: ")) && lines.at(2).contains(QStringLiteral("% | 恐慌: ")));
    // Leaving removes it.
    QTest::mouseMove(bar, QPoint(bar->width() - 5, 5));
    QTRY_VERIFY(!bar->popup());
}

void TstAppStatusBar::oneRequestAtATime()
{
    AppStatusBar* bar = makeBar(1200);
    QVERIFY(bar->isRequestInFlight()); // the first fetch of init
    bar->fetchSentiment();
    bar->fetchSentiment();
    QTRY_VERIFY(!bar->isRequestInFlight());
    QCOMPARE(sentimentRequests(), 1);
    // A failure clears the mark as well and keeps the reading.
    const auto before = bar->samples();
    m_server.reset();
    bar->fetchSentiment();
    QVERIFY(bar->isRequestInFlight());
    // The client repeats a transport failure once, after a pause on the clock seam.
    for (int i = 0; i < 50 && bar->isRequestInFlight(); ++i) {
        QTest::qWait(40);
        m_clock->advance(500);
    }
    QVERIFY(!bar->isRequestInFlight());
    QCOMPARE(bar->samples(), before);
}

void TstAppStatusBar::pollRules()
{
    AppStatusBar* bar = makeBar(1200);
    QTRY_VERIFY(!bar->samples().isEmpty());
    const int period = bar->pollPeriodSeconds();
    QCOMPARE(period, AppConfigStore::instance().sentimentPollSeconds());
    QCOMPARE(sentimentRequests(), 1);
    // Trading time: every tick fetches.
    m_clock->advance(period * 1000);
    QTRY_COMPARE(sentimentRequests(), 2);
    // Outside trading time with a reading: the ticks skip.
    m_clock->setNowMs(kEveningMs);
    m_clock->advance(period * 1000);
    m_clock->advance(period * 1000);
    QTest::qWait(100);
    QCOMPARE(sentimentRequests(), 2);
}

void TstAppStatusBar::periodChangeRestartsOnlyWhenItChanged()
{
    AppStatusBar* bar = makeBar(1200);
    const int restarts = bar->pollRestarts();
    Json doc = Json::object();
    doc["market_poll"] = Json{{"sentiment_poll_sec", AppConfigStore::instance().sentimentPollSeconds()}};
    QVERIFY(AppConfigStore::instance().parse(doc));
    QCOMPARE(bar->pollRestarts(), restarts);
    doc["market_poll"] = Json{{"sentiment_poll_sec", 45}};
    QVERIFY(AppConfigStore::instance().parse(doc));
    QCOMPARE(bar->pollRestarts(), restarts + 1);
    QCOMPARE(bar->pollPeriodSeconds(), 45);
}

void TstAppStatusBar::backgroundStopsClockAndPolls()
{
    AppStatusBar* bar = makeBar(1200);
    QTRY_VERIFY(!bar->samples().isEmpty());
    // The test drives the application state: the platform's own activation of the new window
    // must not land in the middle of it.
    QObject::disconnect(qApp, &QGuiApplication::applicationStateChanged, bar, nullptr);
    QTRY_VERIFY(!bar->isRequestInFlight());
    const int before = bar->pollFetches();
    bar->onApplicationStateChanged(Qt::ApplicationHidden);
    QVERIFY(!bar->isInForeground());
    m_clock->advance(bar->pollPeriodSeconds() * 1000);
    QTest::qWait(100);
    QCOMPARE(bar->pollFetches(), before);
    QCOMPARE(bar->clockText(), QStringLiteral("10:00:00")); // no ticks in the background
    // Back outside trading time with a reading: no request, but the clock jumps to now at once.
    m_clock->setNowMs(kEveningMs);
    bar->onApplicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!bar->isInForeground());
    bar->onApplicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(bar->clockText(), QStringLiteral("20:00:00"));
    QTest::qWait(100);
    QCOMPARE(bar->pollFetches(), before);
    // Back in trading time after the background: a fetch at once.
    m_clock->setNowMs(kTradingMs + 60000);
    bar->onApplicationStateChanged(Qt::ApplicationHidden);
    bar->onApplicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(bar->pollFetches(), before + 1);
}

// The server stops: the bar says so, and asks again after 3, 6, 12, 24, then every 30 s. It
// starts again on the same port: the next probe's answer turns the bar back to 服务已连接.
void TstAppStatusBar::serverBackIsShownWithoutARequestOfTheUser()
{
    AppStatusBar* bar = makeBar(1200);
    QTRY_VERIFY(!bar->samples().isEmpty() && !bar->isRequestInFlight());
    QObject::disconnect(qApp, &QGuiApplication::applicationStateChanged, bar, nullptr);
    ConnectionProbe* probe = bar->connectionProbe();
    QVERIFY(!probe->isWaiting());
    const quint16 port = m_server->port();
    m_server.reset();

    bar->fetchSentiment();
    QTRY_VERIFY(!ApiClient::instance().serverConnected().value());
    QCOMPARE(bar->connectionText(), QStringLiteral("服务已断开"));
    QVERIFY(probe->isWaiting());
    // (The fetch's one repeat goes out during the first wait, and fails too.)
    for (const std::int64_t wait : {3000, 6000, 12000, 24000, 30000, 30000}) {
        QCOMPARE(probe->delayMs(), wait);
        const int sent = probe->probesSent();
        m_clock->advance(wait - 1);
        QCOMPARE(probe->probesSent(), sent);
        m_clock->advance(1);
        QCOMPARE(probe->probesSent(), sent + 1);
        QTRY_VERIFY(!probe->isInFlight());
        QCOMPARE(bar->connectionText(), QStringLiteral("服务已断开"));
    }
    QVERIFY(!bar->isRequestInFlight());
    test::saveScreenshot(bar, QStringLiteral("status_bar_disconnected"));

    // Back on the same port: the next probe finds it, without any request of the user's.
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(port));
    int probes = 0;
    connect(m_server.get(), &dev::DevServer::requestServed, this, [&probes](const QString&, const QString& path) {
        probes += path.startsWith(QLatin1String("app/stock/list")) ? 1 : 0;
    });
    const int sent = probe->probesSent();
    m_clock->advance(probe->delayMs());
    QTRY_VERIFY(ApiClient::instance().serverConnected().value());
    QCOMPARE(probe->probesSent(), sent + 1);
    QVERIFY(probes >= 1);
    QCOMPARE(bar->connectionText(), QStringLiteral("服务已连接"));
    QVERIFY(!probe->isWaiting());
    QCOMPARE(probe->delayMs(), ConnectionProbe::kFirstDelayMs);
    // Connected, nothing more is asked, for longer than the longest wait (in steps, so that the
    // poll's own requests are answered before their deadlines come round).
    const int served = probes;
    for (std::int64_t ms = 0; ms < ConnectionProbe::kLongestDelayMs + 5000; ms += 500) {
        m_clock->advance(500);
        QTRY_VERIFY(!bar->isRequestInFlight());
    }
    QVERIFY(ApiClient::instance().serverConnected().value());
    QCOMPARE(probe->probesSent(), sent + 1);
    QCOMPARE(probes, served);
    test::saveScreenshot(bar, QStringLiteral("status_bar_reconnected"));
}

// In the background nothing goes out; back in front while unreachable, one probe goes at once.
void TstAppStatusBar::noProbesInTheBackground()
{
    AppStatusBar* bar = makeBar(1200);
    QTRY_VERIFY(!bar->samples().isEmpty() && !bar->isRequestInFlight());
    QObject::disconnect(qApp, &QGuiApplication::applicationStateChanged, bar, nullptr);
    ConnectionProbe* probe = bar->connectionProbe();
    m_server.reset();
    bar->fetchSentiment();
    QTRY_VERIFY(!ApiClient::instance().serverConnected().value());
    m_clock->advance(1000);
    QTRY_VERIFY(!bar->isRequestInFlight());
    bar->onApplicationStateChanged(Qt::ApplicationHidden);
    QVERIFY(!probe->isWaiting());
    m_clock->advance(120000);
    QCOMPARE(probe->probesSent(), 0);
    bar->onApplicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(probe->probesSent(), 1);
    QTRY_VERIFY(!probe->isInFlight());
    QVERIFY(probe->isWaiting());
}

void TstAppStatusBar::chipWithoutReadingTapFetchesAndOpens()
{
    m_server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/market/sentiment"));
    AppStatusBar* bar = makeBar(1200);
    QTRY_VERIFY(!bar->isRequestInFlight());
    QVERIFY(bar->samples().isEmpty());
    QCOMPARE(bar->chipText(), QStringLiteral("市场情绪: --"));
    // No reading: hovering shows no popup; a tap fetches and opens the large dialog.
    QTest::mouseMove(bar, bar->chipRect().center());
    QTest::qWait(50);
    QVERIFY(!bar->popup());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->chipRect().center());
    QCOMPARE(m_opened, 1);
    QTRY_COMPARE(bar->samples().size(), 4);
}

void TstAppStatusBar::screenshots()
{
    for (int width : {1200, 900, 800}) {
        AppStatusBar* bar = makeBar(width);
        QTRY_COMPARE(bar->samples().size(), 4);
        QTRY_COMPARE(bar->width(), width);
        test::saveScreenshot(bar, QStringLiteral("status_bar_%1").arg(width));
    }
    test::setTestTheme(true);
    AppStatusBar* bar = makeBar(1200);
    QTRY_COMPARE(bar->samples().size(), 4);
    QTest::mouseMove(bar, bar->chipRect().center());
    QTRY_VERIFY(bar->popup());
    test::saveScreenshot(m_window.get(), QStringLiteral("status_bar_popup_dark"));
    test::setTestTheme(false);
}

QTEST_MAIN(TstAppStatusBar)
#include "tst_app_status_bar.moc"
