/*
 * Lays out the strategy list, the divider and the right-hand pane, and keeps them in step with the
 * page state. Callbacks from the list and from the pane views call the state; its changed signal
 * runs rebuild, which passes the selection to the panel and lets rebuildPane keep or replace the
 * view. m_viewKey names what the pane shows and decides between the two. The list width goes
 * another way: the divider changes the setting, and the settings revision signal brings it back to
 * applyListWidth.
 */
#include "strategy/ui/strategy_workbench_page.h"

#include "store/strategy_list_width.h"
#include "store/user_data.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/strategy_workbench_page_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/split_pane_divider.h"
#include "widgets/ui/trading_maxim_empty_state.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

StrategyWorkbenchPage::StrategyWorkbenchPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StrategyWorkbenchPage"));
    m_state = new StrategyWorkbenchPageState(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("strategyListColumn"));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The handlers go through a guard: the panel may call them while the page is being torn down.
    QPointer<StrategyWorkbenchPageState> state(m_state);
    MyStrategiesPanelConfig config;
    config.onSelect = [state](const StrategyRecord& s, std::optional<bool> edit) {
        if (state)
            state->select(s, edit);
    };
    config.onCreate = [state]() {
        if (state)
            state->create();
    };
    config.onRemoved = [state](const StrategyRecord& s) {
        if (state)
            state->removed(s);
    };
    m_panel = new MyStrategiesPanel(std::move(config), m_column);
    column->addWidget(m_panel);
    row->addWidget(m_column);

    m_divider = new SplitPaneDivider(this);
    // The divider handlers do not resize the column themselves. It takes its width from
    // UserData::strategyListWidth, in applyListWidth.
    connect(m_divider, &SplitPaneDivider::dragged, this, [](double dx) { adjustStrategyListWidth(dx); });
    connect(m_divider, &SplitPaneDivider::dragEnded, this, []() { commitStrategyListWidth(); });
    connect(m_divider, &SplitPaneDivider::doubleTapped, this, []() { resetStrategyListWidth(); });
    row->addWidget(m_divider);

    m_pane = new QStackedWidget(this);
    m_pane->setObjectName(QStringLiteral("strategyWorkbenchPane"));
    m_empty = new TradingMaximEmptyState(m_pane);
    m_pane->addWidget(m_empty);
    // Stretch 1 gives the pane all the width that the fixed column and the divider leave.
    row->addWidget(m_pane, 1);

    // At once, not with the next app-wide refresh: the column follows the pointer while dragging.
    connect(&UserData::chartSettingsRevision(), &ChangeNotifier::changed, this, [this]() { applyListWidth(); });
    connect(m_state, &StrategyWorkbenchPageState::changed, this, [this]() { rebuild(); });
    // The state hands over the step it wants to take as proceed; not calling it leaves the state
    // where it is.
    m_state->setLeaveGuard([this](std::function<void()> proceed) { confirmLeavingEditor(std::move(proceed)); });
    applyListWidth();
    rebuild();
    // Last, so that a change signalled during start finds the connections, the leave guard and a
    // first pane in place.
    m_state->start();
}

StrategyWorkbenchPage::~StrategyWorkbenchPage() = default;

// Runs proceed before returning when the pane is empty, is no StrategyPaneView or has nothing
// unsaved. Otherwise the dialog's callback holds proceed and runs it later, if at all, so callers
// must not count on it having run.
void StrategyWorkbenchPage::confirmLeavingEditor(std::function<void()> proceed)
{
    const auto* pane = dynamic_cast<const StrategyPaneView*>(m_view.data());
    if (!pane || !pane->hasUnsavedChanges()) {
        proceed();
        return;
    }
    ConfirmDialogOptions o;
    o.title = QStringLiteral("放弃未保存的修改？");
    o.content = QStringLiteral("当前策略还有未保存的修改，离开后这些修改将丢失。");
    o.confirmLabel = QStringLiteral("放弃修改");
    o.cancelLabel = QStringLiteral("继续编辑");
    o.danger = true;
    QPointer<StrategyWorkbenchPage> self(this);
    // The answer can come after the page is gone, hence the guarded pointer.
    showConfirmDialog(this, o, [self, proceed = std::move(proceed)](std::optional<bool> discard) {
        if (!self)
            return;
        // A dialog closed without an answer gives an empty optional, which counts as keep editing.
        if (discard.value_or(false)) {
            proceed();
            return;
        }
        // Kept editing: the list's highlight, moved by the tap, goes back to what is shown.
        self->m_panel->state()->syncSelectedIndex();
    }, this);
}

