#pragma once
// The card "涨跌统计" of the money-flow tab: up, down and limit counts with the up/down ratio bar
// on the left, the market's change distribution in eleven columns on the right. It fetches
// nothing: the page hands in the latest statistics and whether they are loading.
#include "base/refresh_hub.h"
#include "market/overview/market_breadth.h"

#include <QWidget>
#include <array>
#include <optional>

class QVariantAnimation;

namespace tavo {

class DelayedToolTip;
class ProgressSpinner;

// The eleven columns: count, bar, label. Hover highlights a column, a tap toggles it, and a
// rest of 200 ms shows "label: count 家".
class BreadthDistributionChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 92;
    static constexpr int kBarWidth = 20;
    static constexpr int kGrowMs = 350;
    static constexpr int kHighlightMs = 150;

    explicit BreadthDistributionChart(QWidget* parent = nullptr);

    void setBuckets(const QList<BreadthBucket>& buckets, bool hasStats);
    const QList<BreadthBucket>& buckets() const { return m_buckets; }

    QString countText(int column) const;
    QString toolTipText(int column) const;
    // The bar as drawn now, and where it is heading.
    double barHeight(int column) const { return m_heights[size_t(column)]; }
    double targetHeight(int column) const { return m_to[size_t(column)]; }
    bool isGrowing() const;
    std::optional<int> highlighted() const { return m_highlight; }
    QRect columnRect(int column) const;
    int columnAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHighlight(std::optional<int> column);
    void startGrowing();

    QList<BreadthBucket> m_buckets;
    bool m_hasStats = false;
    bool m_shownOnce = false;
    std::array<double, 11> m_heights{};
    std::array<double, 11> m_from{};
    std::array<double, 11> m_to{};
    std::array<double, 11> m_glow{};     // highlight strength as drawn, 0..1
    std::array<double, 11> m_glowFrom{};
    std::optional<int> m_highlight;
    int m_hover = -1; // the column under the pointer
    QVariantAnimation* m_grow = nullptr;
    QVariantAnimation* m_fade = nullptr;
    DelayedToolTip* m_tip = nullptr;
};

class MarketBreadthPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit MarketBreadthPanel(QWidget* parent = nullptr);

    void setData(const std::optional<UpDownStats>& stats, bool loading);
    const std::optional<UpDownStats>& stats() const { return m_stats; }
    bool loading() const { return m_loading; }

    // What the card shows now (localised).
    QString title() const;
    // "最新: 14:35:00" beside the title; none without statistics.
    std::optional<QString> pillText() const;
    // Line 0..2, the left (rise) or right (fall) cell: its label and value ("--" without stats).
    QString cellLabel(int line, bool right) const;
    QString cellValue(int line, bool right) const;
    std::optional<BreadthRatio> ratio() const;
    ProgressSpinner* spinner() const { return m_spinner; }
    BreadthDistributionChart* chart() const { return m_chart; }

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QRectF summaryRect() const;

    std::optional<UpDownStats> m_stats;
    bool m_loading = false;
    ProgressSpinner* m_spinner = nullptr;
    BreadthDistributionChart* m_chart = nullptr;
};

} // namespace tavo
