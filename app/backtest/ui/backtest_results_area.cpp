/*
 * Lays out the results of a backtest and keeps them in step with the shared view state. The editor
 * gets tabs over a stack of pages, the workbench two columns side by side, both built from the
 * same performance column and slots. Data flows one way: showState() reads the state and hands it
 * to the chart, tiles, ranking and tabs, while taps only call the state's setters or load a
 * stock's bars. refresh() is separate and renews only fonts, colours and localized texts. The
 * performance column shows no results until showState() is called, which the area does at the end
 * of its constructor.
 */
#include "backtest/ui/backtest_results_area.h"
#include "backtest/ui/backtest_kline_review.h"
#include "backtest/ui/backtest_trade_list.h"

#include "backtest/ui/backtest_metrics_grid.h"
#include "backtest/ui/result_tab_bar.h"
#include "backtest/ui/review_stock_chooser.h"
#include "backtest/ui/stock_ranking_table.h"
#include "charts/ui/equity_curve_chart.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

bool isEditor(const BacktestViewState& s)
{
    return s.layout() == BacktestLayout::Editor;
}

// A box with a thin border around the equity curve, or the right edge line of the workbench's
// left column.
class OutlinedBox : public QWidget {
public:
    enum class Edge { All, Right };
    OutlinedBox(Edge edge, QWidget* parent) : QWidget(parent), m_edge(edge) {}

protected:
    // Both strokes are moved in by half a pixel so that a one wide pen covers whole pixels inside
    // the widget. The right edge variant returns early and fills nothing.
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_edge == Edge::Right) {
            p.setPen(QPen(t.divider, 1));
            p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
            return;
        }
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.dark ? withOpacity(QColor(Qt::white), 0.02) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    Edge m_edge;
};

QString resultsHeadingStyle()
{
    return QStringLiteral("color: %1; background: transparent;").arg(ThemeTokens::current().text.name());
}

} // namespace

// Copies the state into the chart's input. Series and selection both follow the order of
// stockCodes(), and a stock without a result is left out of the series, so there may be fewer
// series than codes.
EquityCurveInput backtestEquityInput(const BacktestViewState& s, bool dark)
{
    EquityCurveInput in;
    in.portfolioValues.assign(s.mergedNetValues().begin(), s.mergedNetValues().end());
    in.dateLabels = s.dateLabels();
    in.isDark = dark;
    for (const QString& code : s.stockCodes()) {
        const BacktestResult* r = findBacktestResult(s.results(), code);
        if (!r)
            continue;
        in.stockSeries.append({code, std::vector<double>(r->netValues.begin(), r->netValues.end())});
        // Keyed by code rather than by position, so skipped stocks do not shift the benchmarks.
        in.stockBenchmarks.insert(code, std::vector<double>(r->benchmarkValues.begin(), r->benchmarkValues.end()));
    }
    in.stockNames = s.stockNames();
    in.initialCapital = s.capitalValue();
    // The legend's selection, in set-up order.
    for (const QString& code : s.stockCodes())
        if (s.chartSelection().contains(code))
            in.selectedCodes << code;
    in.sentCodeCount = int(s.sentCodes().size());
    return in;
}

// The horizontal scroll bar is off, so content wider than the column could not be reached. The
// minimum therefore covers the body, the vertical scroll bar and the frame: a body of 188 with a
// 15 wide bar and no frame needs 203.
QSize BacktestPerformanceColumn::minimumSizeHint() const
{
    QSize size = QScrollArea::minimumSizeHint();
    if (const QWidget* body = widget())
        size.setWidth(std::max(size.width(), body->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth()));
    return size;
}

