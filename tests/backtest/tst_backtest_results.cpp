// The backtest results in both real views in a window against the development server:
// the editor's tab bar and stock chooser rules, the tab content, the ranking in set-up order, the
// legend emptied, a stock without bars in the period, the metrics at a fresh view, and the
// workbench's two columns.
#include "backtest/backtest_view_state.h"
#include "backtest/ui/backtest_metrics_grid.h"
#include "backtest/ui/backtest_results_area.h"
#include "backtest/ui/editor_backtest_view.h"
#include "backtest/ui/result_tab_bar.h"
#include "backtest/ui/review_stock_chooser.h"
#include "backtest/ui/stock_ranking_table.h"
#include "backtest/ui/workbench_backtest_view.h"
#include "chart_screen_fixture.h"
#include "charts/ui/equity_curve_chart.h"
#include "platform/facilities.h"
#include "platform/haptics.h"
#include "stock_list_fixture.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_pinyin_batch.h"
#include "store/session.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "ui_test_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <QAbstractButton>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

Q_DECLARE_METATYPE(tavo::BacktestLayout)

namespace {

class CountingHaptics : public Haptics {
public:
    void selectionClick() override { ++selection; }
    int selection = 0;
};

// A view in the window, its state and its result area.
struct Host {
    BacktestView* view = nullptr;
    BacktestViewState* state = nullptr;
    BacktestResultsArea* area = nullptr;
};

const QDateTime kStart(QDate(2024, 1, 2), QTime(9, 0));
const QDateTime kEnd(QDate(2024, 6, 28), QTime(9, 0));

} // namespace

class TstBacktestResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void freshView_data();
    void freshView();
    void editorTabBar();
    void noChooserWithOneStock();
    void rankingKeepsSetupOrder();
    void legendEmptied();
    void stockWithoutBars_data();
    void stockWithoutBars();
    void workbenchColumns();
    void narrowWorkbenchKeepsTheLeftColumnWhole_data();
    void narrowWorkbenchKeepsTheLeftColumnWhole();

private:
    StrategyRecord demoStrategy(const QString& name) const;
    Host makeHost(BacktestLayout layout, const QStringList& codes);
    bool run(BacktestViewState& state) const;

    test::ChartScreenFixture m_fx;
    std::shared_ptr<CountingHaptics> m_haptics;
};

void TstBacktestResults::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 860)));
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    QVERIFY(StockDataService::instance()
                .putStocks(computeStockPinyinBatch({test::stockRow(QStringLiteral("600519"), QStringLiteral("贵州茅台")),
                                                    test::stockRow(QStringLiteral("000001"), QStringLiteral("平安银行")),
                                                    test::stockRow(QStringLiteral("300750"), QStringLiteral("宁德时代")),
                                                    test::stockRow(QStringLiteral("601318"), QStringLiteral("中国平安"))}))
                .ok());
    m_haptics = std::make_shared<CountingHaptics>();
    Facilities::set<Haptics>(m_haptics);
}

void TstBacktestResults::cleanup()
{
    m_fx.tearDown();
    Facilities::remove<Haptics>();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
}

StrategyRecord TstBacktestResults::demoStrategy(const QString& name) const
{
    const qint64 id = m_fx.server->users().ensureDemo().id;
    for (const Json& r : m_fx.server->strategies().list(id, true))
        if (QString::fromStdString(r.value("name", std::string())) == name)
            return StrategyRecord::fromMap(r);
    qFatal("no demo strategy");
}

Host TstBacktestResults::makeHost(BacktestLayout layout, const QStringList& codes)
{
    BacktestViewConfig c;
    c.strategy = demoStrategy(QStringLiteral("均线金叉"));
    Host h;
    h.view = layout == BacktestLayout::Editor ? static_cast<BacktestView*>(new EditorBacktestView(c))
                                              : static_cast<BacktestView*>(new WorkbenchBacktestView(c));
    m_fx.window->setCentralWidget(h.view);
    h.view->show();
    h.state = &h.view->state();
    h.area = h.view->results();
    QTest::qWait(50); // the stored set-up (none) and the names arrive
    h.state->setStockCodes(codes);
    h.state->loadStockNames();
    h.state->setPeriod(kStart, kEnd);
    return h;
}

