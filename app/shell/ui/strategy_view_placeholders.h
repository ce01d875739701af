#pragma once
// Stand in the strategy workbench's right pane for the strategy editor and the backtest view
// until those are built: the view's name, the strategy it was given and, for the backtest view,
// the requested stock and whether it was asked to run at once. They keep what they were given.
#include "shell/ui/placeholder_page.h"
#include "strategy/ui/strategy_screen_hooks.h"

class QAbstractButton;
class QLabel;

namespace tavo {

class StrategyEditorPlaceholder : public PlaceholderPage, public StrategyPaneView {
    Q_OBJECT
public:
    explicit StrategyEditorPlaceholder(StrategyEditorViewConfig config, QWidget* parent = nullptr);

    const StrategyEditorViewConfig& config() const { return m_config; }
    // The strategy's name as shown ("新建策略" for one never saved).
    QString detailText() const;

    void setHostStrategy(const StrategyRecord& strategy) override;
    void refresh() override;

private:
    StrategyEditorViewConfig m_config;
    QLabel* m_detail = nullptr;
};

class BacktestViewPlaceholder : public PlaceholderPage, public StrategyPaneView {
    Q_OBJECT
public:
    explicit BacktestViewPlaceholder(WorkbenchBacktestViewConfig config, QWidget* parent = nullptr);

    const WorkbenchBacktestViewConfig& config() const { return m_config; }
    // The strategy's name, the requested stock and whether it runs at once, one per line.
    QString detailText() const;

    void setHostStrategy(const StrategyRecord& strategy) override;
    void refresh() override;

private:
    WorkbenchBacktestViewConfig m_config;
    QLabel* m_detail = nullptr;
};

// Stands for the strategy editor page pushed on the page navigator: what the page was opened
// with, and a back arrow that closes it.
class StrategyEditorPagePlaceholder : public PlaceholderPage {
    Q_OBJECT
public:
    explicit StrategyEditorPagePlaceholder(StrategyEditorPageConfig config, QWidget* parent = nullptr);

    const StrategyEditorPageConfig& config() const { return m_config; }
    // The strategy's name, editor or backtest, the stock and whether it runs at once, one per line.
    QString detailText() const;
    QAbstractButton* backButton() const { return m_back; }

    void refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StrategyEditorPageConfig m_config;
    QLabel* m_detail = nullptr;
    QAbstractButton* m_back = nullptr;
};

// Stands for the screening page of one user strategy pushed on the page navigator.
class CustomStrategyScreeningPlaceholder : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CustomStrategyScreeningPlaceholder(std::int64_t sid, QWidget* parent = nullptr);
    std::int64_t sid() const { return m_sid; }
    QAbstractButton* backButton() const { return m_back; }
    void refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int64_t m_sid;
    QLabel* m_detail = nullptr;
    QAbstractButton* m_back = nullptr;
};

// Fills the empty entries of StrategyScreenHooks with the placeholders.
void installStrategyScreenPlaceholders();

} // namespace tavo
