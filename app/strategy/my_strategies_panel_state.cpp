#include "strategy/my_strategies_panel_state.h"

#include "platform/logger.h"
#include "stocks/stock_data_service.h"
#include "strategy/model/pin_to_home.h"
#include "strategy/model/strategy_change_bus.h"
#include "widgets/selectable_list_controller.h"
#include "strategy/model/pending_backtest_setup.h"

#include <QCoreApplication>
#include <QPointer>

namespace tavo {

namespace {
const QString kTag = QStringLiteral("MyStrategies");
}

MyStrategiesPanelState::MyStrategiesPanelState(QObject* parent)
    : QObject(parent), m_selection(new SelectableListController(this)), m_rows(new MyStrategyRows(this))
{
    loadStrategies();
    StrategyChangeBus::instance().subscribe(this, [this](const StrategyChangeEvent&) { loadStrategies(); });
}

MyStrategiesPanelState::~MyStrategiesPanelState() = default;

void MyStrategiesPanelState::setSelectedStrategyId(std::optional<std::int64_t> sid)
{
    if (sid == m_selectedId)
        return;
    m_selectedId = sid;
    syncSelectedIndex();
}

void MyStrategiesPanelState::loadStrategies()
{
    const int seq = ++m_requestSeq;
    m_loading = true;
    Q_EMIT changed();
    m_service.fetchStrategyList(this, [this, seq](std::optional<QList<StrategyRecord>> answer) {
        finishLoad(seq, std::move(answer));
    });
}

void MyStrategiesPanelState::finishLoad(int seq, std::optional<QList<StrategyRecord>> answer)
{
    // A newer load has started: its answer decides, this one changes nothing.
    if (seq != m_requestSeq)
        return;
    std::optional<StrategyRecord> removed;
    if (answer) {
        m_strategies = std::move(*answer);
        m_rows->setStrategies(m_strategies);
        syncSelectedIndex();
        // A failed load says nothing about the selected strategy, and one not saved yet (0) is
        // never in the list: only a real answer without a real id reports it gone.
        if (m_selectedId && *m_selectedId >= 1 && m_rows->indexOfSid(*m_selectedId) < 0)
            removed = placeholderFor(*m_selectedId);
    }
    m_loading = false;
    Q_EMIT changed();
    // A copy: the host may reconfigure the panel from inside the callback.
    if (const Removed onRemoved = m_onRemoved; removed && onRemoved)
        onRemoved(*removed);
}

void MyStrategiesPanelState::syncSelectedIndex()
{
    // Nothing shown, or a new strategy that is in no row: no row is highlighted.
    if (!m_selectedId || *m_selectedId < 1) {
        m_selection->setSelectedIndex(-1);
        return;
    }
    const int index = m_rows->indexOfSid(*m_selectedId);
    if (index < 0)
        return;
    const int shown = m_shownRowOf ? m_shownRowOf(index) : index;
    if (shown < 0)
        return; // filtered out: the highlight stays where it is
    m_selection->setSelectedIndex(shown);
}

void MyStrategiesPanelState::togglePin(const StrategyRecord& strategy)
{
    QPointer<MyStrategiesPanelState> self(this);
    togglePinToHome(m_service, strategy, this, [self](std::optional<StrategyRecord> saved) {
        if (saved && self)
            self->loadStrategies();
    });
}

void MyStrategiesPanelState::deleteConfirmed(const StrategyRecord& strategy)
{
    QPointer<MyStrategiesPanelState> self(this);
    // The host's own callback, and the application as context: once the server has deleted it,
    // the strategy's local traces go and the host hears of it even when the panel has been
    // closed meanwhile.
    const Removed onRemoved = m_onRemoved;
    m_service.deleteStrategy(strategy.sid, QCoreApplication::instance(), [self, onRemoved, strategy](bool deleted) {
        if (!deleted)
            return;
        if (const DbStatus s = StockDataService::instance().deleteConfigValue(backtestConfigKey(strategy.sid)); !s.ok())
            Log::warning(kTag, QStringLiteral("删除回测配置失败: ") + s.error());
        if (onRemoved)
            onRemoved(strategy);
        if (self)
            self->loadStrategies();
    });
}

StrategyRecord MyStrategiesPanelState::placeholderFor(std::int64_t sid)
{
    return StrategyRecord(sid, QString(), QString());
}

QString MyStrategiesPanelState::backtestConfigKey(std::int64_t sid)
{
    return backtestSetupKey(sid);
}

} // namespace tavo