bool TstBacktestResults::run(BacktestViewState& state) const
{
    state.runBacktest();
    return QTest::qWaitFor([&] { return !state.running() && !state.barsLoading(); }, 20000) && !state.results().isEmpty();
}

void TstBacktestResults::freshView_data()
{
    QTest::addColumn<BacktestLayout>("layout");
    QTest::addColumn<QString>("capital");
    QTest::addColumn<QString>("caption");
    QTest::newRow("editor") << BacktestLayout::Editor << "200000" << "初始: ¥200000  结余: ¥0";
    QTest::newRow("workbench, capital no number") << BacktestLayout::Workbench << "abc" << "初始: ¥200000  结余: ¥0";
    QTest::newRow("editor, capital 300000") << BacktestLayout::Editor << "300000" << "初始: ¥300000  结余: ¥0";
}

void TstBacktestResults::freshView()
{
    QFETCH(BacktestLayout, layout);
    QFETCH(QString, capital);
    QFETCH(QString, caption);
    Host h = makeHost(layout, {"600519", "000001"});
    h.state->capital().setValue(capital);
    BacktestPerformanceColumn* perf = h.area->performance();
    // No tab bar before any result; the performance page with its placeholder.
    if (layout == BacktestLayout::Editor) {
        QVERIFY(h.area->tabBar()->isHidden());
        QVERIFY(h.area->stockChooser()->isHidden());
        QCOMPARE(h.area->currentContent(), perf);
        QVERIFY(perf->reviewLink()->isHidden());
    } else {
        QVERIFY(!h.area->tabBar());
    }
    QCOMPARE(perf->curveBox()->height(), layout == BacktestLayout::Editor ? 200 : 240);
    QVERIFY(perf->placeholder()->isVisible());
    QCOMPARE(perf->placeholder()->text(), QStringLiteral("无回测数据，请点击上方“开始回测”"));
    const auto& tiles = perf->metricsGrid()->tiles();
    const QStringList values{"+0.00%", "+0.00%", "0.00%", "0.00", "0 次", "0.00%", "¥0.00", "+¥0.00"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(tiles[i].value, values[i]);
    QCOMPARE(tiles[0].caption, caption);
    QCOMPARE(perf->rankingTable()->rowCodes(), (QStringList{"600519", "000001"}));
    QCOMPARE(perf->rankingTable()->cellText(0, 1), QStringLiteral("--"));
    // The grid lays out by the width it is given.
    BacktestMetricsGrid* grid = perf->metricsGrid();
    QTRY_VERIFY(grid->width() > 0);
    QCOMPARE(grid->tilesPerRow(), metricTilesPerRow(grid->width(), layout));
    QCOMPARE(grid->height(), int(metricGridHeight(grid->width(), layout)));
    test::saveScreenshot(m_fx.window.get(),
                         QStringLiteral("backtest_results_fresh_%1").arg(layout == BacktestLayout::Editor ? "editor" : "workbench"));
}

void TstBacktestResults::editorTabBar()
{
    Host h = makeHost(BacktestLayout::Editor, {"600519", "000001"});
    BacktestViewState& s = *h.state;
    QVERIFY(run(s));
    ResultTabBar* bar = h.area->tabBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->height(), 34);
    QCOMPARE(s.selectedCode(), std::optional<QString>(QStringLiteral("600519")));
    const BacktestResult* first = findBacktestResult(s.results(), QStringLiteral("600519"));
    QVERIFY(first && !first->data.isEmpty());
    // The trades tab counts the chosen stock's trades, not the run's.
    QCOMPARE(bar->tabText(ResultTab::Trades), QStringLiteral("交易明细(%1)").arg(first->data.size()));
    QCOMPARE(bar->tabText(ResultTab::Performance), QStringLiteral("绩效与净值"));
    QVERIFY(!h.area->performance()->reviewLink()->isHidden());
    QVERIFY(h.area->stockChooser()->isHidden());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_results_editor_performance"));

    // The active tab takes no tap: nothing changes, no haptic.
    s.setSetupExpanded(true);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ResultTab::Performance).center().toPoint());
    QCOMPARE(m_haptics->selection, 0);
    QVERIFY(s.setupExpanded());
    // Another tab: a haptic, the tab, the set-up collapsed; the highlight slides there.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ResultTab::KlineReview).center().toPoint());
    QCOMPARE(m_haptics->selection, 1);
    QCOMPARE(s.activeTab(), ResultTab::KlineReview);
    QVERIFY(!s.setupExpanded());
    QTRY_COMPARE(bar->highlightRect(), bar->highlightRectFor(ResultTab::KlineReview));
    QCOMPARE(bar->highlightRect().width(), (bar->width() - 6) / 3.0);
    QCOMPARE(h.area->currentContent(), h.area->reviewSlot());
    // Two stocks: the chooser, the chosen one named with its code.
    ReviewStockChooser* chooser = h.area->stockChooser();
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->chipCodes(), (QStringList{"600519", "000001"}));
    QCOMPARE(chooser->chipText(0), QStringLiteral("贵州茅台 (600519)"));
    QCOMPARE(chooser->chipText(1), QStringLiteral("平安银行"));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_results_editor_review"));
    // A chip chooses its stock; the tab's label follows the new stock's trades.
    QTest::mouseClick(chooser->chips().at(1), Qt::LeftButton);
    QCOMPARE(m_haptics->selection, 2);
    QTRY_COMPARE(s.selectedCode(), std::optional<QString>(QStringLiteral("000001")));
    QTRY_VERIFY(!s.barsLoading());
    const BacktestResult* second = findBacktestResult(s.results(), QStringLiteral("000001"));
    QCOMPARE(bar->tabText(ResultTab::Trades), QStringLiteral("交易明细(%1)").arg(second ? second->data.size() : 0));
    QCOMPARE(chooser->chipText(0), QStringLiteral("贵州茅台"));

    // The trades tab: the trade list's slot, or the no-trade text for a stock without trades.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ResultTab::Trades).center().toPoint());
    QCOMPARE(s.activeTab(), ResultTab::Trades);
    QCOMPARE(h.area->currentContent(), second && !second->data.isEmpty() ? h.area->tradesSlot() : h.area->noTradesLabel());
    s.setStockCodes({"600519", "000001", "688981"}); // added after the run: no result yet
    s.loadStockKlines(QStringLiteral("688981"));
    QTRY_VERIFY(!s.barsLoading());
    QCOMPARE(h.area->currentContent(), h.area->noTradesLabel());
    QCOMPARE(h.area->noTradesLabel()->text(), QStringLiteral("该回测期间内未触发交易"));
    QCOMPARE(bar->tabText(ResultTab::Trades), QStringLiteral("交易明细(0)"));
    QCOMPARE(h.area->performance()->rankingTable()->cellText(2, 1), QStringLiteral("--"));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_results_editor_no_trades"));

    // The tab survives a run; while it runs nothing of the last one shows.
    s.setStockCodes({"600519", "000001"});
    s.runBacktest();
    QVERIFY(s.running());
    QVERIFY(h.view->resultArea()->isHidden());
    QVERIFY(h.view->runningBox()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!s.running() && !s.barsLoading(), 20000);
    QVERIFY(h.view->resultArea()->isVisible());
    QCOMPARE(s.activeTab(), ResultTab::Trades);
    QVERIFY(bar->isVisible());
    QCOMPARE(h.area->currentContent(), h.area->tradesSlot());

    // The performance page's link: the review tab, the set-up collapsed.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ResultTab::Performance).center().toPoint());
    s.setSetupExpanded(true);
    const int before = m_haptics->selection;
    QTest::mouseClick(h.area->performance()->reviewLink(), Qt::LeftButton);
    QCOMPARE(m_haptics->selection, before + 1);
    QCOMPARE(s.activeTab(), ResultTab::KlineReview);
    QVERIFY(!s.setupExpanded());

    // A failed run: no tab bar, the placeholder, and the figures of no run (not the last run's
    // beside an empty curve).
    QVERIFY(s.totals().tradeCount > 0);
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/test"));
    s.runBacktest();
    QTRY_VERIFY_WITH_TIMEOUT(!s.running(), 20000);
    QVERIFY(s.results().isEmpty());
    QVERIFY(bar->isHidden());
    QCOMPARE(h.area->currentContent(), h.area->performance());
    QVERIFY(h.area->performance()->placeholder()->isVisible());
    QCOMPARE(h.area->performance()->metricsGrid()->tiles()[4].value, QStringLiteral("0 次"));
    QCOMPARE(h.area->performance()->metricsGrid()->tiles()[0].value, QStringLiteral("+0.00%"));
}

