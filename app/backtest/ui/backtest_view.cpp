/*
 * Builds the column that both layouts share and swaps its spinner box and result area as a run
 * begins and ends. The set-up actions edit the BacktestViewState, and its changed signal leads to
 * showState, which brings the widgets up to date and then emits stateShown. A subclass has to call
 * setSetupPanel before start, because showing the state calls its refreshSetup. Dialog answers can
 * arrive late, so they pass a guard before they touch the state.
 */
#include "backtest/ui/backtest_view.h"

#include "backtest/ui/backtest_results_area.h"
#include "base/toast.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "stocks/stock_data_service.h"
#include "stocks/ui/stock_search_dialog.h"
#include "text/localization.h"
#include "widgets/ui/progress_spinner.h"

#include <QVBoxLayout>

namespace tavo {

namespace {

void limitToast()
{
    showInfoToast(localizeText(QStringLiteral("为保证图表展示效果，最多支持回测 10 只股票")));
}

} // namespace

BacktestViewParams backtestViewParams(const BacktestViewConfig& config)
{
    BacktestViewParams p;
    p.strategy = config.strategy;
    p.onEditStrategy = config.onEditStrategy;
    p.autoRun = config.autoRun;
    p.onStrategyChanged = config.onStrategyChanged;
    p.initialCode = config.initialCode;
    p.initialName = config.initialName;
    return p;
}

BacktestView::BacktestView(BacktestLayout layout, const BacktestViewConfig& config, QWidget* parent)
    : QWidget(parent), m_params(backtestViewParams(config))
{
    // Made before the results area, which is handed a reference to it.
    m_state = new BacktestViewState(layout, m_params, this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_runningBox = new QWidget(this);
    m_runningBox->setObjectName(QStringLiteral("backtestRunning"));
    auto* running = new QVBoxLayout(m_runningBox);
    running->addStretch(1);
    m_spinner = new ProgressSpinner(36, m_runningBox);
    running->addWidget(m_spinner, 0, Qt::AlignCenter);
    running->addStretch(1);
    m_runningBox->hide();

    m_resultArea = new QWidget(this);
    m_resultArea->setObjectName(QStringLiteral("backtestResultArea"));
    m_resultLayout = new QVBoxLayout(m_resultArea);
    m_resultLayout->setContentsMargins(0, 0, 0, 0);
    m_resultLayout->setSpacing(0);
    m_results = new BacktestResultsArea(*m_state, m_resultArea);
    m_resultLayout->addWidget(m_results, 1);

    m_column->addWidget(m_runningBox, 1);
    m_column->addWidget(m_resultArea, 1);
}

BacktestView::~BacktestView()
{
    m_state->dispose();
}

void BacktestView::setSetupPanel(QWidget* panel)
{
    m_setupPanel = panel;
    // Index 0 puts the panel above the two boxes the constructor already added. It gets no
    // stretch, so the spare height goes to whichever box is visible.
    m_column->insertWidget(0, panel);
}

void BacktestView::start()
{
    // Connected here and not in the constructor, since showState calls refreshSetup, which is pure
    // virtual in this class.
    connect(m_state, &BacktestViewState::changed, this, &BacktestView::showState);
    RefreshHub::instance().add(this, this);
    showState();
    m_state->start();
}

void BacktestView::showState()
{
    const bool running = m_state->running();
    m_runningBox->setVisible(running);
    m_resultArea->setVisible(!running);
    refreshSetup();
    // Nothing of an earlier run shows while one is under way.
    if (!running)
        m_results->showState();
    refreshResults();
    // Emitted last, so listeners find the widgets already matching the state.
    Q_EMIT stateShown();
}

void BacktestView::refresh()
{
    refreshSetup();
    refreshResults();
}

void BacktestView::setHostStrategy(const StrategyRecord& strategy)
{
    // updateParams takes the whole struct, so the strategy is replaced in the kept copy and the
    // callbacks and initial stock go along unchanged.
    m_params.strategy = strategy;
    m_state->updateParams(m_params);
    refreshSetup();
}

void BacktestView::editStrategy()
{
    if (m_params.onEditStrategy)
        m_params.onEditStrategy();
}

// --- Stocks ---------------------------------------------------------------------------------------

void BacktestView::promptAddStock()
{
    // With 9 codes the dialog still opens; with 10 only the toast shows.
    if (m_state->stockCodes().size() >= kMaxStocks) {
        limitToast();
        return;
    }
    if (layout() == BacktestLayout::Editor)
        hapticLightImpact();
    // The dialog may answer after this view is gone. The pointer then reads null and the choice is
    // dropped.
    QPointer<BacktestView> self(this);
    showStockSearchDialog(
        this,
        [self](std::optional<StockCode> chosen) {
            if (self && chosen)
                self->addStock(chosen->code);
        },
        this);
}

void BacktestView::addStock(const QString& code)
{
    // Tested again: the list may have changed while the dialog was open.
    if (m_state->stockCodes().size() >= kMaxStocks) {
        limitToast();
        return;
    }
    if (m_state->stockCodes().contains(code)) {
        showInfoToast(localizeText(QStringLiteral("股票已在回测列表中")));
        return;
    }
    // A failed lookup or an unknown code doesn't stop the add: the stock goes in under the
    // placeholder name.
    const DbResult<std::optional<StockCode>> found = StockDataService::instance().findByCode(code);
    // Kept as the name itself: every view shows it in the script in effect when it draws.
    const QString name = found.ok() && found.value() ? found.value()->name : QStringLiteral("未知股票");
    if (!m_state->isShown())
        return;
    m_state->appendStock(code, name);
    m_state->loadStockNames();
    m_state->persistConfig();
}

void BacktestView::removeStockAt(int index)
{
    // An index that no longer fits the list is dropped before the haptic, so a stale tap has no
    // effect.
    if (index < 0 || index >= m_state->stockCodes().size())
        return;
    if (layout() == BacktestLayout::Editor)
        hapticLightImpact();
    m_state->removeStockAt(index);
    m_state->persistConfig();
}

// --- Period ---------------------------------------------------------------------------------------

DateRange BacktestView::dialogInitialRange(const QDateTime& now) const
{
    return clampDateRange({m_state->startDate(), m_state->endDate()}, backtestFirstDate(), now);
}

void BacktestView::openDateRangeDialog()
{
    if (layout() == BacktestLayout::Editor)
        hapticLightImpact();
    // One reading of the clock serves both the clamp and the dialog's upper bound. Two readings
    // could fall on either side of midnight and disagree.
    const QDateTime now = Clock::instance().now();
    QPointer<BacktestView> self(this);
    showDateRangeDialog(dialogInitialRange(now), backtestFirstDate(), now, [self](std::optional<DateRange> range) {
        // A dismissed dialog, a deleted view or a state no longer shown leaves the period as it
        // was.
        if (!self || !range || !self->m_state->isShown())
            return;
        self->m_state->setPeriod(range->start, range->end);
        self->m_state->persistConfig();
    });
}

} // namespace tavo
