#pragma once
// The strategy editor's canvas layout: the component library beside the four rule-set cards and
// the status strip under them. Below a window width of 600 the library leaves the side and a
// floating button opens it as a sheet. Tooltips wait 600 ms and stay hidden while anything of a
// canvas editor is dragged. What it shares with the form layout is the editor core's.
#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/strategy_editor_core.h"
#include "widgets/ui/adaptive_sheet_frame.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace tavo {

class CanvasTopBar;
class ComponentLibraryPanel;
class EditorIconWidget;
class ElidedLabel;

// Shows a tooltip after 600 ms of hovering unless a drag of the canvas is under way.
void installCanvasToolTip(QWidget* widget, std::function<QString()> text);
inline constexpr int kCanvasToolTipWaitMs = 600;
inline constexpr int kCompactWindowWidth = 600;

class CanvasConnector : public RuleConnector {
    Q_OBJECT
public:
    explicit CanvasConnector(QWidget* parent = nullptr);
    void setLogic(bool isOr, const QColor& accent, bool dark) override;
};

// A group of the canvas; it takes any drop (what it does with one is the editor's), the innermost
// group under the pointer first.
class CanvasGroupView : public RuleGroupBox, public CanvasDropTarget {
    Q_OBJECT
public:
    CanvasGroupView(bool nested, QWidget* parent = nullptr);
    bool isDropHovered() const { return m_dropHover; }
    bool acceptsPayload(const CanvasDragPayload&) const override { return true; }
    void setDropHover(bool hovering) override;
    void takeDrop(const CanvasDragPayload& payload) override;
    bool isNested() const { return m_nested; }
    QLabel* label() const { return m_label; }
    EditorChip* addRowButton() const { return m_addRow; }
    EditorChip* addGroupButton() const { return m_addGroup; }
    QWidget* dropBox() const { return m_drop; }
    EditorChip* dropBoxButton() const { return m_dropButton; }
    QList<CanvasConnector*> connectors() const { return connectorsOf<CanvasConnector>(); }
    // Packed at the start (compact) or spread across the header.
    void setCompact(bool compact);
    QWidget* emptyBody() const override { return m_drop; }

protected:
    RuleConnector* makeConnector() override { return new CanvasConnector(m_frame); }

private:
    friend class StrategyEditorView;
    void paintEvent(QPaintEvent* event) override;

    bool m_nested;
    bool m_compact = false;
    QLabel* m_label;
    QWidget* m_frame;
    QHBoxLayout* m_header;
    QHBoxLayout* m_tools;
    EditorChip* m_addRow;
    EditorChip* m_addGroup;
    QWidget* m_drop;
    QLabel* m_dropText;
    EditorIconWidget* m_dropHandle;
    EditorChip* m_dropButton;
    bool m_dropHover = false;
    std::function<void(const CanvasDragPayload&)> m_onDrop;
};

class CanvasRuleSetCard : public RuleSetBox {
    Q_OBJECT
public:
    CanvasRuleSetCard(RuleSet set, QWidget* parent = nullptr);
    CanvasGroupView* rootView() const { return static_cast<CanvasGroupView*>(rootBox()); }
    // Narrow: the header has no room left, so the chips take a line of their own under it.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class StrategyEditorView;
    bool m_compact = false;
    QHBoxLayout* m_header;
    EditorIconWidget* m_icon;
    QColor m_accent;
};

class CanvasStatusStrip : public RuleStatusBox {
    Q_OBJECT
public:
    explicit CanvasStatusStrip(QWidget* parent);
    // The state's message, then (valid rules only) the buy rules in words.
    ElidedLabel* message() const { return m_message; }
    ElidedLabel* buyText() const { return m_buyText; }
    EditorChip* explainChip() const { return m_explain; }
    // Narrow: the chips go on a line under the message.
    void setCompact(bool compact);

private:
    friend class StrategyEditorView;
    QHBoxLayout* m_row;
    QHBoxLayout* m_chips;
    bool m_compact = false;
    bool m_chipsPlaced = false;
    QWidget* m_divider;
    EditorIconWidget* m_bookIcon;
    ElidedLabel* m_buyText;
    EditorChip* m_explain;
};

class StrategyEditorView : public StrategyEditorCore {
    Q_OBJECT
public:
    explicit StrategyEditorView(StrategyEditorViewConfig config, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    CanvasTopBar* topBar() const { return m_topBar; }
    // The library beside the rule sets (hidden in the compact layout), the floating button that
    // replaces it there and the sheet that button opened last.
    ComponentLibraryPanel* libraryPanel() const { return m_library; }
    EditorChip* libraryButton() const { return m_libraryButton; }
    AdaptiveSheetDialog* librarySheet() const { return m_sheet; }
    ComponentLibraryPanel* librarySheetPanel() const;
    CanvasRuleSetCard* card(RuleSet set) const { return m_cards[std::size_t(set)]; }
    CanvasStatusStrip* statusStrip() const { return m_strip; }
    StrategyEditorState* state() const { return m_state; }
    ExpressionRowEditor* rowViewFor(const ConditionNode* leaf) const { return viewFor<ExpressionRowEditor>(leaf); }
    ExpressionRowEditor* rowEditorFor(const ConditionNode* leaf) const { return rowViewFor(leaf); }
    CanvasGroupView* groupViewFor(const ConditionNode* group) const { return viewFor<CanvasGroupView>(group); }

    void addEmptyRow(const LogicGroupPtr& group);
    void addSubGroup(const LogicGroupPtr& group);
    void duplicateRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent) override;
    void deleteRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent) override;
    // What a group does with a drop: a component becomes a row or group, a row or group moves
    // here (not into itself or below itself), a block is ignored.
    void dropOnGroup(const LogicGroupPtr& group, const CanvasDragPayload& payload);
    // The bookmark of a row: saving it as a common combination (none set: nothing happens).
    std::function<void(const ConditionNodePtr& node, RuleSet set)> onSaveAsCombination;
    void showExplanation() override;
    void openLibrarySheet();
    void refresh() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void beforeSets() override;
    void afterSets() override;
    void prepareSet(RuleSetBox* set) override;
    void styleSetHeader(RuleSetBox* set) override;
    bool groupViewFits(RuleGroupBox* view, int depth) const override;
    RuleGroupBox* makeGroupView(const LogicGroupPtr& group, int depth, RuleSet set) override;
    void styleGroupView(RuleGroupBox* view, const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set) override;
    QWidget* showRow(QWidget* existing, const RowView& row) override;
    QString deleteGroupQuestion() const override;
    void showStatus(const BuyRuleStatus& status) override;

private:
    void updateCompact();
    void placeLibraryButton();
    std::optional<CanvasDragPayload> nodePayload(const ConditionNode* node) const;

    StrategyEditorState* m_state;
    CanvasTopBar* m_topBar = nullptr;
    ComponentLibraryPanel* m_library;
    QWidget* m_libraryBox;
    QWidget* m_area;
    std::array<CanvasRuleSetCard*, 4> m_cards{};
    CanvasStatusStrip* m_strip;
    EditorChip* m_libraryButton;
    QPointer<QWidget> m_watchedWindow;
    QPointer<AdaptiveSheetDialog> m_sheet;
    QPointer<QWidget> m_sheetPanel;
    // The theme, the language or the compact layout changed: the rows are set up again too.
    bool m_forceRows = false;
    bool m_forcingRows = false;
    bool m_compact = false;
};

} // namespace tavo
