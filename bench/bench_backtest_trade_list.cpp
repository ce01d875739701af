// The backtest trade list of a run with 20 000 trades, offscreen: the list made on the run and its
// first screenful painted, and a scroll by a row with its frame, each against a plain widget that
// paints the same visible rows directly (the same texts, fonts, boxes and colours with QPainter
// calls, no model, no layout). The run comes from the development server in this process, whose
// backtest route here answers the 20 000 trades.
#include "backtest/backtest_view_state.h"
#include "backtest/ui/backtest_trade_list.h"
#include "dev_session.h"
#include "floor_ratio.h"
#include "store/local_database.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_strategies.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace tavo;

namespace {

// Compares the real trade list with a hand-painted widget on the same trades at the same row
// height. Before the benchmarks, main calls setUp, which starts the server, runs the backtest
// through a BacktestViewState and opens a window, and leaves all three in the static fixture that
// both benchmarks read. Each benchmark takes its trades from that state's result for 600519 and
// hands compareWithFloor one closure for the list and one for the floor. At the end main empties
// the fixture by hand.
constexpr int kTrades = 20000;
const QSize kSize(900, 600);

// The trades the backtest route answers: buys and sales in turn at varied prices and sizes (an
// answer as alike as a copied row would be refused as a compression bomb), a third with a reason.
dev::Json tradeRows()
{
    std::mt19937 random(20240601);
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    dev::Json rows = dev::Json::array();
    qint64 quantity = 0;
    double cost = 0;
    for (int i = 0; i < kTrades; ++i) {
        const bool buy = i % 2 == 0;
        const double price = between(300, 90000) / 100.0;
        // quantity and cost outlive the turn: a buy sets them and the sale after it closes that
        // position. A buy of 3700 at 12.50 sold at 13.00 gives a profit of (13.00 - 12.50) * 3700
        // = 1850. Index 0 is a buy, so no sale comes without one.
        if (buy) {
            quantity = 100 * between(1, 80);
            cost = price;
        }
        // Days stop at 28 so that each date exists in February too. The times are drawn
        // independently and so are not in order.
        const QString created = QStringLiteral("2024-%1-%2 %3:%4:00")
                                    .arg(between(1, 3), 2, 10, QLatin1Char('0'))
                                    .arg(between(1, 28), 2, 10, QLatin1Char('0'))
                                    .arg(between(9, 14), 2, 10, QLatin1Char('0'))
                                    .arg(between(0, 59), 2, 10, QLatin1Char('0'));
        dev::Json t{{"type", buy ? "B" : "S"},
                    {"created", created.toStdString()},
                    {"price", price},
                    {"quantity", quantity},
                    {"hold", buy ? quantity : 0},
                    {"avgPrice", buy ? 0 : cost},
                    {"profit", buy ? 0 : (price - cost) * double(quantity)},
                    {"conditions", dev::Json::array()}};
        if (i % 3 == 0)
            t["conditions"].push_back(dev::Json{{"desc", "表达式触发: CLOSE > 1"}});
        rows.push_back(std::move(t));
    }
    return dev::Json::array({dev::Json{{"code", "600519"}, {"netValues", {1, 1.1}}, {"data", std::move(rows)}}});
}

// The floor: the visible rows of the same trades drawn straight from the records.
class PlainTradeRows : public QWidget {
public:
    PlainTradeRows(const QList<BacktestTrade>& trades, int rowHeight) : m_trades(trades), m_rowHeight(rowHeight) {}
    void setOffset(int y)
    {
        m_offset = y;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const QFont badge = t.titleFont(11, 700), created = t.titleFont(12), small = t.titleFont(11), amount = t.titleFont(14, 800),
                    caption = t.titleFont(10), rate = t.titleFont(10, 600);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Integer division keeps a row that is cut by the upper edge: at offset 150 with rows of
        // 60, first is 2 and its top is 2 * 60 - 150 = -30. The row height must not be zero.
        const int first = m_offset / m_rowHeight;
        for (int row = first; row < m_trades.size(); ++row) {
            const int top = row * m_rowHeight - m_offset;
            // Ends the loop at the first row below the widget, so the number of rows drawn follows
            // the height, not the 20 000 trades.
            if (top >= height())
                break;
            const BacktestTrade& tr = m_trades[row];
            const bool buy = tr.type == QLatin1String("B");
            const QColor kind = buy ? QColor(0xF9, 0x5B, 0x5B) : QColor(0x2E, 0xCE, 0x9C);
            p.setPen(QPen(kind, 1));
            p.setBrush(QColor(kind.red(), kind.green(), kind.blue(), 30));
            // The half-pixel origin puts the one-pixel outline on whole pixels; on whole
            // coordinates antialiasing would smear it over two.
            p.drawRoundedRect(QRectF(12.5, top + 10.5, 41, 21), 4, 4);
            p.setFont(badge);
            p.drawText(QRectF(19, top + 12, 30, 18), Qt::AlignCenter, buy ? QStringLiteral("买入") : QStringLiteral("卖出"));
            p.setFont(created);
            p.setPen(t.text);
            p.drawText(QRectF(62, top + 10, 180, 22), Qt::AlignVCenter, tr.created);
            if (!tr.conditions.isEmpty()) {
                p.setPen(QPen(t.primary, 1));
                p.setBrush(QColor(t.primary.red(), t.primary.green(), t.primary.blue(), 26));
                p.drawRoundedRect(QRectF(220.5, top + 11.5, 54, 19), 4, 4);
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRectF(226.5, top + 16.5, 9, 9));
                p.drawLine(QPointF(231, top + 19), QPointF(231, top + 23));
                p.setFont(rate);
                p.drawText(QRectF(240, top + 11, 34, 19), Qt::AlignVCenter, QStringLiteral("理由"));
            }
            p.setFont(small);
            p.setPen(t.textMuted);
            p.drawText(QRectF(12, top + 38, 120, 18), Qt::AlignVCenter, QStringLiteral("交易: %1 股").arg(tr.quantity));
            p.fillRect(QRectF(136, top + 47, 12, 1), t.border);
            p.drawText(QRectF(150, top + 38, 120, 18), Qt::AlignVCenter,
                       tr.hold == 0 ? QStringLiteral("持仓: 清仓") : QStringLiteral("持仓: %1 股").arg(tr.hold));
            p.setFont(created);
            p.setPen(t.text);
            p.drawText(QRectF(width() - 220, top + 10, 100, 22), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("¥") + QString::number(tr.price, 'f', 2));
            p.setFont(amount);
            p.drawText(QRectF(width() - 112, top + 10, 100, 22), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("¥") + QString::number(buy ? tr.price * double(tr.quantity) : tr.profit, 'f', 0));
            // Sales only: a buy carries avgPrice 0, which would be the divisor below. The rate is
            // profit over cost, so 1850 / (12.50 * 3700) * 100 gives 4.00%.
            if (!buy) {
                p.setPen(Qt::NoPen);
                p.drawRoundedRect(QRectF(width() - 130, top + 38, 50, 18), 3, 3);
                p.setFont(rate);
                p.setPen(kind);
                p.drawText(QRectF(width() - 130, top + 38, 50, 18), Qt::AlignCenter,
                           QString::number(tr.profit / (tr.avgPrice * double(tr.quantity)) * 100, 'f', 2) + QLatin1Char('%'));
            }
            p.setFont(caption);
            p.setPen(t.textMuted);
            p.drawText(QRectF(width() - 72, top + 38, 60, 18), Qt::AlignRight | Qt::AlignVCenter,
                       buy ? QStringLiteral("成交总额") : QStringLiteral("单笔盈亏"));
            p.fillRect(QRectF(0, top + m_rowHeight - 1, width(), 1), t.border);
        }
    }

private:
    QList<BacktestTrade> m_trades;
    int m_rowHeight;
    int m_offset = 0;
};

