#pragma once
// One condition row of the canvas editor as a line of blocks: insertion slots between them, the
// typing field and the "组件" button at the end, the row's header (position, one-sentence reading)
// above and its validation message below. The row's token list is edited in place; every change
// ends with notifyRowChanged(), which lets the canvas editor rebuild and drop the row's stale
// message. The editor keeps no copy of the row and validates nothing.
#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_component.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace tavo {

class DelayedToolTip;
class EditorChip;
class RowFlowLayout;

// What the canvas editor gives a row (again at every rebuild).
struct ExpressionRowConfig {
    ConditionLeafPtr row;
    QColor accentColor;                 // the rule set's colour
    bool isDark = false;
    std::optional<int> position;        // in its group, from 1
    std::optional<QString> errorText;   // the row's validation message
    bool compact = false;               // the window is narrower than 600
    std::function<void()> onChanged;    // the editor rebuilds
    std::function<void()> onEdited;     // the editor drops the row's message
    std::function<void()> onDelete;     // asks, then deletes the row
    std::function<void()> onDuplicate;  // empty: the row has no parent, no copy button
    std::function<void(const ConditionNodePtr&)> onSaveAsCombination;
};

// Which part of a block a tap hit.
enum class BlockPart { Body, Tags, DayLabel, Window, Comparator, Count, Close };

// The colours of the blocks.
QColor rowBlockColor(const ConditionToken& token, bool dark);
QColor rowDayLabelColor(bool dark);
inline const QColor kRowErrorColor = QColor::fromRgb(0xFFFF5252);

