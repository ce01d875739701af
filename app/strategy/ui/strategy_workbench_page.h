#pragma once
// The strategy tab: the my-strategies panel in a column whose width the user drags, and beside
// it the selected strategy in the editor or in the backtest view (a trading maxim while none is
// selected). Answers the backtest requests other pages post.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace tavo {

class MyStrategiesPanel;
class SplitPaneDivider;
class StrategyWorkbenchPageState;
class TradingMaximEmptyState;

class StrategyWorkbenchPage : public QWidget {
    Q_OBJECT
public:
    explicit StrategyWorkbenchPage(QWidget* parent = nullptr);
    ~StrategyWorkbenchPage() override;

    StrategyWorkbenchPageState* state() const { return m_state; }
    MyStrategiesPanel* panel() const { return m_panel; }
    QWidget* listColumn() const { return m_column; }
    SplitPaneDivider* divider() const { return m_divider; }
    TradingMaximEmptyState* emptyState() const { return m_empty; }
    // The editor or backtest view shown, none while the maxim shows.
    QWidget* paneView() const { return m_view; }
    // "editor_<sid>", "backtest_<sid>_<code>", or empty for the maxim.
    const QString& paneKey() const { return m_viewKey; }

private:
    void rebuild();
    void applyListWidth();
    void rebuildPane();
    // Asks before an editor with unsaved changes goes: discard runs proceed, keep editing not.
    void confirmLeavingEditor(std::function<void()> proceed);

    StrategyWorkbenchPageState* m_state = nullptr;
    QWidget* m_column = nullptr;
    MyStrategiesPanel* m_panel = nullptr;
    SplitPaneDivider* m_divider = nullptr;
    QStackedWidget* m_pane = nullptr;
    TradingMaximEmptyState* m_empty = nullptr;
    QPointer<QWidget> m_view;
    QString m_viewKey;
    bool m_makingView = false;
    bool m_rebuildAfterMaking = false;
};

} // namespace tavo
