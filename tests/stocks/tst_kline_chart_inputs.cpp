// A chart page in miniature: the loader feeds the real chart panel through klineChartInputs,
// against the development server: the reset key, the target bar's candle, the marked dates, the
// crosshair and the left edge going back into the loader.
#include "net/api_client.h"
#include "recording_presenter.h"
#include "stocks/ui/kline_chart_inputs.h"
#include "store/local_database.h"
#include "store/session.h"
#include "test_env.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_server.h"
#include "ui_test_helpers.h"

#include <QtTest>

using namespace tavo;

namespace {
class Page : public QWidget, public KlineLoaderHost {
public:
    Page()
    {
        setStyleSheet(QStringLiteral("background: %1;").arg(ThemeTokens::current().cardColor.name(QColor::HexArgb)));
        panel = new KlineChartPanel(klineChartInputs(loader, extras()), nullptr, this);
        resize(1000, 560);
    }
    KlineChartExtras extras() const { return KlineChartExtras{{QStringLiteral("2024-06-07")}, {}, std::nullopt}; }
    void klineStateChanged() override
    {
        ++rebuilds;
        panel->setInputs(klineChartInputs(loader, extras()));
    }
    void resizeEvent(QResizeEvent*) override { panel->setGeometry(rect()); }
    KlineLoader loader{this, {}, this};
    KlineChartPanel* panel = nullptr;
    int rebuilds = 0;
};
} // namespace

class TestKlineChartInputs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loaderFeedsThePanel();
};

void TestKlineChartInputs::loaderFeedsThePanel()
{
    test::TestEnv env;
    auto presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    Session::setToken(QStringLiteral("t"));
    KlineLoader::clearCacheForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());
    test::setTestTheme(true);
    {
        Page page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.panel->inputs().chartKey.isEmpty());
        page.loader.setBaseDate(QDate(2024, 6, 7));
        page.loader.loadForCode(QStringLiteral("600000"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.loader.candles()->empty(), 30000);
        const KlineChartPanel::Inputs& in = page.panel->inputs();
        QCOMPARE(in.chartKey, QStringLiteral("600000_101"));
        QCOMPARE(in.candles, page.loader.candles());
        QCOMPARE(in.highlightDates, QStringList{QStringLiteral("2024-06-07")});
        QVERIFY(page.loader.targetBar());
        QVERIFY(in.focusCandle);
        QCOMPARE(in.focusCandle->date, QStringLiteral("2024-06-07"));

        // The crosshair over the fourth candle selects the fourth bar, after the frame.
        in.onCrosshair((*in.candles)[3], 3);
        QTRY_COMPARE(page.loader.selectedBar().value()->date, page.loader.bars().at(3).date);
        // The left edge asks the loader for older history.
        const std::size_t before = page.loader.candles()->size();
        page.panel->inputs().onLoadOlder();
        QVERIFY(page.loader.loadingOlder());
        QTRY_VERIFY_WITH_TIMEOUT(page.loader.candles()->size() > before, 30000);
        QCOMPARE(page.panel->inputs().candles, page.loader.candles()); // a new list reached the panel
        QTest::qWait(100);
        test::saveScreenshot(&page, QStringLiteral("kline-chart-from-loader"));
    }
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
}

QTEST_MAIN(TestKlineChartInputs)
#include "tst_kline_chart_inputs.moc"
