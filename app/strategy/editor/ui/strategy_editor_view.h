#pragma once
// The strategy editor's canvas layout: the component library beside the four rule-set cards and
// the status strip under them. Below a window width of 600 the library leaves the side and a
// floating button opens it as a sheet. Tooltips wait 600 ms and stay hidden while anything of a
// canvas editor is dragged. Views are re-synced from the state after each change, one per node.
#include "base/refresh_hub.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace tavo {

class CanvasTopBar;
class CommonCombinationStrip;
class ComponentLibraryPanel;
class ElidedLabel;
class ExitRulesBar;

// Shows a tooltip after 600 ms of hovering unless a drag of the canvas is under way.
void installCanvasToolTip(QWidget* widget, std::function<QString()> text);
inline constexpr int kCanvasToolTipWaitMs = 600;
inline constexpr int kCompactWindowWidth = 600;

class CanvasConnector : public QWidget {
    Q_OBJECT
public:
    explicit CanvasConnector(QWidget* parent = nullptr);
    void setLogic(bool isOr, const QColor& accent, bool dark);
    EditorChip* chip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorChip* m_chip;
    QColor m_line;
};

// A group of the canvas; it takes any drop (what it does with one is the editor's), the innermost
// group under the pointer first.
class CanvasGroupView : public QWidget, public CanvasDropTarget {
    Q_OBJECT
public:
    CanvasGroupView(bool nested, QWidget* parent = nullptr);
    bool isDropHovered() const { return m_dropHover; }
    bool acceptsPayload(const CanvasDragPayload&) const override { return true; }
    void setDropHover(bool hovering) override;
    void takeDrop(const CanvasDragPayload& payload) override;
    bool isNested() const { return m_nested; }
    QLabel* label() const { return m_label; }
    EditorChip* logicChip() const { return m_logic; }
    EditorChip* addRowButton() const { return m_addRow; }
    EditorChip* addGroupButton() const { return m_addGroup; }
    EditorChip* bookmarkButton() const { return m_bookmark; }
    EditorChip* deleteButton() const { return m_delete; }
    QWidget* dropBox() const { return m_drop; }
    EditorChip* dropBoxButton() const { return m_dropButton; }
    QList<CanvasConnector*> connectors() const;
    QList<QWidget*> bodyWidgets() const { return m_body; }
    // Packed at the start (compact) or spread across the header.
    void setCompact(bool compact);

private:
    friend class StrategyEditorView;
    void paintEvent(QPaintEvent* event) override;
    void setBody(const QList<QWidget*>& widgets);
    CanvasConnector* connector(int index);

    bool m_nested;
    bool m_compact = false;
    QColor m_accent;
    QLabel* m_label;
    QWidget* m_frame;
    QHBoxLayout* m_header;
    QHBoxLayout* m_tools;
    EditorChip* m_logic;
    EditorChip* m_addRow;
    EditorChip* m_addGroup;
    EditorChip* m_bookmark;
    EditorChip* m_delete;
    QWidget* m_drop;
    QLabel* m_dropText;
    EditorChip* m_dropButton;
    QVBoxLayout* m_bodyLayout;
    QList<QWidget*> m_body;
    QList<CanvasConnector*> m_connectors;
    bool m_dropHover = false;
    std::function<void(const CanvasDragPayload&)> m_onDrop;
};

class CanvasRuleSetCard : public QWidget {
    Q_OBJECT
public:
    CanvasRuleSetCard(RuleSet set, QWidget* parent = nullptr);
    RuleSet ruleSet() const { return m_set; }
    QLabel* titleLabel() const { return m_title; }
    EditorChip* countPill() const { return m_pill; }
    EditorChip* clearButton() const { return m_clear; }
    CommonCombinationStrip* combinationStrip() const { return m_strip; }
    CanvasGroupView* rootView() const { return m_root; }
    // Narrow: the header has no room left, so the chips take a line of their own under it.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class StrategyEditorView;
    RuleSet m_set;
    bool m_compact = false;
    QHBoxLayout* m_header;
    QWidget* m_icon;
    QLabel* m_title;
    EditorChip* m_pill;
    EditorChip* m_clear;
    CommonCombinationStrip* m_strip;
    QVBoxLayout* m_column;
    CanvasGroupView* m_root = nullptr;
    QColor m_accent;
};

class CanvasStatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit CanvasStatusStrip(QWidget* parent = nullptr);
    ElidedLabel* message() const { return m_message; }
    ElidedLabel* buyText() const { return m_buyText; }
    EditorChip* trialChip() const { return m_trial; }
    EditorChip* explainChip() const { return m_explain; }
    QColor statusColor() const { return m_color; }
    MaterialIconName statusIcon() const { return m_icon; }
    // Narrow: the chips go on a line under the message.
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class StrategyEditorView;
    QHBoxLayout* m_row;
    QHBoxLayout* m_chips;
    bool m_compact = false;
    bool m_chipsPlaced = false;
    QWidget* m_iconView;
    ElidedLabel* m_message;
    QWidget* m_divider;
    QWidget* m_bookIcon;
    ElidedLabel* m_buyText;
    EditorChip* m_trial;
    EditorChip* m_explain;
    QColor m_color;
    bool m_dark = false;
    MaterialIconName m_icon = "info";
};

class StrategyEditorView : public QWidget, public Refreshable, public StrategyPaneView {
    Q_OBJECT
public:
    explicit StrategyEditorView(StrategyEditorViewConfig config, QWidget* parent = nullptr);
    ~StrategyEditorView() override;

    StrategyEditorState* state() const { return m_state; }
    CanvasRuleSetCard* card(RuleSet set) const;
    ExitRulesBar* exitBar() const { return m_exitBar; }
    CanvasStatusStrip* statusStrip() const { return m_strip; }
    // The library beside the rule sets (hidden in the compact layout).
    ComponentLibraryPanel* libraryPanel() const { return m_library; }
    CanvasTopBar* topBar() const { return m_topBar; }
    EditorChip* libraryButton() const { return m_libraryButton; }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool isCompact() const { return m_compact; }
    ExpressionRowEditor* rowViewFor(const ConditionNode* leaf) const;
    ExpressionRowEditor* rowEditorFor(const ConditionNode* leaf) const { return rowViewFor(leaf); }
    CanvasGroupView* groupViewFor(const ConditionNode* group) const;
    // The library sheet the floating button opened last.
    AdaptiveSheetDialog* librarySheet() const { return m_sheet; }
    ComponentLibraryPanel* librarySheetPanel() const;

    void setHostStrategy(const StrategyRecord& strategy) override;
    void refresh() override;
    void sync();

    void addEmptyRow(const LogicGroupPtr& group);
    void addSubGroup(const LogicGroupPtr& group);
    void duplicateRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent);
    void deleteRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent);
    void deleteGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent);
    void clearRuleSet(RuleSet set);
    // What a group does with a drop: a component becomes a row or group, a row or group moves
    // here (not into itself or below itself), a block is ignored.
    void dropOnGroup(const LogicGroupPtr& group, const CanvasDragPayload& payload);
    // The bookmark of a row: saving it as a common combination (none set: nothing happens).
    std::function<void(const ConditionNodePtr& node, RuleSet set)> onSaveAsCombination;
    void showExplanation();
    void openLibrarySheet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cached {
        ConditionNodePtr node;
        QPointer<QWidget> view;
        quint64 generation = 0;
        RuleSet set = RuleSet::Buy;
        std::weak_ptr<LogicGroup> parent; // the one the view's buttons were wired for
        bool wired = false;
    };
    void updateCompact();
    void placeLibraryButton();
    void syncCard(CanvasRuleSetCard* card);
    CanvasGroupView* syncGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent, RuleSet set);
    ExpressionRowEditor* syncRow(const ConditionLeafPtr& leaf, const LogicGroupPtr& parent, RuleSet set);
    std::optional<CanvasDragPayload> nodePayload(const ConditionNode* node) const;
    void syncStatus();

    StrategyEditorViewConfig m_config;
    StrategyEditorState* m_state;
    CanvasTopBar* m_topBar = nullptr;
    ComponentLibraryPanel* m_library;
    QWidget* m_libraryBox;
    QWidget* m_area;
    QScrollArea* m_scroll;
    std::array<CanvasRuleSetCard*, 4> m_cards{};
    ExitRulesBar* m_exitBar;
    CanvasStatusStrip* m_strip;
    EditorChip* m_libraryButton;
    QPointer<QWidget> m_watchedWindow;
    QPointer<AdaptiveSheetDialog> m_sheet;
    QPointer<QWidget> m_sheetPanel;
    QHash<const ConditionNode*, Cached> m_views;
    // What each card shows now; a card whose tree reads the same is left as it is.
    std::array<std::optional<RuleTreeSnapshot>, 4> m_shown;
    // The theme, the language or the compact layout changed: every card again.
    bool m_syncAll = true;
    bool m_forceRows = false;
    bool m_forcingRows = false;
    quint64 m_generation = 0;
    bool m_compact = false;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

} // namespace tavo