void TstBacktestResults::noChooserWithOneStock()
{
    Host h = makeHost(BacktestLayout::Editor, {"600519"});
    QVERIFY(run(*h.state));
    for (ResultTab tab : {ResultTab::KlineReview, ResultTab::Trades}) {
        h.state->setActiveTab(tab);
        QVERIFY(h.area->tabBar()->isVisible());
        QVERIFY(h.area->stockChooser()->isHidden());
    }
}

void TstBacktestResults::rankingKeepsSetupOrder()
{
    // Set-up order, whatever the returns: the rows are never sorted.
    const QStringList codes{"000001", "600519", "300750", "601318"};
    Host h = makeHost(BacktestLayout::Workbench, codes);
    QVERIFY(run(*h.state));
    StockRankingTable* table = h.area->performance()->rankingTable();
    QCOMPARE(table->rowCodes(), codes);
    h.state->runBacktest();
    QVERIFY(h.view->resultArea()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!h.state->running() && !h.state->barsLoading(), 20000);
    QVERIFY(table->isVisible());
    QList<double> returns;
    for (const QString& c : codes)
        returns << findBacktestResult(h.state->results(), c)->totalReturnRate;
    QList<double> sorted = returns;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QVERIFY2(returns != sorted, "the sample needs returns out of order");
    for (int i = 0; i < codes.size(); ++i) {
        const double r = returns.at(i);
        QCOMPARE(table->cellText(i, 1), (r >= 0 ? QStringLiteral("+") : QString()) + QString::number(r, 'f', 2) + QLatin1Char('%'));
    }
    // A row chooses its stock; the table only moves its tint.
    QTest::mouseClick(table, Qt::LeftButton, {}, table->rowRect(2).center().toPoint());
    QTRY_COMPARE(h.state->selectedCode(), std::optional<QString>(QStringLiteral("300750")));
    QCOMPARE(table->painter().selectedRow, 2);
    QCOMPARE(table->rowCodes(), codes);
}