// Builds the widgets from top to bottom in one scrolled body. The final refresh() sets the texts
// and fonts of the labels made here, so it must come after them.
BacktestPerformanceColumn::BacktestPerformanceColumn(BacktestViewState& state, QWidget* parent)
    : QScrollArea(parent), m_state(state)
{
    const bool editor = isEditor(state);
    setObjectName(QStringLiteral("BacktestPerformanceColumn"));
    setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, which lets the tile grid rearrange its rows instead of
    // running past the edge.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(editor ? 16 : 14, 12, editor ? 16 : 14, 16);
    col->setSpacing(10);

    m_curveTitle = new QLabel(body);
    m_curveTitle->setObjectName(QStringLiteral("curveHeading"));
    col->addWidget(m_curveTitle);
    m_curveBox = new OutlinedBox(OutlinedBox::Edge::All, body);
    m_curveBox->setObjectName(QStringLiteral("curveBox"));
    // A fixed height keeps the tiles and the ranking in place when the chart and the placeholder
    // swap.
    m_curveBox->setFixedHeight(editor ? 200 : 240);
    auto* boxLayout = new QVBoxLayout(m_curveBox);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    m_curveStack = new QStackedWidget(m_curveBox);
    m_chart = new EquityCurveChart(editor ? EquityCurveChart::Layout::Editor : EquityCurveChart::Layout::Workbench, m_curveStack);
    m_placeholder = new QLabel(m_curveStack);
    m_placeholder->setObjectName(QStringLiteral("curvePlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_curveStack->addWidget(m_chart);
    m_curveStack->addWidget(m_placeholder);
    boxLayout->addWidget(m_curveStack);
    col->addWidget(m_curveBox);

    m_grid = new BacktestMetricsGrid(state.layout(), body);
    col->addWidget(m_grid);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 6, 0, 0);
    m_rankingTitle = new QLabel(body);
    m_rankingTitle->setObjectName(QStringLiteral("rankingHeading"));
    headingRow->addWidget(m_rankingTitle);
    headingRow->addStretch(1);
    // The workbench has its review beside this column and gets no link, which is why m_link is
    // tested before each use.
    if (editor) {
        auto* link = new QPushButton(body);
        link->setObjectName(QStringLiteral("reviewLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        // Otherwise Enter in a dialog could press the link.
        link->setAutoDefault(false);
        link->setIconSize(QSize(14, 14));
        connect(link, &QPushButton::clicked, this, [this] {
            hapticSelectionClick();
            m_state.setActiveTab(ResultTab::KlineReview);
            m_state.setSetupExpanded(false);
        });
        m_link = link;
        headingRow->addWidget(link);
    }
    col->addLayout(headingRow);
    m_ranking = new StockRankingTable(state.layout(), body);
    // Choosing a row only asks the state for that stock's bars; the highlighted row follows from
    // selectedCode() at the next showState().
    connect(m_ranking, &StockRankingTable::stockChosen, this, [this](const QString& code) { m_state.loadStockKlines(code); });
    col->addWidget(m_ranking);
    col->addStretch(1);
    setWidget(body);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Pushes the present state into the chart, tiles, link and ranking. The chart gets its input even
// when there is no curve; the stack then simply shows the placeholder over it.
void BacktestPerformanceColumn::showState()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool curve = !m_state.mergedNetValues().isEmpty();
    // The chart keeps the callback, and the timer runs later still, so the column is held weakly
    // and tested before the selection is stored.
    QPointer<BacktestPerformanceColumn> self(this);
    // A legend tap comes from inside the chart: the new selection is stored once the tap is done.
    m_chart->setInput(backtestEquityInput(m_state, t.dark), [self](const QStringList& codes) {
        // A zero timer fires on the next turn of the event loop, after the chart's own tap
        // handling has returned. The codes are captured by value because the argument is gone by
        // then.
        QTimer::singleShot(0, self, [self, codes] {
            if (self)
                self->m_state.setChartSelection(QSet<QString>(codes.begin(), codes.end()));
        });
    });
    // The cast gives both branches a common type; a chart and a label pointer have none by
    // themselves.
    m_curveStack->setCurrentWidget(curve ? static_cast<QWidget*>(m_chart) : m_placeholder);
    m_grid->setSummary(m_state.mergeBacktestResults());
    if (m_link)
        m_link->setVisible(!m_state.results().isEmpty());
    m_ranking->setRows(m_state.stockCodes(), m_state.stockNames(), m_state.results(), m_state.selectedCode());
}

// Sets every text again and not just the styles, so a change of language shows as well as one of
// theme. No results are read here.
void BacktestPerformanceColumn::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    for (QLabel* heading : {m_curveTitle, m_rankingTitle}) {
        heading->setFont(t.titleFont(isEditor(m_state) ? 14 : 15, 700));
        heading->setStyleSheet(resultsHeadingStyle());
    }
    m_curveTitle->setText(localizeText(QStringLiteral("合并资金净值曲线")));
    m_rankingTitle->setText(localizeText(QStringLiteral("参测个股排名列表")));
    m_placeholder->setFont(t.bodyFont(13));
    m_placeholder->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_placeholder->setText(localizeText(QStringLiteral("无回测数据，请点击上方“开始回测”")));
    // The cast of a null link is null, so the workbench skips this block.
    if (auto* link = qobject_cast<QPushButton*>(m_link)) {
        link->setFont(t.bodyFont(12, 600));
        link->setIcon(materialIcon("candlestick_chart", t.primary));
        link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 2px 4px; }"
                                           "QPushButton:hover { text-decoration: underline; }")
                                .arg(t.primary.name()));
        link->setText(localizeText(QStringLiteral("查看K线信号")));
    }
    viewport()->update();
}