struct Fixture {
    std::unique_ptr<dev::DevServer> server;
    std::unique_ptr<BacktestViewState> state;
    std::unique_ptr<QWidget> window;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

using bench::waitFor;

// Returns false when the server or the complete set of trades is lacking, and main then gives up
// before timing anything. The callback fills strategy through a reference, so it has to have run
// by the time demoDevServer returns.
bool setUp()
{
    Fixture& f = fixture();
    StrategyRecord strategy;
    f.server = bench::demoDevServer([&strategy](dev::DevServer& server, qint64 demo) {
        const dev::Json answer = tradeRows();
        // The handler outlives this callback, so it holds its own copy of the answer; built once,
        // it is sent for whatever period or stock is asked.
        server.addRoute("POST", QStringLiteral("strategy/test"), [answer](dev::DevServer&, const dev::DevRequest&) {
            return dev::DevReply::ok(answer);
        });
        const QList<Json> list = server.strategies().list(demo, true);
        if (!list.isEmpty())
            strategy = StrategyRecord::fromMap(list.first());
        return strategy.sid > 0;
    });
    if (!f.server)
        return false;

    BacktestViewParams p;
    p.strategy = strategy;
    p.onStrategyChanged = [](const StrategyRecord&) {};
    f.state = std::make_unique<BacktestViewState>(BacktestLayout::Editor, std::move(p));
    f.state->start();
    f.state->setPeriod(QDateTime(QDate(2024, 1, 2), QTime(9, 0)), QDateTime(QDate(2024, 3, 29), QTime(9, 0)));
    f.state->setStockCodes({QStringLiteral("600519")});
    f.state->runBacktest();
    // Waits for the bars as well as the run, so that their loading is not left to disturb the
    // timings.
    if (!waitFor([&] { return !f.state->running() && !f.state->barsLoading(); }, 30000))
        return false;
    // The benchmarks dereference this same lookup without a test, so a missing or short result has
    // to stop the program here.
    const BacktestResult* result = findBacktestResult(f.state->results(), QStringLiteral("600519"));
    if (!result || result->data.size() != kTrades)
        return false;
    f.window = std::make_unique<QWidget>();
    f.window->resize(kSize);
    f.window->show();
    waitFor([] { return false; }, 200);
    return true;
}

// Shows a new child of the window filling it and paints the window once.
void showAndPaint(QWidget* window, QWidget* child)
{
    child->setParent(window);
    child->setGeometry(QRect(QPoint(0, 0), kSize));
    // setParent() hides a widget, so it has to be shown again; repaint() then paints before
    // returning, which keeps the painting inside the measured call.
    child->show();
    window->repaint();
}

void BM_TradesShown(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<BacktestTrade> trades = findBacktestResult(f.state->results(), QStringLiteral("600519"))->data;
    int painted = 0;
    int rowHeight = 0;
    {
        // A throwaway list tells the real row height, so that the floor draws rows of the same
        // size. It is gone at the end of the block, before the comparison starts.
        BacktestTradeList probe(*f.state);
        showAndPaint(f.window.get(), &probe);
        rowHeight = probe.rowRect(0).height();
    }
    bench::compareWithFloor(
        state,
        {.path = "20 000 trades: the list made, first screenful",
         .floorName = "a plain widget painting the same visible rows from the records",
         .goal = 2.0,
         .extra = {}},
        1,
        [&] {
            // Built and destroyed within the call, so both are part of it, and the window is empty
            // again for the next one.
            auto list = std::make_unique<BacktestTradeList>(*f.state);
            showAndPaint(f.window.get(), list.get());
            painted = list->paintedRowCount();
        },
        [&] {
            auto plain = std::make_unique<PlainTradeRows>(trades, rowHeight);
            showAndPaint(f.window.get(), plain.get());
        });
    // The count is known only after the runs, so it is added afterwards to the last figure, taken
    // to be the one compareWithFloor has just left.
    bench::floorFigures().back().extra = "rows painted: " + std::to_string(painted);
    state.counters["rows_painted"] = painted;
}
BENCHMARK(BM_TradesShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollByRow(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<BacktestTrade> trades = findBacktestResult(f.state->results(), QStringLiteral("600519"))->data;
    BacktestTradeList list(*f.state);
    showAndPaint(f.window.get(), &list);
    const int rowHeight = list.rowRect(0).height();
    // The plain widget gets a window of its own, as repainting a shared one could draw both. It is
    // declared before plain, so plain is destroyed first and leaves it; the other way round the
    // window would delete a child on the stack.
    QWidget ownWindow;
    ownWindow.resize(kSize);
    ownWindow.show();
    PlainTradeRows plain(trades, rowHeight);
    showAndPaint(&ownWindow, &plain);
    waitFor([] { return false; }, 200); // both windows exposed
    QScrollBar* bar = list.rowsView()->verticalScrollBar();
    int ours = 0;
    int floor = 0;
    constexpr int kSteps = 100;
    bench::compareWithFloor(
        state,
        {.path = "20 000 trades: 100 scrolls by a row, each painted",
         .floorName = "the plain widget moved by a row and repainted",
         .goal = 2.0,
         .extra = {}},
        1,
        [&] {
            for (int i = 0; i < kSteps; ++i) {
                // Wraps at half the height of all rows, which keeps the offset far from the end,
                // where the scroll bar would clamp it. With rows of 60 the limit is 20000 * 60 / 2
                // = 600000, back to 0 after 10 000 steps. The offset carries over from call to
                // call.
                ours = (ours + rowHeight) % (kTrades * rowHeight / 2);
                bar->setValue(ours);
                f.window->repaint();
            }
        },
        [&] {
            for (int i = 0; i < kSteps; ++i) {
                floor = (floor + rowHeight) % (kTrades * rowHeight / 2);
                plain.setOffset(floor);
                ownWindow.repaint();
            }
        });
}
BENCHMARK(BM_ScrollByRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so this comes first; a value set
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::ScratchFacilities facilities;
    AppTheme::instance().install(); // the app's style sheet: its scroll bars
    if (!setUp()) {
        std::fprintf(stderr, "bench_backtest_trade_list: the run did not bring its %d trades\n", kTrades);
        return 1;
    }
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    Fixture& f = fixture();
    // Undoes setUp from the window back to the server while the QApplication exists; left to the
    // static fixture, the window would be destroyed after it.
    f.window.reset();
    f.state->dispose();
    f.state.reset();
    f.server.reset();
    LocalDatabase::closeForTests();
    return rc;
}
