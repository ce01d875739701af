#pragma once
// The left column of the strategy workbench: the user's strategies with their badges, a button
// for a new one, a filter, and per row buttons and a context menu to open, pin, screen or delete
// a strategy. Keeps itself in step with strategy changes made anywhere in the application.
#include "base/refresh_hub.h"
#include "strategy/model/strategy_record.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace tavo {

class GradientButton;
class MyStrategiesPanelState;
class ProgressSpinner;
class SelectableList;

struct MyStrategiesPanelConfig {
    // The strategy the workbench shows; 0 for a new one not saved yet.
    std::optional<std::int64_t> selectedStrategyId;
    // The user chose a strategy; edit true asks for the editor, else the backtest view.
    std::function<void(const StrategyRecord& strategy, std::optional<bool> edit)> onSelect;
    std::function<void()> onCreate;
    // A strategy has gone: deleted here, or the selected id is missing from a reloaded list.
    std::function<void(const StrategyRecord& strategy)> onRemoved;
    // Changed by the host to make the panel reload.
    int reloadToken = 0;
};

class MyStrategiesPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kButtonWaitMs = 350;
    static constexpr int kSummaryWaitMs = 450;
    static constexpr int kMenuActionDelayMs = 50;
    static constexpr QRgb kPinnedColor = 0xFF10B981;
    static constexpr QRgb kDeleteColor = 0xFFF44336;

    explicit MyStrategiesPanel(MyStrategiesPanelConfig config, QWidget* parent = nullptr);
    ~MyStrategiesPanel() override;

    // The host rebuilt the panel: a new reload token reloads; otherwise a new selected id moves
    // the highlight.
    void setConfig(MyStrategiesPanelConfig config);
    const MyStrategiesPanelConfig& config() const { return m_config; }

    MyStrategiesPanelState* state() const { return m_state; }
    SelectableList* list() const { return m_list; }
    QWidget* body() const;
    QLabel* countChip() const { return m_count; }
    ProgressSpinner* headerSpinner() const { return m_headerSpinner; }
    GradientButton* createButton() const { return m_create; }

    // What the panel's actions do, also for the tests: the delete asks first.
    void editStrategy(const StrategyRecord& strategy);
    void screenStrategy(const StrategyRecord& strategy);
    void togglePin(const StrategyRecord& strategy);
    void confirmDelete(const StrategyRecord& strategy);

    // The badges of the row of a strategy (index into the list as loaded), left to right.
    QStringList badgeTexts(int row) const;

    void refresh() override;

private:
    void updateFromState();
    void paintRow(QPainter& painter, const QRectF& content, const QModelIndex& source, bool selected) const;

    MyStrategiesPanelConfig m_config;
    MyStrategiesPanelState* m_state = nullptr;
    QLabel* m_title = nullptr;
    ProgressSpinner* m_headerSpinner = nullptr;
    QLabel* m_count = nullptr;
    GradientButton* m_create = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loadingPage = nullptr;
    SelectableList* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace tavo
