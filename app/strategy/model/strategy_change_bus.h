#pragma once
// The app-wide channel on which saved and deleted strategies are announced, so the sidebar's
// pinned entries and the screening pages refresh without being told by the editor.
#include "strategy/model/strategy_record.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tavo {

enum class StrategyChangeType { Created, Updated, Deleted };

struct StrategyChangeEvent {
    StrategyChangeType type = StrategyChangeType::Updated;
    std::optional<StrategyRecord> strategy; // absent for Deleted
    bool skipRescan = false;                // the saver runs its own follow-up scan
};

class StrategyChangeBus : public QObject {
    Q_OBJECT
public:
    static StrategyChangeBus& instance();

    // Delivers to every current listener, in posting order; a listener added later sees only
    // later events.
    void post(const StrategyChangeEvent& event);
    // Listens while context lives.
    QMetaObject::Connection subscribe(QObject* context, std::function<void(const StrategyChangeEvent&)> listener);

Q_SIGNALS:
    void strategyChanged(const tavo::StrategyChangeEvent& event);

private:
    StrategyChangeBus() = default;
};

void emitStrategyEvent(const StrategyChangeEvent& event);

} // namespace tavo
