#pragma once
// The three workspace tabs of the top bar ("选股", "行情", "策略"): a 236 × 38 box with three
// 76 × 30 segments and a highlight pill that slides to the chosen one in 200 ms. A tap on the
// chosen segment does nothing.
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

class TopTabSwitcher : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 236;
    static constexpr int kHeight = 38;
    static constexpr int kInset = 3;
    static constexpr int kSegmentWidth = 76;
    static constexpr int kSegmentHeight = 30;
    static constexpr int kSlideMs = 200;

    explicit TopTabSwitcher(QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return m_selected; }
    void setOnSelect(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }
    // The pill's left offset inside the inset box as drawn now.
    double pillOffset() const { return m_offset; }
    QRect segmentRect(int index) const;
    QString label(int index) const;

    void refresh() override;
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int indexAt(const QPoint& pos) const;
    void tap(int index);
    void slideTo(int index);

    int m_selected = 0;
    int m_pressed = -1;
    int m_hover = -1;
    double m_offset = 0;
    bool m_keyboardFocus = false;
    std::function<void(int)> m_onSelect;
    QVariantAnimation* m_anim;
};

} // namespace tavo
