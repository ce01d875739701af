#pragma once
// The K-line window's screening page of the user's own strategies. It has no chooser: the
// current strategy comes from a navigation request, a save in its editor dialog, a strategy
// change announced anywhere, or the stored choice. Its header names the strategy and offers
// "改条件" (the editor in a dialog whose "保存并选股" screens again at once), "加到首页" and "去回测".
// It runs once its strategy list has loaded, not on its first frame.
#include "base/navigation_request_bus.h"
#include "screening/ui/custom_strategy_editor_dialog.h"
#include "screening/ui/screening_page.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_service.h"

#include <QPointer>
#include <optional>

namespace tavo {

class CustomStrategyHeader;

// How a load of the strategy list goes on: whom to select, and whether to scan afterwards.
struct CustomStrategyLoadOptions {
    std::optional<std::int64_t> select;
    bool rescan = true;
    bool skipScan = false;
    bool openEditorAfter = false;
};

class CustomScreeningPage : public ScreeningPage {
    Q_OBJECT
public:
    static inline const QString kTarget = QStringLiteral("custom_strategy");

    using LoadOptions = CustomStrategyLoadOptions;

    explicit CustomScreeningPage(QWidget* parent = nullptr);
    ~CustomScreeningPage() override;

    QString strategyKey() const override;
    QList<int> excludedTags() const override { return {512, 64}; }
    void run() override { runScan(); }

    // The record the editor opens for a new strategy; pinNew marks it to be pinned to home.
    static StrategyRecord newStrategyRecord(bool pinNew);

    // Fetches the list, chooses the current strategy, then scans or clears.
    void loadStrategies(const LoadOptions& options = {});
    // Makes it current and scans; nothing when it already is.
    void selectStrategy(const StrategyRecord& strategy);
    void runScan();
    // The editor dialog on the strategy, or on a new one.
    void openStrategyEditor(const std::optional<StrategyRecord>& strategy = std::nullopt, bool pinNew = false);
    // After a frame, the editor on the current strategy (when there still is one).
    void openEditorForSelected();
    void togglePin();
    // Asks for the backtest workbench with the current strategy and the stock on the chart.
    void goToBacktest();
    void onStrategyChanged(const StrategyChangeEvent& event);
    void onNavigationRequest(const NavigationRequest& request);
    // No result, no hits shown, the chart's pending loads cancelled.
    void clearResult() { dropResult(); }

    const QList<StrategyRecord>& strategies() const { return m_strategies; }
    const std::optional<StrategyRecord>& selected() const { return m_selected; }
    bool loadingStrategies() const { return m_loadingStrategies; }
    CustomStrategyHeader* strategyHeader() const { return m_header; }
    // The editor dialog while it is open.
    CustomStrategyEditorDialog* editorDialog() const { return m_dialog.data(); }

protected:
    void setUpPage() override;
    bool runsOnFirstFrame() const override { return false; }
    std::optional<StrategyRecord> guideStrategy() const override { return m_selected; }

private:
    void applyLoaded(const QList<StrategyRecord>& fetched, const LoadOptions& options,
                     std::optional<std::int64_t> previous);
    void applyScan(int generation, const std::optional<Json>& data);
    void postBacktest(std::int64_t sid);
    void closeEditorDialog();
    void afterNextFrame(std::function<void()> fn);
    const StrategyRecord* listed(std::int64_t sid) const;
    void updateHeader();
    // Every change of the shown strategy goes through here: others follow it.
    void setSelected(std::optional<StrategyRecord> strategy);

    StrategyService m_service;
    QList<StrategyRecord> m_strategies;
    std::optional<StrategyRecord> m_selected;
    bool m_loadingStrategies = true;
    CustomStrategyHeader* m_header = nullptr;
    QPointer<CustomStrategyEditorDialog> m_dialog;
    std::optional<NavigationRequest> m_takenAtStartUp;
};

} // namespace tavo
