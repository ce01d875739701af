// One step of the stock K-line dialog's walker (the ↓ key: the next stock of the list), from the
// key press to the first frame that shows the next stock's chart, against the development server
// running as its own process. The floor adds up what the step cannot avoid: the loader's 80 ms
// debounce, the same app/day/his request through a bare client (signed, the same headers, the
// body read whole), and the new candles painted from memory. A step back to a stock seen a moment
// ago is measured too: its chart comes from the loader's cache, against the paint alone.
#include "bench_env.h"
#include "floor_ratio.h"

#include "account/auth_service.h"
#include "charts/crosshair_tooltip.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_chart_panel.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/marker_layer.h"
#include "net/api_client.h"
#include "net/request_signing.h"
#include "net/response_decoding.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "platform/secret_store.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "store/session.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_stock_universe.h"
#include "widgets/ui/overlay_host.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>

using namespace tavo;
using namespace tavo::bench;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Shares of the development server's universe (funds and indices left out), as a board lists them.
QList<StockRef> walkList()
{
    QList<StockRef> list;
    for (const dev::DevStock& s : dev::devStockUniverse().stocks) {
        if (s.industry && (*s.industry == QLatin1String("ETF") || *s.industry == QLatin1String("指数")))
            continue;
        if (s.code.startsWith(QLatin1String("600")))
            list.append(StockRef{s.code, s.name});
        if (list.size() == 200)
            break;
    }
    return list;
}

struct World {
    QTemporaryDir home;
    QProcess server;
    int port = 0;
    std::unique_ptr<QMainWindow> window;
    StockKlineDialog* dialog = nullptr;
    QNetworkAccessManager bare;
    QList<StockRef> stocks = walkList();
    int index = 0; // the dialog's position in the list

    bool start()
    {
        Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(home.path()));
        Facilities::set<SecretStore>(std::make_shared<MemorySecretStore>());
        Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
        AppTheme::instance().install();
        UserData::resetToDefaults();
        Session::setToken(QStringLiteral("bench-token"));

