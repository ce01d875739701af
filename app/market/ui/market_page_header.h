#pragma once
// The market page's header, 52 px: the tab selector over the visible tabs, then the shown tab's
// controls at the right: the history review bar on 连板天梯 and 龙虎榜, the "最新" chip and the
// refresh-everything button on 资金全景, nothing on 收盘复盘.
#include "base/refresh_hub.h"

#include <QWidget>

class QAbstractButton;

namespace tavo {

class HistoryReviewBar;
class MarketPageState;
class RefreshIconButton;
class SegmentedTabs;

// The chip "最新: 14:35" of the money-flow header: a green dot and the time in a monospace face.
class LatestTimeChip : public QWidget {
    Q_OBJECT
public:
    explicit LatestTimeChip(QWidget* parent = nullptr);
    // "14:35", or "--:--".
    void setTime(const QString& time);
    // As shown: "最新: " and the time.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_time;
};

class MarketPageHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    explicit MarketPageHeader(MarketPageState& state, QWidget* parent = nullptr);

    SegmentedTabs* tabs() const { return m_tabs; }
    HistoryReviewBar* historyBar() const { return m_history; }
    LatestTimeChip* latestChip() const { return m_latest; }
    QAbstractButton* refreshAllButton() const;

    // Follows the state: the tab list, the selected tab, the controls of the shown tab.
    void sync();
    void refresh() override { sync(); }

private:
    MarketPageState& m_state;
    SegmentedTabs* m_tabs = nullptr;
    HistoryReviewBar* m_history = nullptr;
    LatestTimeChip* m_latest = nullptr;
    RefreshIconButton* m_refreshAll = nullptr;
};

} // namespace tavo
