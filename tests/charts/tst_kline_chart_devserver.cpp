// The chart panel fed by the real K-line loader from the development server over HTTP: first
// view, loading older history at the left edge (the same bars stay on screen), the crosshair
// selecting the loader's bar, and a screenshot of development-server bars.
#include "account/auth_service.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_chart_panel.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "stocks/kline_loader.h"
#include "store/local_database.h"
#include "store/session.h"
#include "store/user_data.h"
#include "test_env.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_server.h"
#include "ui_test_helpers.h"

#include <QtTest>

using namespace tavo;

namespace {

// A chart page in miniature: a loader and the panel it feeds.
class Page : public QWidget, public KlineLoaderHost {
public:
    Page()
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ThemeTokens::current().cardColor);
        setPalette(pal);
        // The panel takes its first inputs from the loader, which as a member is already built
        // when this body runs. The pointer must be set before resizeEvent or klineStateChanged
        // arrives, since both use it unchecked.
        panel = new KlineChartPanel(inputs(), nullptr, this);
        resize(1000, 600);
    }
    // Built anew from the loader on each call, so a state change only has to call it again. Both
    // callbacks hold this page and reach its loader, so they need the page alive when they run.
    KlineChartPanel::Inputs inputs()
    {
        KlineChartPanel::Inputs in;
        in.candles = loader.candles();
        in.klineCount = UserData::klineCount;
        in.chartKey = loader.chartKey();
        in.onLoadOlder = [this] {
            // Counted before the loader decides anything, so the test sees how often the chart
            // asked, not how often a request went out.
            ++olderAsks;
            loader.loadOlder();
        };
        in.onCrosshair = [this](CandlePtr c, int i) { loader.onChartSelection(c, i); };
        return in;
    }
    void klineStateChanged() override { panel->setInputs(inputs()); }
    void resizeEvent(QResizeEvent*) override { panel->setGeometry(rect()); }

    KlineLoader loader{this, {}, this};
    KlineChartPanel* panel = nullptr;
    int olderAsks = 0;
};

} // namespace

class TstKlineChartDevserver : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loaderFeedsTheChart();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_dev;
};

void TstKlineChartDevserver::init()
{
    m_env = std::make_unique<test::TestEnv>();
    test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    Session::setToken(QStringLiteral("dev-token"));
    KlineLoader::clearCacheForTests();
    UserData::resetToDefaults();
    // The same 140 as the limit of the load request below. Page::inputs() reads it while the panel
    // is built, so it is set before a Page exists.
    UserData::klineCount = 140;
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Port 0 leaves the choice of a free port to the system, so the base URL is read after
    // listening has succeeded.
    QVERIFY(m_dev->listen(0));
    ApiClient::setBaseUrl(m_dev->baseUrl());
}

void TstKlineChartDevserver::cleanup()
{
    // The server goes before the client state is reset, and the environment, made first in init,
    // goes last.
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    KlineLoader::clearCacheForTests();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    m_env.reset();
}

void TstKlineChartDevserver::loaderFeedsTheChart()
{
    Page page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.loader.load(QStringLiteral("600519"), Json{{"code", "600519"}, {"limit", 140}});
    QTRY_VERIFY_WITH_TIMEOUT(page.loader.hasCandles(), 20000);
    KlineChartInnerView* view = page.panel->chartView();
    QTRY_VERIFY(view->targetLayout() && view->targetLayout()->visibleCount() > 100);
    // Compares the handles: the layout must hold the loader's own newest bar, not an equal copy.
    QCOMPARE(view->targetLayout()->lastCandle, page.loader.candles()->back());
    QCOMPARE(view->inputs().chartKey, QStringLiteral("600519_101"));
    QTRY_VERIFY(page.panel->viewport().has_value());

    // Pan to the oldest bars: the loader fetches older history, which is prepended in place.
    const std::size_t before = page.loader.candles()->size();
    // 80 moves of 10 pixels pull the bars 800 pixels to the right. Each is built by hand to carry
    // the held left button, and sendEvent delivers it before returning.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, {100, 200});
    for (int x = 110; x <= 900; x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), view->mapToGlobal(QPointF(x, 200)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, {900, 200});
    QCOMPARE(page.olderAsks, 1);
    // Kept from before the older bars arrive; the same handle must still be leftmost once the list
    // has grown at its front.
    const CandlePtr firstShown = view->targetLayout()->visibleCandles->front();
    QTRY_VERIFY_WITH_TIMEOUT(page.loader.candles()->size() > before, 20000);
    // Waits until the view holds the loader's new list, as the layout read next would otherwise
    // still be the one from before the growth.
    QTRY_COMPARE(view->inputs().candles, page.loader.candles());
    QCOMPARE(view->targetLayout()->visibleCandles->front(), firstShown);

    // The crosshair selects the loader's bar (after the frame).
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, {500, 200});
    view->repaint();
    // An index into the loader's whole list, not into the visible bars, so it can be passed to
    // bars() directly.
    const int index = view->targetLayout()->globalIndexAtX(500);
    QTRY_VERIFY(page.loader.selectedBar().value().has_value()
        && page.loader.selectedBar().value()->date == page.loader.bars().at(index).date);
    test::saveScreenshot(&page, QStringLiteral("kline_devserver"));
}

QTEST_MAIN(TstKlineChartDevserver)
#include "tst_kline_chart_devserver.moc"
