/*
 * Holds which strategy the workbench shows, and whether in the editor or the backtest view, and
 * tells the page through changed(). Moves that could take an open editor away go through
 * leaveEditorThen, which applies them at once or leaves them to the guard; the save results, a
 * removal and editSelected() apply directly. Backtest requests arrive from the navigation bus once
 * start() has run, and reuse the selected strategy or load the list to find one.
 */
#include "strategy/strategy_workbench_page_state.h"

#include "base/navigation_request_bus.h"
#include "base/toast.h"
#include "strategy/model/strategy_service.h"
#include "text/localization.h"

#include <QPointer>

namespace tavo {

StrategyWorkbenchPageState::StrategyWorkbenchPageState(QObject* parent) : QObject(parent) {}

StrategyWorkbenchPageState::~StrategyWorkbenchPageState() = default;

void StrategyWorkbenchPageState::start()
{
    // A second connection would answer each request twice.
    if (m_started)
        return;
    m_started = true;
    NavigationRequestBus& bus = NavigationRequestBus::instance();
    if (const auto pending = bus.take(kBacktestTarget))
        handleBacktestRequest(pending->sid, pending->code, pending->name);
    // The connection goes with this state.
    connect(&bus, &NavigationRequestBus::requested, this, [this](const NavigationRequest& request) {
        // Requests for other pages pass here too, such as the one savedThenScreen() posts; they
        // stay on the bus for their own page.
        if (request.target != kBacktestTarget)
            return;
        // Taken so that a page opened later does not answer it again.
        NavigationRequestBus::instance().take(kBacktestTarget);
        handleBacktestRequest(request.sid, request.code, request.name);
    });
}

void StrategyWorkbenchPageState::leaveEditorThen(std::optional<std::int64_t> nextSid, bool nextEditing, std::function<void()> apply)
{
    // With sid 5 in the editor, sid 5 in the editor again leaves nothing; sid 5 in the backtest
    // view, or sid 7 in either view, does.
    const bool leaves = m_selected && m_editing && (!nextEditing || nextSid != m_selected->sid);
    if (!leaves || !m_leaveGuard) {
        apply();
        return;
    }
    // The guard may run this much later, after a question to the user, and the state may be gone
    // by then. Until it runs nothing has changed, and if it never runs the move is dropped.
    QPointer<StrategyWorkbenchPageState> self(this);
    m_leaveGuard([self, apply = std::move(apply)] {
        if (self)
            apply();
    });
}

void StrategyWorkbenchPageState::select(const StrategyRecord& strategy, std::optional<bool> edit)
{
    const bool editing = edit.value_or(false);
    // The strategy shown, chosen again for the same view: it stays as it is, with its stock and
    // results; only a newer copy of its record is taken.
    if (m_selected && m_selected->sid == strategy.sid && m_editing == editing) {
        m_selected = strategy;
        Q_EMIT changed();
        return;
    }
    // The record is captured by value because the caller's reference may not last until the guard
    // proceeds. Run flag and requested stock are cleared so that an earlier request does not carry
    // over to this strategy.
    leaveEditorThen(strategy.sid, editing, [this, strategy, editing] {
        m_selected = strategy;
        m_editing = editing;
        m_autoRun = false;
        m_requestedCode.reset();
        m_requestedName.reset();
        Q_EMIT changed();
    });
}

void StrategyWorkbenchPageState::create()
{
    leaveEditorThen(std::int64_t(0), true, [this] {
        // A blank record: id 0 until its first save.
        m_selected = StrategyRecord();
        m_editing = true;
        m_autoRun = false;
        m_requestedCode.reset();
        m_requestedName.reset();
        Q_EMIT changed();
    });
}

void StrategyWorkbenchPageState::restoreEdits(const StrategyRecord& strategy, std::shared_ptr<const Json> edits)
{
    leaveEditorThen(strategy.sid, true, [this, strategy, edits = std::move(edits)] {
        m_selected = strategy;
        m_editing = true;
        m_autoRun = false;
        m_requestedCode.reset();
        m_requestedName.reset();
        // Set before changed(), so an editor built in answer to the signal already finds the
        // edits.
        m_restoredEdits = edits;
        Q_EMIT changed();
    });
}

void StrategyWorkbenchPageState::removed(const StrategyRecord& strategy)
{
    if (!m_selected || m_selected->sid != strategy.sid)
        return;
    m_selected.reset();
    m_editing = false;
    m_autoRun = false;
    Q_EMIT changed();
}

void StrategyWorkbenchPageState::editSelected()
{
    m_editing = true;
    m_autoRun = false;
    Q_EMIT changed();
}

void StrategyWorkbenchPageState::strategyUpdated(const StrategyRecord& record)
{
    m_selected = record;
    Q_EMIT changed();
}

void StrategyWorkbenchPageState::saved(const StrategyRecord& record)
{
    m_selected = record;
    m_editing = true;
    m_autoRun = false;
    // A counter, not a flag: each save gives a new value, so two saves in a row can be told apart.
    ++m_reloadToken;
    Q_EMIT changed();
}

void StrategyWorkbenchPageState::savedThenBacktest(const StrategyRecord& record)
{
    m_selected = record;
    m_editing = false;
    m_autoRun = true;
    ++m_reloadToken;
    Q_EMIT changed();
}

void StrategyWorkbenchPageState::savedThenScreen(const StrategyRecord& record)
{
    m_selected = record;
    m_editing = false;
    ++m_reloadToken;
    Q_EMIT changed();
    // Posted last, when this state is settled and the page has been told.
    NavigationRequestBus::instance().post(
        NavigationRequest::make(QStringLiteral("custom_strategy"), QString(), QString(), std::nullopt, record.sid));
}

void StrategyWorkbenchPageState::openBacktest(const StrategyRecord* chosen, const QString& code, const QString& name)
{
    // A copy, since chosen points into a list that dies with the load's callback, while the guard
    // may proceed later.
    const std::optional<StrategyRecord> next = chosen ? std::optional<StrategyRecord>(*chosen) : std::nullopt;
    leaveEditorThen(next ? next->sid : m_selected ? m_selected->sid : 0, false, [this, next, code, name] {
        if (next)
            m_selected = *next;
        m_editing = false;
        // Without a code the view opens but waits, and an earlier requested stock is forgotten.
        m_autoRun = !code.isEmpty();
        m_requestedCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
        m_requestedName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        Q_EMIT changed();
    });
}

void StrategyWorkbenchPageState::handleBacktestRequest(std::optional<std::int64_t> sid, const QString& code,
                                                       const QString& name)
{
    const bool requestedId = sid && *sid >= 1;
    // With sid 5 selected, a request for 5, for 0 or for no sid reuses it; a request for 7, or no
    // selection at all, loads the list.
    if (m_selected && !(requestedId && m_selected->sid != *sid)) {
        openBacktest(nullptr, code, name);
        return;
    }
    // Overlapping loads each apply their own answer: the one that arrives last decides.
    ++m_pendingLoads;
    StrategyService().fetchStrategies(this, [this, requestedId, sid, code, name](QList<StrategyRecord> list) {
        // Counted down before the empty check, so a load without strategies ends too.
        --m_pendingLoads;
        if (list.isEmpty()) {
            showWarningToast(localizeText(QStringLiteral("暂无可用量化策略，请在左侧新建策略")));
            return;
        }
        const StrategyRecord* chosen = &list.first();
        // A requested sid that is not in the list falls back to the first strategy.
        if (requestedId)
            for (const StrategyRecord& s : std::as_const(list))
                if (s.sid == *sid) {
                    chosen = &s;
                    break;
                }
        openBacktest(chosen, code, name);
    });
}

} // namespace tavo
