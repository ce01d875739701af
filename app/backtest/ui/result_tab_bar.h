#pragma once
// The editor layout's three result tabs, 34 high, sharing the width; a highlight slides under
// the active tab. A tap on another tab asks for it; a tap on the active one does nothing.
#include "backtest/backtest_view_state.h"
#include "base/refresh_hub.h"

#include <QWidget>
#include <cstdint>

class QVariantAnimation;

namespace tavo {

class ResultTabBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr int kSlideMs = 220;

    explicit ResultTabBar(QWidget* parent = nullptr);

    // The trades tab counts the chosen stock's trades, or the run's when none is chosen.
    void setState(ResultTab active, std::int64_t tradeCount);
    ResultTab activeTab() const { return m_active; }
    QString tabText(ResultTab tab) const;
    QRectF tabRect(ResultTab tab) const;
    // Where the highlight stands now (it slides to the active tab).
    QRectF highlightRect() const;
    // Its resting place under a tab.
    QRectF highlightRectFor(ResultTab tab) const;
    bool sliding() const;

    QSize sizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void tabTapped(ResultTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tabAt(const QPointF& point) const;

    ResultTab m_active = ResultTab::Performance;
    std::int64_t m_tradeCount = 0;
    double m_highlightIndex = 0; // fractional while it slides
    int m_pressed = -1;
    QVariantAnimation* m_slide = nullptr;
};

} // namespace tavo