void TstBacktestResults::legendEmptied()
{
    Host h = makeHost(BacktestLayout::Editor, {"600519", "000001"});
    QVERIFY(run(*h.state));
    EquityCurveChart* chart = h.area->performance()->chart();
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->legendChips().size(), 2);
    StockRankingTable* table = h.area->performance()->rankingTable();
    const QString firstReturn = table->cellText(0, 1);
    QVERIFY(!chart->displayed().main().empty());
    // Deselect one: the tile covers the other stock's share alone.
    QTest::mouseClick(chart->legendChips().at(0), Qt::LeftButton);
    QTRY_COMPARE(h.state->chartSelection(), QSet<QString>{QStringLiteral("000001")});
    QVERIFY(h.area->performance()->metricsGrid()->tiles()[0].caption.startsWith(QStringLiteral("初始: ¥100000  ")));
    // Then the other: no curve, the legend still lists both, the table unchanged.
    QTRY_COMPARE(chart->legendChips().size(), 2);
    QTest::mouseClick(chart->legendChips().at(1), Qt::LeftButton);
    QTRY_VERIFY(h.state->chartSelection().isEmpty());
    QTRY_VERIFY(chart->displayed().main().empty());
    QCOMPARE(chart->legendChips().size(), 2);
    QCOMPARE(table->rowCodes(), (QStringList{"600519", "000001"}));
    QCOMPARE(table->cellText(0, 1), firstReturn);
    // No covered stock: the run's own totals, over the whole capital.
    QVERIFY(h.area->performance()->metricsGrid()->tiles()[0].caption.startsWith(QStringLiteral("初始: ¥200000  ")));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_results_legend_emptied"));
}