        port = bench::benchProcessPort();
        if (port == 0)
            return false;
        server.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/devserver"));
        server.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--quiet")});
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.start();
        if (!server.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (s.waitForConnected(200))
                break;
            if (waited.elapsed() > 20000)
                return false;
            QThread::msleep(50);
        }
        ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));

        window = std::make_unique<QMainWindow>();
        window->resize(1440, 900);
        window->show();
        setOverlayHostWindow(window.get());
        StockKlineDialogOptions options;
        options.startIndex = 0;
        dialog = showStockKlineDialog(window.get(), stocks[0].code, stocks[0].name, stocks, options);
        return waitFor([this] { return !view()->inputs().candles->empty(); }, 20000);
    }

    void stop()
    {
        delete dialog;
        dialog = nullptr;
        window.reset();
        server.terminate();
        server.waitForFinished(5000);
    }

    KlineChartInnerView* view() const { return dialog->lookup()->chartPanel()->chartView(); }

    // Runs the event loop (asleep between events, woken at least every 10 ms) until done.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QTimer wake;
        wake.start(10);
        const auto t0 = Clock::now();
        while (!done()) {
            if (msSince(t0) > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    static void settle(int ms)
    {
        const auto t0 = Clock::now();
        waitFor([&] { return msSince(t0) >= ms; }, ms + 1000);
    }

    // ↓ or ↑ into the dialog, then the event loop until the chart has painted another series.
    double step(bool down)
    {
        KlineChartInnerView* v = view();
        const CandleList before = v->inputs().candles;
        const int paints = v->compositePaintCount();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        const auto t0 = Clock::now();
        QKeyEvent press(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
        const bool shown = waitFor([&] { return v->inputs().candles != before && v->compositePaintCount() > paints; }, 20000);
        const double ms = msSince(t0);
        index += down ? 1 : -1;
        // The series the server sends after the debounce replaces a cached one: let it land.
        settle(400);
        return shown ? ms : -1;
    }

    // The loader's request for a stock, through a plain network manager with the same headers.
    double bareRequest(const QString& code)
    {
        const Json body = KlineLoader::aroundDateRequest(code, QDate::currentDate(), QDateTime::currentDateTime(),
            UserData::klineCount, kKlinePeriodDay);
        ApiOutgoing out;
        out.method = NWMethod::POST;
        out.path = QStringLiteral("app/day/his");
        out.url = QUrl(ApiClient::baseUrl() + out.path);
        out.headers = buildDefaultHeaders();
        // Signed over the URL's path, as the client signs it.
        ApiClient::instance().signing().onRequest(out);
        QNetworkRequest req(out.url);
        for (const auto& h : out.headers)
            if (!h.second.isEmpty())
                req.setRawHeader(h.first.toUtf8(), h.second.toUtf8());
        req.setRawHeader("Accept-Encoding", "gzip, deflate, br");
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        const auto t0 = Clock::now();
        QNetworkReply* reply = bare.post(req, QByteArray::fromStdString(body.dump()));
        waitFor([reply] { return reply->isFinished(); }, 20000);
        const QByteArray bytes = reply->readAll();
        const double ms = msSince(t0);
        reply->deleteLater();
        // Only a good answer counts: a refused request comes back far sooner than the bars.
        QByteArray text = bytes;
        if (reply->rawHeader("Content-Encoding") == "br")
            text = brotliDecompress(bytes, nullptr).value_or(QByteArray());
        if (reply->error() != QNetworkReply::NoError || !text.contains("\"success\":true")) {
            std::fprintf(stderr, "the bare request failed: %s\n", text.left(200).constData());
            return -1;
        }
        return ms;
    }

    // The chart's current layout painted from scratch, composite and legends, at the view's size.
    double paintFromMemory()
    {
        KlineChartInnerView* v = view();
        if (!v->currentLayout())
            return 0;
        const ChartLayout& l = *v->currentLayout();
        QImage img(v->size() * v->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(v->devicePixelRatio());
        const auto t0 = Clock::now();
        img.fill(Qt::transparent);
        QPainter p(&img);
        const QString key = v->inputs().chartKey;
        KlineCompositePainter composite(nullptr, l,
            [](const CandleData& c) { return QDateTime::fromMSecsSinceEpoch(c.time).toString(QStringLiteral("yyMMdd")); },
            [key](double x) { return formatPrice(x, key); }, v->inputs().highlightDates, v->inputs().markers, {},
            MarkerLayer::factory());
        composite.paint(p);
        KlineOverlayPainter(l, false, std::nullopt, nullptr).paint(p);
        p.end();
        return msSince(t0);
    }
};

World* world = nullptr;

void BM_WalkerStep(benchmark::State& state)
{
    World& w = *world;
    std::vector<double> ours, floor;
    bool floorFirst = false;
    for (auto _ : state) {
        if (w.index + 1 >= w.stocks.size()) {
            state.SkipWithError("the walk list is too short");
            break;
        }
        const QString next = w.stocks[w.index + 1].code;
        // The server makes a stock's series on its first request: both sides meet a warm server.
        w.bareRequest(next);
        double a = 0, request = 0;
        if (floorFirst) {
            request = w.bareRequest(next);
            a = w.step(true);
        } else {
            a = w.step(true);
            request = w.bareRequest(next);
        }
        floorFirst = !floorFirst;
        const double paint = w.paintFromMemory();
        if (a < 0 || request < 0) {
            state.SkipWithError("a step or a request did not finish");
            break;
        }
        state.SetIterationTime(a / 1000.0);
        ours.push_back(a);
        floor.push_back(KlineLoader::kDebounceMs + request + paint);
    }
    if (!ours.empty())
        reportFloor(state,
            {.path = "walker step, key to next stock's chart",
                .floorName = "80 ms + the request in a bare client + the candles painted from memory",
                .goal = 1.5,
                .extra = {}},
            ours, floor);
}
BENCHMARK(BM_WalkerStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// A stock seen a moment ago: back and forth between two neighbours, each shown from the cache.
void BM_WalkerStepBackCached(benchmark::State& state)
{
    World& w = *world;
    std::vector<double> ours, floor;
    bool down = false;
    w.step(true);
    for (auto _ : state) {
        const double a = w.step(down);
        down = !down;
        const double paint = w.paintFromMemory();
        if (a < 0) {
            state.SkipWithError("a step did not finish");
            break;
        }
        state.SetIterationTime(a / 1000.0);
        ours.push_back(a);
        floor.push_back(paint);
    }
    if (!ours.empty())
        reportFloor(state,
            {.path = "walker step to a stock seen before",
                .floorName = "the candles painted from memory",
                .goal = 1.5,
                .extra = {}},
            ours, floor);
}
BENCHMARK(BM_WalkerStepBackCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    World w;
    if (!w.start()) {
        std::fprintf(stderr, "the development server or the dialog did not start\n");
        w.stop();
        return 1;
    }
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world = nullptr;
    w.stop();
    printFloorTable();
    Facilities::clear();
    return 0;
}
