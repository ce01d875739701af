#pragma once
// The draggable divider between a page's stock list and its content: a thin bar that widens
// and glows in the accent colour under the pointer. It reports horizontal drag steps, the end
// of a drag and a double click; bindStockListWidth wires them to the stored list width.
#include "base/refresh_hub.h"

#include <QWidget>

class QVariantAnimation;

namespace tavo {

class SplitPaneDivider : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // The whole box takes the pointer, transparent parts included.
    static constexpr int kBoxWidth = 8;

    explicit SplitPaneDivider(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // 2 px idle, 4 px hovered (animated over 150 ms).
    qreal barWidth() const;

    void refresh() override;
    QSize sizeHint() const override { return {kBoxWidth, 40}; }

Q_SIGNALS:
    void dragged(double deltaX);
    void dragEnded();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
    qreal m_level = 0; // 0 idle … 1 hovered
    bool m_pressed = false;
    bool m_dragging = false;
    qreal m_lastX = 0;
    QVariantAnimation* m_anim = nullptr;
};

// Drag steps adjust UserData::stockListWidth, the end of a drag commits it, a double click
// resets it to 226.
void bindStockListWidth(SplitPaneDivider* divider);

} // namespace tavo
