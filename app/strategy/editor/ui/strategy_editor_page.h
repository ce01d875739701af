#pragma once
// The strategy editor page: one strategy in the form editor or in the backtest view, switching
// between them as saves and the backtest's edit action ask. It keeps the newest saved version
// and hands it back when it closes, once the strategy has an id.
#include "base/refresh_hub.h"
#include "strategy/ui/strategy_screen_hooks.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavo {

class FormStrategyEditor;
class IconButton;

class StrategyEditorPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit StrategyEditorPage(StrategyEditorPageConfig config, QWidget* parent = nullptr);
    ~StrategyEditorPage() override;

    // A rebuild with new parameters: another sid or start mode starts over, else the page keeps
    // its own strategy, mode and edits.
    void setConfig(StrategyEditorPageConfig config);
    const StrategyEditorPageConfig& config() const { return m_config; }

    const StrategyRecord& currentStrategy() const { return m_current; }
    bool editing() const { return m_editing; }
    bool autoRun() const { return m_autoRun; }
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    IconButton* backButton() const { return m_back; }
    // "editor_<sid>" or "<sid>_<code>", the identity of the view shown.
    const QString& bodyKey() const { return m_bodyKey; }
    QWidget* body() const { return m_body; }
    FormStrategyEditor* editor() const;

    // The actions handed to the editor, the backtest view and the back arrow.
    void keepEditingAfterSave(const StrategyRecord& saved);
    void backtestAfterSave(const StrategyRecord& saved);
    void screenAfterSave(const StrategyRecord& saved);
    void openEditor();
    void adoptStrategy(const StrategyRecord& strategy);
    void leave();

    void refresh() override;

Q_SIGNALS:
    // The page has asked to be closed, with what it returns.
    void left(const std::optional<StrategyRecord>& strategy);

private:
    void rebuild();
    void close(const std::optional<StrategyRecord>& result);

    StrategyEditorPageConfig m_config;
    StrategyRecord m_current;
    bool m_editing = true;
    bool m_autoRun = false;
    bool m_closed = false;
    IconButton* m_back;
    QLabel* m_title;
    QVBoxLayout* m_bodyLayout;
    QPointer<QWidget> m_body;
    QString m_bodyKey;
};

} // namespace tavo