void TstBacktestResults::stockWithoutBars_data()
{
    QTest::addColumn<BacktestLayout>("layout");
    QTest::newRow("editor") << BacktestLayout::Editor;
    QTest::newRow("workbench") << BacktestLayout::Workbench;
}

void TstBacktestResults::stockWithoutBars()
{
    QFETCH(BacktestLayout, layout);
    // 000000 is in no universe: no bars in the period, no result row; its share stays cash.
    Host h = makeHost(layout, {"600519", "000000"});
    QVERIFY(run(*h.state));
    QCOMPARE(h.state->results().size(), 1);
    EquityCurveChart* chart = h.area->performance()->chart();
    QCOMPARE(chart->legendChips().size(), 1);
    QCOMPARE(chart->displayed().share, 100000.0);
    // The curve starts at 0 % (less the first day's fee), not at a loss of half the capital.
    QVERIFY(qAbs(chart->displayed().main().front()) < 0.1);
    const MetricTileText tile = h.area->performance()->metricsGrid()->tiles()[0];
    QVERIFY2(tile.caption.startsWith(QStringLiteral("初始: ¥200000  ")), qPrintable(tile.caption));
    QCOMPARE(h.area->performance()->rankingTable()->cellText(1, 1), QStringLiteral("--"));
}

void TstBacktestResults::workbenchColumns()
{
    Host h = makeHost(BacktestLayout::Workbench, {"600519", "000001"});
    QVERIFY(run(*h.state));
    QVERIFY(!h.area->tabBar());
    QVERIFY(!h.area->stockChooser());
    QVERIFY(!h.area->performance()->reviewLink());
    QWidget* left = h.area->findChild<QWidget*>(QStringLiteral("workbenchLeftColumn"));
    QWidget* right = h.area->findChild<QWidget*>(QStringLiteral("workbenchRightColumn"));
    QVERIFY(left && right);
    QTRY_VERIFY(left->width() > 0);
    // 5 : 6, the review and trade slots on the right.
    QVERIFY(qAbs(double(left->width()) / right->width() - 5.0 / 6.0) < 0.02);
    QVERIFY(right->isAncestorOf(h.area->reviewSlot()));
    QVERIFY(right->isAncestorOf(h.area->tradesSlot()));
    QVERIFY(left->isAncestorOf(h.area->performance()));
    QVERIFY(h.area->performance()->chart()->isVisible());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_results_workbench"));
}

void TstBacktestResults::narrowWorkbenchKeepsTheLeftColumnWhole_data()
{
    QTest::addColumn<int>("width"); // the view's, in the narrowest window
    QTest::newRow("the list at its default width") << 960 - 226 - 8;
    QTest::newRow("the list at its widest") << 960 - 280 - 8;
}

void TstBacktestResults::narrowWorkbenchKeepsTheLeftColumnWhole()
{
    QFETCH(int, width);
    Host h = makeHost(BacktestLayout::Workbench, {"600519", "000001"});
    m_fx.window->resize(width, 700);
    QVERIFY(run(*h.state));
    QTRY_COMPARE(h.view->width(), width);
    QCoreApplication::processEvents();
    // The left column scrolls up and down only: what it holds fits its width, the curve's value
    // labels at its right edge too.
    BacktestPerformanceColumn* perf = h.area->performance();
    QVERIFY2(perf->widget()->width() <= perf->viewport()->width(),
             qPrintable(QStringLiteral("%1 in %2").arg(perf->widget()->width()).arg(perf->viewport()->width())));
    EquityCurveChart* chart = perf->chart();
    QVERIFY(chart->isVisible());
    QVERIFY(chart->mapTo(perf->viewport(), QPoint(chart->width(), 0)).x() <= perf->viewport()->width());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_results_workbench_%1").arg(width));
}

QTEST_MAIN(TstBacktestResults)
#include "tst_backtest_results.moc"
