#pragma once
// What the simulated tracking page shows about the chosen position above and over its chart:
// the detail line (name and code, ETF badge, cost, current price, return chip) and the chart's
// header badge ("模拟持仓 · tag · 建仓日: date").
#include "base/refresh_hub.h"
#include "watchlist/tracked_position.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace tavo {

class TrackingDetailLine : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit TrackingDetailLine(QWidget* parent = nullptr);

    // None: nothing to show (the page hides the line).
    void setPosition(const std::optional<TrackedPosition>& position);
    const std::optional<TrackedPosition>& position() const { return m_position; }
    // The line's texts as shown, joined by single spaces ("" without a position).
    QString text() const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<TrackedPosition> m_position;
};

class TrackingChartBadge : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit TrackingChartBadge(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The badge's text for a position: "模拟持仓 · " + tag (or "策略跟跑") + " · 建仓日: " + buy date,
// the fixed words localised.
QString trackingChartBadgeText(const TrackedPosition& position);

} // namespace tavo