void StrategyWorkbenchPage::applyListWidth()
{
    const double w = UserData::strategyListWidth;
    // Rounds to whole pixels, so 260.6 becomes 261. A stored NaN or infinity has no usable
    // rounding and falls back to the minimum width.
    m_column->setFixedWidth(int(std::lround(std::isfinite(w) ? w : kStrategyListMinWidth)));
}

void StrategyWorkbenchPage::rebuild()
{
    // Starts from the panel's present set-up so that the callbacks given in the constructor
    // survive; just the selected id and the reload token are replaced.
    MyStrategiesPanelConfig config = m_panel->config();
    const auto& selected = m_state->selectedStrategy();
    config.selectedStrategyId = selected ? std::optional<std::int64_t>(selected->sid) : std::nullopt;
    config.reloadToken = m_state->reloadToken();
    m_panel->setConfig(std::move(config));
    rebuildPane();
}

void StrategyWorkbenchPage::rebuildPane()
{
    // A view that calls back while it is being made: its change is applied once it exists.
    if (m_makingView) {
        m_rebuildAfterMaking = true;
        return;
    }
    // The key holds what makes a view a different one. Strategy 7 gives "editor_7" in the editor,
    // and "backtest_7_600000" in the backtest with the requested code 600000, so a new code
    // replaces a backtest view but not an editor. If the view was destroyed elsewhere, m_view is
    // null and the same key still leads to a new one.
    const auto& selected = m_state->selectedStrategy();
    QString key;
    if (selected)
        key = m_state->editing() ? QStringLiteral("editor_%1").arg(selected->sid)
                                 : QStringLiteral("backtest_%1_%2").arg(selected->sid).arg(m_state->requestedCode().value_or(QString()));
    // Restored edits always get an editor of their own.
    if (key == m_viewKey && (key.isEmpty() || m_view) && !(m_state->editing() && m_state->hasRestoredEdits())) {
        // With an empty key m_view is null as well, so the cast fails and the empty selection is
        // not read.
        if (auto* view = dynamic_cast<StrategyPaneView*>(m_view.data()))
            view->setHostStrategy(*selected);
        return;
    }
    // Another strategy, stock or mode: a fresh view.
    if (m_view) {
        // The change may come from a callback of this very view, whose code is then still running.
        // It leaves the stack now but is deleted only from the event loop.
        m_pane->removeWidget(m_view);
        m_view->deleteLater();
        m_view = nullptr;
    }
    m_viewKey = key;
    if (!selected) {
        m_pane->setCurrentWidget(m_empty);
        return;
    }
    // A replaced view lives on until the event loop deletes it and may still call back, so its
    // callbacks check that the state exists.
    QPointer<StrategyWorkbenchPageState> state(m_state);
    const StrategyScreenHooks& hooks = StrategyScreenHooks::instance();
    QWidget* view = nullptr;
    // While this is set, a nested call only leaves a note in m_rebuildAfterMaking, so no second
    // view is made inside the first.
    m_makingView = true;
    m_rebuildAfterMaking = false;
    if (m_state->editing()) {
        StrategyEditorViewConfig c;
        c.strategy = *selected;
        c.onSaved = [state](const StrategyRecord& r) {
            if (state)
                state->saved(r);
        };
        c.onSavedAndBacktest = [state](const StrategyRecord& r) {
            if (state)
                state->savedThenBacktest(r);
        };
        c.onSavedAndScreen = [state](const StrategyRecord& r) {
            if (state)
                state->savedThenScreen(r);
        };
        c.openedFromScreening = false;
        // The edits have to leave the state here: the reuse test above refuses to keep an editor
        // while hasRestoredEdits is true, so edits left behind would bring a new editor on every
        // pass.
        c.restoredEdits = m_state->takeRestoredEdits();
        // A hook may be empty, and calling an empty std::function throws.
        if (hooks.editorView)
            view = hooks.editorView(c);
    } else {
        WorkbenchBacktestViewConfig c;
        c.strategy = *selected;
        c.onEditStrategy = [state]() {
            if (state)
                state->editSelected();
        };
        c.autoRun = m_state->autoRun();
        c.onStrategyChanged = [state](const StrategyRecord& r) {
            if (state)
                state->strategyUpdated(r);
        };
        c.initialCode = m_state->requestedCode();
        c.initialName = m_state->requestedName();
        if (hooks.workbenchBacktestView)
            view = hooks.workbenchBacktestView(c);
    }
    m_makingView = false;
    if (!view)
        view = new QWidget; // no view installed: a blank pane
    m_view = view;
    // The stack becomes the view's parent and so owns it.
    m_pane->addWidget(view);
    m_pane->setCurrentWidget(view);
    // The second pass compares with the key recorded above. The same key hands the new view the
    // latest strategy, unless restored edits wait; another key replaces the view straight away.
    if (m_rebuildAfterMaking)
        rebuildPane();
}

} // namespace tavo
