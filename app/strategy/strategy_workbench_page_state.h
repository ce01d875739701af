#pragma once
// What the strategy workbench knows and does, apart from drawing: the strategy shown beside the
// list, whether the editor or the backtest view shows it, the panel's reload token, whether the
// backtest view runs at once and on which requested stock. It answers the "backtest" requests
// other pages post on the navigation bus.
#include "base/json_fwd.h"
#include "strategy/model/strategy_record.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavo {

class StrategyWorkbenchPageState : public QObject {
    Q_OBJECT
public:
    static inline const QString kBacktestTarget = QStringLiteral("backtest");

    explicit StrategyWorkbenchPageState(QObject* parent = nullptr);
    ~StrategyWorkbenchPageState() override;

    // Takes a pending backtest request young enough, then answers every one the bus carries
    // while this state lives.
    void start();

    const std::optional<StrategyRecord>& selectedStrategy() const { return m_selected; }
    bool editing() const { return m_editing; }
    int reloadToken() const { return m_reloadToken; }
    bool autoRun() const { return m_autoRun; }
    const std::optional<QString>& requestedCode() const { return m_requestedCode; }
    const std::optional<QString>& requestedName() const { return m_requestedName; }
    // Strategy list loads of backtest requests still under way.
    int pendingListLoads() const { return m_pendingLoads; }

    // The panel's handlers.
    void select(const StrategyRecord& strategy, std::optional<bool> edit);
    void create();
    void removed(const StrategyRecord& strategy);
    // The backtest view's handlers.
    void editSelected();
    void strategyUpdated(const StrategyRecord& record);
    // The editor's handlers, one per way a save can end.
    void saved(const StrategyRecord& record);
    void savedThenBacktest(const StrategyRecord& record);
    void savedThenScreen(const StrategyRecord& record);

    // Selects a strategy (the requested one, else the selected one, else the list's first) and
    // opens its backtest view on the stock; a code runs it at once.
    void handleBacktestRequest(std::optional<std::int64_t> sid, const QString& code, const QString& name);

    // Opens the editor on a strategy with edits kept from an earlier session over it; the editor
    // made next takes them (once).
    void restoreEdits(const StrategyRecord& strategy, std::shared_ptr<const Json> edits);
    bool hasRestoredEdits() const { return bool(m_restoredEdits); }
    std::shared_ptr<const Json> takeRestoredEdits() { return std::move(m_restoredEdits); }

    // Asked before a change that takes the editor of the selected strategy away (another strategy,
    // a new one, the backtest view); the change is made once `proceed` runs. None: at once.
    using LeaveGuard = std::function<void(std::function<void()> proceed)>;
    void setLeaveGuard(LeaveGuard guard) { m_leaveGuard = std::move(guard); }

Q_SIGNALS:
    // Any field changed: the page rebuilds.
    void changed();

private:
    void openBacktest(const StrategyRecord* chosen, const QString& code, const QString& name);
    // Runs apply at once, or through the guard when it would take the editor away.
    void leaveEditorThen(std::optional<std::int64_t> nextSid, bool nextEditing, std::function<void()> apply);

    std::optional<StrategyRecord> m_selected;
    bool m_editing = false;
    int m_reloadToken = 0;
    bool m_autoRun = false;
    std::optional<QString> m_requestedCode;
    std::optional<QString> m_requestedName;
    int m_pendingLoads = 0;
    bool m_started = false;
    LeaveGuard m_leaveGuard;
    std::shared_ptr<const Json> m_restoredEdits;
};

} // namespace tavo