// One block: a pill in its kind's colour with its parts side by side.
class RowBlock : public QWidget {
    Q_OBJECT
public:
    RowBlock(const ConditionToken& token, int index, bool rowHasOperator, bool dark, QWidget* parent);
    int index() const { return m_index; }
    const ConditionToken& token() const { return m_token; }
    QColor color() const { return m_color; }
    // The texts of the parts, left to right (the close mark last, as "×").
    QStringList partTexts() const;
    // Where a part lies in the block; empty when the block has no such part.
    QRect partRect(BlockPart part) const;
    BlockPart partAt(const QPoint& pos) const;
    // The caption the pointer carries in a drag.
    QString dragCaption() const;
    // The comparator chip's tooltip (null without that chip).
    DelayedToolTip* toolTip() const { return m_toolTip; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(BlockPart part);
    // The pointer moved while pressed: a drag of this block begins.
    void dragRequested(const QPoint& global, const QPoint& grabbedAt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Part {
        BlockPart part;
        QString text;
        QRectF rect;
        bool chip = false; // drawn as a small chip of its own
        bool day = false;
        bool bold = true;
        bool arrow = false;
    };
    void layoutParts();

    ConditionToken m_token;
    int m_index;
    bool m_dark;
    QColor m_color;
    QList<Part> m_parts;
    QSize m_size;
    bool m_pressed = false;
    QPoint m_pressAt;
    DelayedToolTip* m_toolTip = nullptr;
};

class ExpressionRowEditor;

// An insertion slot; slot k lies before block k.
class RowDropSlot : public QWidget, public CanvasDropTarget {
    Q_OBJECT
public:
    static constexpr int kIdleWidth = 6;
    static constexpr int kOpenWidth = 36;
    static constexpr int kHeight = 24;
    static constexpr int kAnimationMs = 120;

    RowDropSlot(ExpressionRowEditor* editor, int slot, QWidget* parent);
    int slot() const { return m_slot; }
    bool isHovered() const { return m_hover; }

    bool acceptsPayload(const CanvasDragPayload& payload) const override;
    void setDropHover(bool hovering) override;
    void takeDrop(const CanvasDragPayload& payload) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ExpressionRowEditor* m_editor;
    int m_slot;
    bool m_hover = false;
    int m_width = kIdleWidth;
    QVariantAnimation* m_animation;
};

class ExpressionRowEditor : public QWidget, public CanvasDropTarget {
    Q_OBJECT
public:
    explicit ExpressionRowEditor(ExpressionRowConfig config, QWidget* parent = nullptr);

    // A new configuration: only what changed is shown again (nothing repaints when nothing did);
    // force reads everything again (another language).
    void setConfig(ExpressionRowConfig config, bool force = false);
    const ExpressionRowConfig& config() const { return m_config; }
    const ConditionLeafPtr& row() const { return m_config.row; }
    bool isCompact() const { return m_config.compact; }
    // The theme's accent (indicator blocks, slots, the 组件 button, the palette).
    QColor themeAccent() const;

    // Calls onChanged, then onEdited. Everything that changes the row ends with this.
    void notifyRowChanged();
    // The block(s) a library component makes, at the position (none: appended).
    void insertComponent(const StrategyComponent& component, std::optional<int> position = std::nullopt);
    void acceptRowDrop(const CanvasDragPayload& payload);
    void acceptSlotDrop(const CanvasDragPayload& payload, int slot);
    void removeBlockAt(int index);
    void removeLastBlock();
    // The block palette, over the editor's window.
    QWidget* openBlockPalette();

    // Typed input: the field's text on every change (force false) and on Enter (force true).
    void parseTypedSymbols(const QString& text, bool force = false);
    // One piece: true when it made a block.
    bool parseOperatorText(const QString& piece);
    void appendTypedToken(TokenType kind, const QString& label, const QString& value);

    // Whether a payload is one a row takes (library components other than groups, blocks still
    // where they were).
    static bool rowTakes(const CanvasDragPayload& payload);

    // What the editor shows.
    QLabel* positionLabel() const { return m_position; }
    QLabel* sentenceLabel() const { return m_sentence; }
    QWidget* sentencePill() const { return m_pill; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* messageLine() const { return m_messageLine; }
    QWidget* body() const { return m_body; }
    QLineEdit* typingField() const { return m_field; }
    EditorChip* paletteButton() const { return m_paletteButton; }
    QWidget* errorMarker() const { return m_errorMarker; }
    QAbstractButton* duplicateButton() const { return m_duplicate; }
    QAbstractButton* saveButton() const { return m_save; }
    QAbstractButton* deleteButton() const { return m_delete; }
    const QList<RowBlock*>& blocks() const { return m_blocks; }
    const QList<RowDropSlot*>& dropSlots() const { return m_slots; }
    bool isDropHovered() const { return m_hover; }
    // The flow's items in order (slots, blocks, field, button, and the actions when compact).
    QList<QWidget*> flowItems() const;

    bool acceptsPayload(const CanvasDragPayload& payload) const override;
    void setDropHover(bool hovering) override;
    void takeDrop(const CanvasDragPayload& payload) override { acceptRowDrop(payload); }

    // Who opens a block's attribute editors when a block is tapped (none: the tap is only
    // signalled). Set once for the whole app.
    using BlockEditorOpener = std::function<void(ExpressionRowEditor& editor, int index, BlockPart part)>;
    static void setBlockEditorOpener(BlockEditorOpener opener);

Q_SIGNALS:
    // A block was tapped (not on its close mark); index into the row's tokens.
    void blockActivated(int index, BlockPart part);
    // The palette opened.
    void paletteOpened(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class RowDropSlot;
    void rebuildBlocks();
    void rebuildFlow();
    void showTexts();
    void styleField();
    void startBlockDrag(RowBlock* block, const QPoint& global, const QPoint& grabbedAt);
    void takeBlock(const BlockDragPayload& payload, std::optional<int> slot);

    ExpressionRowConfig m_config;
    // What is shown now, to tell what a new configuration changes.
    QList<ConditionToken> m_shownTokens;
    bool m_built = false;
    bool m_shownDark = false;
    QColor m_shownAccent;
    QColor m_shownThemeAccent;
    std::optional<bool> m_shownCompact;
    bool m_hover = false;
    bool m_parsing = false;
    bool m_sentenceStale = true;
    QString m_sentenceText;

    QWidget* m_header;
    QLabel* m_position;
    QWidget* m_pill;
    QWidget* m_bulb;
    QLabel* m_sentence;
    QWidget* m_body;
    QWidget* m_flowHost;
    RowFlowLayout* m_flow;
    QWidget* m_actions;
    QWidget* m_errorMarker;
    QAbstractButton* m_duplicate;
    QAbstractButton* m_save;
    QAbstractButton* m_delete;
    QLineEdit* m_field;
    EditorChip* m_paletteButton;
    QWidget* m_messageLine;
    QWidget* m_messageIcon;
    QLabel* m_error;
    QList<RowBlock*> m_blocks;
    QList<RowDropSlot*> m_slots;
    QPointer<QWidget> m_palette;
};

} // namespace tavo
