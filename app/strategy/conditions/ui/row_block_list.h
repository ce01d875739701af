#pragma once
// The block body of a condition row card, drawn in one piece: one block per token of the row in
// its kind's colour, the add chip "组件" and the hint under them. A click on a block asks to edit
// it, a click on its close mark to remove it (shown while the row has two blocks or more), the add
// chip to append one. A press held 140 ms picks a block up: a copy drawn stronger follows the
// pointer, the block left in place fades, a block it may land on wears an accent border, and a
// release there moves it. The drag stays inside the window (no platform drag and drop, whose
// nested event loop would hold up everything else). From the keyboard: the arrow keys move
// between the blocks, Enter edits, Delete removes, Ctrl with an arrow moves the block.
#include "base/refresh_hub.h"
#include "strategy/model/condition_token.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace tavo {

// The copy of a block under the pointer while it is carried.
class RowBlockGhost : public QWidget {
    Q_OBJECT
public:
    RowBlockGhost(const QString& text, const QColor& kind, bool dark, QWidget* parent);
    QString text() const { return m_text; }
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_kind;
    bool m_dark;
};

class RowBlockList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 140;
    static constexpr int kSpacing = 6;
    static constexpr int kLineSpacing = 8;
    static constexpr int kBlockHeight = 28;

    explicit RowBlockList(QWidget* parent = nullptr);

    // Lays out and repaints only when something shown changed.
    void setBlocks(const QList<ConditionToken>& tokens, bool dark, const QColor& accent);
    int blockCount() const { return int(m_blocks.size()); }
    QString blockText(int index) const;
    QColor blockColor(int index) const;
    QRectF blockRect(int index) const;
    bool hasCloseMark(int index) const;
    QRectF closeRect(int index) const;
    QRectF addChipRect() const;
    QString addChipText() const;
    QString hintText() const;

    bool isDragging() const { return m_dragging; }
    int dragSource() const { return m_dragging ? m_pressIndex : -1; }
    int dropTarget() const { return m_target; }
    RowBlockGhost* ghost() const { return m_ghost; }
    // How a block is drawn now: 0.3 while it is carried, its border (accent and 1.5 under a drag).
    double blockOpacity(int index) const;
    QColor blockBorder(int index) const;
    double blockBorderWidth(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void blockTapped(int index);
    void removeRequested(int index);
    void moveRequested(int from, int to);
    void addRequested();
    void dragStarted(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Block {
        QString text;
        QColor color;
        bool operator==(const Block&) const = default;
    };
    static constexpr int kAddChip = -2;

    // Places the blocks, the add chip and the hint for a width; returns the height they take.
    int arrange(int width, QList<QRectF>* rects, QRectF* add, QRectF* hint) const;
    double blockWidth(const Block& b) const;
    int itemAt(const QPointF& pos, int except = -1) const;
    void startDrag();
    void updateDrag(const QPoint& global);
    void endDrag();

    QList<Block> m_blocks;
    QList<QRectF> m_rects;
    QRectF m_add;
    QRectF m_hint;
    bool m_dark = false;
    QColor m_accent;

    int m_pressIndex = -1;
    bool m_pressOnClose = false;
    QPoint m_pressGlobal;
    QPointF m_pressOffset;
    QTimer m_hold;
    bool m_dragging = false;
    int m_target = -1;
    QPointer<RowBlockGhost> m_ghost;
    int m_hovered = -1;
    bool m_hoverOnClose = false;
    int m_focused = -1;
};

} // namespace tavo