// The performance column and the slots must exist before either build function runs, since those
// only place them. They are made without a parent and get one when they are added to a stack or
// layout.
BacktestResultsArea::BacktestResultsArea(BacktestViewState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("BacktestResultsArea"));
    m_performance = new BacktestPerformanceColumn(state);
    m_reviewSlot = new QWidget;
    m_reviewSlot->setObjectName(QStringLiteral("backtestReviewSlot"));
    m_tradesSlot = new QWidget;
    m_tradesSlot->setObjectName(QStringLiteral("backtestTradesSlot"));
    for (QWidget* slot : {m_reviewSlot, m_tradesSlot}) {
        auto* l = new QVBoxLayout(slot);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    if (isEditor(state))
        buildEditor();
    else
        buildWorkbench();
    // The workbench's review holds its trade list under the chart (the two share the column's height).
    m_reviewSlot->layout()->addWidget(new BacktestKlineReview(state, m_reviewSlot));
    // Only the editor fills the trades slot. In the workbench it stays in the right column but
    // hidden, and a hidden widget takes no space, so the review gets the full height.
    if (isEditor(state))
        m_tradesSlot->layout()->addWidget(new BacktestTradeList(state, m_tradesSlot));
    else
        m_tradesSlot->hide();
    // The capital text changes the curve's and the tiles' capital without a state change.
    connect(&state.capital(), &ChangeNotifier::changed, this, [this] {
        // During a run the edit is not shown at once; the new capital appears with the next
        // showState().
        if (!m_state.running())
            showState();
    });
    RefreshHub::instance().add(this, this);
    refresh();
    showState();
}

// Puts the tab bar and the stock chooser above a stack of four pages. m_content, m_tabBar,
// m_chooser and m_noTrades are created only here, and other methods take a null one as the sign of
// the workbench.
void BacktestResultsArea::buildEditor()
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* bars = new QVBoxLayout;
    bars->setContentsMargins(16, 8, 16, 0);
    bars->setSpacing(8);
    m_tabBar = new ResultTabBar(this);
    connect(m_tabBar, &ResultTabBar::tabTapped, this, &BacktestResultsArea::tapTab);
    bars->addWidget(m_tabBar);
    m_chooser = new ReviewStockChooser(this);
    connect(m_chooser, &ReviewStockChooser::stockChosen, this, [this](const QString& code) { m_state.loadStockKlines(code); });
    bars->addWidget(m_chooser);
    col->addLayout(bars);
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("backtestResultContent"));
    m_noTrades = new QLabel(this);
    m_noTrades->setObjectName(QStringLiteral("noTradesLabel"));
    m_noTrades->setAlignment(Qt::AlignCenter);
    // The order of the pages carries no meaning, because showState() picks a page by its widget
    // and not by its index.
    m_content->addWidget(m_performance);
    m_content->addWidget(m_reviewSlot);
    m_content->addWidget(m_tradesSlot);
    m_content->addWidget(m_noTrades);
    col->addWidget(m_content, 1);
}

