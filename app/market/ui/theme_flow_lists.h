#pragma once
// The lists card of the money-flow tab: the top net-inflow themes above the top net-outflow
// themes, each with its header (title, total) and its rows (rank badge, name, level chip, amount,
// strength bar). Hovering a row marks its theme for the chart; a tap opens its constituents.
#include "base/refresh_hub.h"
#include "market/overview/money_flow_timeline.h"
#include "market/ui/keyed_row_list.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QWidget>

class QTimer;

namespace tavo {

// The fixed colours of the lists: red for inflow, green for outflow, whatever the price colours.
QColor themeFlowListColor(bool inflow, bool dark);
// The level chip: "行业" for "parent", else "概念"; nothing for an empty level.
QString themeLevelChipText(const QString& level);
QColor themeLevelChipColor(const QString& level, bool dark);
// The strength bar's share of the row: |amount| / maximum, within 0.04 .. 1.
double themeFlowBarShare(double amount, double maximum);
// The largest |amount| of the list, at least 1.
double themeFlowMaximum(const QList<ThemeFlowSeries>& themes);

class ThemeFlowRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setThemes(const QList<ThemeFlowSeries>& themes);
    const QList<ThemeFlowSeries>& themes() const { return m_themes; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ThemeFlowSeries> m_themes;
};

class ThemeFlowRows : public KeyedRowList {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kFadeMs = 160;

    ThemeFlowRows(ValueNotifier<QString>& marked, bool inflow, QWidget* parent = nullptr);
    void setThemes(const QList<ThemeFlowSeries>& themes);
    const QList<ThemeFlowSeries>& themes() const { return m_model->themes(); }
    // How marked a row is drawn now, 0 .. 1 (the frame eases over kFadeMs).
    qreal markLevel(int row) const;

protected:
    QString keyOf(int row) const override;
    void paintRow(QPainter& painter, const QRectF& box, int row) const override;
    void markMoved(int from, int to) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Leaving a row clears the mark, whoever set it.
    void leftRow();
    struct RowFade {
        int row = -1;
        qreal from = 0;
        qreal to = 0;
        qint64 startMs = 0;
    };
    void nextFrame();

    ValueNotifier<QString>& m_marked;
    ThemeFlowRowModel* m_model;
    bool m_inflow;
    bool m_overRow = false;
    double m_maximum = 1;
    QList<RowFade> m_fades;
    QElapsedTimer m_clock;
    QTimer* m_frames;
};

// One list: header and rows, or "暂无上榜板块".
class ThemeFlowListPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 36;

    ThemeFlowListPanel(ValueNotifier<QString>& marked, bool inflow, QWidget* parent = nullptr);
    void setThemes(const QList<ThemeFlowSeries>& themes, int count);
    ThemeFlowRows* rows() const { return m_rows; }
    // "净流入 Top 10" (localised).
    QString title() const;
    // "合计 +1.23亿", empty for an empty list.
    QString totalText() const;
    bool showsEmptyText() const { return m_themes.isEmpty(); }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_inflow;
    int m_count = 10;
    QList<ThemeFlowSeries> m_themes;
    ThemeFlowRows* m_rows;
};

// The card: inflow above, outflow below, each half of the height, a thin divider between.
class ThemeFlowListsCard : public QWidget {
    Q_OBJECT
public:
    explicit ThemeFlowListsCard(ValueNotifier<QString>& marked, QWidget* parent = nullptr);
    ThemeFlowListPanel* inflow() const { return m_inflow; }
    ThemeFlowListPanel* outflow() const { return m_outflow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeFlowListPanel* m_inflow;
    ThemeFlowListPanel* m_outflow;
};

} // namespace tavo
