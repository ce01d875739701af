#pragma once
// The sentence body of a condition row card, drawn in one piece: plain words and tappable slots
// that wrap onto further lines (6 apart, lines 8 apart). A slot is a small chip with a down arrow
// in its kind's colour. The keyboard reaches every slot: Tab focuses the sentence, the arrow keys
// move between the slots, Space or Enter opens one.
#include "base/refresh_hub.h"
#include "strategy/conditions/condition_row_model.h"

#include <QList>
#include <QRectF>
#include <QWidget>

namespace tavo {

class RowSentenceView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;
    static constexpr int kLineSpacing = 8;
    static constexpr int kSlotHeight = 28;

    explicit RowSentenceView(QWidget* parent = nullptr);

    // Lays out and repaints only when something shown changed.
    void setParts(const QList<SentencePart>& parts, bool dark, const QColor& accent);
    const QList<SentencePart>& parts() const { return m_parts; }

    // The slots in order, where a slot is, and the chip's colours as drawn.
    QList<SlotRole> slotRoles() const;
    QRectF slotRect(SlotRole role) const;
    QString slotText(SlotRole role) const;
    QColor slotFill(SlotRole role) const;
    QColor slotBorder(SlotRole role) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void slotActivated(tavo::SlotRole role);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Places the parts for a width; returns the height they take.
    int arrange(int width, QList<QRectF>* rects) const;
    double partWidth(const SentencePart& part) const;
    int partIndexAt(const QPointF& pos) const;
    int slotIndexOf(SlotRole role) const;

    QList<SentencePart> m_parts;
    QList<QRectF> m_rects;
    bool m_dark = false;
    QColor m_accent;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_focused = -1;
};

} // namespace tavo