void BacktestResultsArea::buildWorkbench()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new OutlinedBox(OutlinedBox::Edge::Right, this);
    left->setObjectName(QStringLiteral("workbenchLeftColumn"));
    auto* leftLayout = new QVBoxLayout(left);
    // The one pixel on the right keeps the performance column off the edge line that the box draws
    // there.
    leftLayout->setContentsMargins(0, 0, 1, 0);
    leftLayout->addWidget(m_performance);
    m_rightColumn = new QWidget(this);
    m_rightColumn->setObjectName(QStringLiteral("workbenchRightColumn"));
    auto* right = new QVBoxLayout(m_rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_reviewSlot, 1);
    right->addWidget(m_tradesSlot, 1);
    // Spare width is shared 5 to 6: a row of 1100 gives 500 and 600, unless a minimum width asks
    // for more.
    row->addWidget(left, 5);
    row->addWidget(m_rightColumn, 6);
}

QWidget* BacktestResultsArea::currentContent() const
{
    return m_content ? m_content->currentWidget() : m_performance;
}

// Tapping the open tab does nothing, not even a haptic click. Otherwise the tab changes, and the
// set-up is folded away if there are results to make room for.
void BacktestResultsArea::tapTab(ResultTab tab)
{
    if (tab == m_state.activeTab())
        return;
    hapticSelectionClick();
    // Read before the tab changes, so nothing set off by that change can alter the answer.
    const bool collapse = !m_state.results().isEmpty();
    m_state.setActiveTab(tab);
    if (collapse)
        m_state.setSetupExpanded(false);
}

// Updates the performance column in both layouts, then, in the editor, the tab bar, the chooser
// and the page. It can be called at any time after construction, as it derives everything from the
// state anew.
void BacktestResultsArea::showState()
{
    m_performance->showState();
    // The workbench shows its columns side by side and has no page to choose.
    if (!m_content)
        return;
    const BacktestViewState& s = m_state;
    const bool has = !s.results().isEmpty();
    const ResultTab tab = s.activeTab();
    const std::optional<QString>& chosen = s.selectedCode();
    const BacktestResult* chosenResult = chosen ? findBacktestResult(s.results(), *chosen) : nullptr;
    // The number for the tab bar: a chosen stock with 7 trades gives 7, a chosen stock without a
    // result gives 0, and with no stock chosen it is the total over all stocks.
    const std::int64_t trades = chosen ? (chosenResult ? chosenResult->data.size() : 0) : s.totals().tradeCount;
    m_tabBar->setVisible(has);
    m_tabBar->setState(tab, trades);
    // The chooser needs results, a tab about a single stock, a chosen stock and at least two to
    // choose from. With one stock, or on the performance tab, it is hidden.
    const bool chooser = has && tab != ResultTab::Performance && chosen && s.stockCodes().size() >= 2;
    m_chooser->setVisible(chooser);
    if (chooser)
        m_chooser->setStocks(s.stockCodes(), s.stockNames(), chosen);
    // Without results the performance page is shown whatever tab is active, and its placeholder
    // stands in for the curve. With results, the K-line tab needs a chosen stock, and the trade
    // list needs a chosen stock with at least one trade; failing that, the label saying there were
    // no trades is shown.
    QWidget* page = m_performance;
    if (has && tab == ResultTab::KlineReview && chosen)
        page = m_reviewSlot;
    else if (has && tab != ResultTab::Performance)
        page = chosenResult && !chosenResult->data.isEmpty() ? m_tradesSlot : static_cast<QWidget*>(m_noTrades);
    m_content->setCurrentWidget(page);
}

// The label is the only text this widget owns, and it exists only in the editor. The performance
// column registers with the hub itself and is not refreshed from here.
void BacktestResultsArea::refresh()
{
    if (!m_noTrades)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    m_noTrades->setFont(t.bodyFont(13));
    m_noTrades->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_noTrades->setText(localizeText(QStringLiteral("该回测期间内未触发交易")));
}

} // namespace tavo
