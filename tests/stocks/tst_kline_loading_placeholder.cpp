// The slow-loading placeholder over a chart host: hidden while a load is young, shown once the
// loader flags it slow (two seconds on the clock seam), gone when the answer arrives.
#include "net/api_client.h"
#include "recording_presenter.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/kline_loading_placeholder.h"
#include "store/local_database.h"
#include "store/session.h"
#include "test_env.h"
#include "test_server.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"

#include <QtTest>

using namespace tavo;

namespace {
// A chart area that lays the placeholder over itself while the load is slow.
class ChartHost : public QWidget, public KlineLoaderHost {
public:
    // Builds the placeholder before the resize because resizeEvent() dereferences it. It starts
    // hidden, as the loader has nothing to report yet.
    ChartHost()
    {
        placeholder = new KlineLoadingPlaceholder(this);
        placeholder->hide();
        resize(640, 360);
    }
    // Visibility is read afresh from the loader on each callback, so the host keeps no flag of its
    // own that could drift from the load.
    void klineStateChanged() override { placeholder->setVisible(loader.slowLoading()); }
    void resizeEvent(QResizeEvent*) override { placeholder->setGeometry(rect()); }
    // Built before the constructor body runs, so klineStateChanged() must not be called while the
    // loader is being constructed: the placeholder pointer is not set until then.
    KlineLoader loader{this, {}, this};
    KlineLoadingPlaceholder* placeholder;
};
} // namespace

class TestKlineLoadingPlaceholder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownOnlyWhileSlow();
};

void TestKlineLoadingPlaceholder::shownOnlyWhileSlow()
{
    test::TestEnv env;
    // Time moves only through advance(), so the two-second limit can be tested to the millisecond
    // without waiting for it.
    ManualClock& clock = env.useManualClock(QDateTime::currentMSecsSinceEpoch());
    auto presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    Session::setToken(QStringLiteral("t"));
    KlineLoader::clearCacheForTests();
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    dev::HttpServer::Respond pending;
    // The route keeps the respond callback instead of calling it, which leaves the request open
    // until the test answers through pending.
    server.routeAsync("POST", QStringLiteral("app/day/his"),
                      [&pending](const test::HttpRequest&, dev::HttpServer::Respond respond) { pending = std::move(respond); });
    test::setTestTheme(true);

    ChartHost host;
    host.setStyleSheet(QStringLiteral("background: %1;").arg(ThemeTokens::current().pageBackground.name()));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.loader.load(QStringLiteral("600000"), Json{{"code", "600000"}, {"limit", 140}});
    QTRY_VERIFY(pending);
    // 1999 ms is one short of the limit and must show nothing; the single millisecond added next
    // makes 2000 and must show the placeholder.
    clock.advance(1999);
    QVERIFY(!host.placeholder->isVisible());
    clock.advance(1);
    QVERIFY(host.placeholder->isVisible());
    QCOMPARE(host.placeholder->text(), QStringLiteral("正在加载数据..."));
    QTest::qWait(60);
    test::saveScreenshot(&host, QStringLiteral("kline-loading-placeholder"));

    // One bar is enough to end the load: a candle list that is no longer empty proves the answer
    // was taken in, and only then is the placeholder checked.
    pending(test::TestServer::envelope(R"([{"c":"600000","d":"2024-03-13","o":10,"h":11,"l":9,"cl":10.5}])"));
    QTRY_VERIFY(!host.loader.candles()->empty());
    QVERIFY(!host.placeholder->isVisible());

    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
}

QTEST_MAIN(TestKlineLoadingPlaceholder)
#include "tst_kline_loading_placeholder.moc"
