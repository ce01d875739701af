#pragma once
// The rows of the simulated tracking page's list: a model over the shown positions, the keyword
// test of the list's filter field, the row's chips and the painter of one row (name and chips;
// code, ETF badge, cost → price and the return on the right).
#include "text/list_keyword.h"
#include "watchlist/tracked_position.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QRectF>
#include <optional>

class QPainter;

namespace tavo {

class TrackedPositionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<TrackedPosition> items);
    const QList<TrackedPosition>& items() const { return m_items; }
    const TrackedPosition* item(int row) const { return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<TrackedPosition> m_items;
};

// matchesListKeyword on the row's code and name, with the keyword prepared once per query.
class TrackingRowFilter {
public:
    bool operator()(const TrackedPosition& position, const QString& query);

private:
    QString m_query;
    std::optional<ListKeyword> m_keyword;
};

// The small chips after a row's name, in their order: the strategy tag, the line that was hit
// (take-profit before stop-loss) and "已结算" for a closed position. Texts in simplified Chinese.
struct TrackingRowChip {
    enum class Kind { Tag, TakeProfit, StopLoss, Settled };
    Kind kind;
    QString text;
    bool operator==(const TrackingRowChip&) const = default;
};
QList<TrackingRowChip> trackingRowChips(const TrackedPosition& position);

// The price after the arrow: the close price once closed, else the current price.
double trackingRowPrice(const TrackedPosition& position);

// A small chip with its text in colour on a faint tint of it.
QSizeF trackingChipSize(const QString& text, double fontSize);
void paintTrackingChip(QPainter& painter, const QRectF& box, const QString& text, const QColor& color, double fontSize,
                       double tint = 0.12);

void paintTrackingRow(QPainter& painter, const QRectF& content, const TrackedPosition& position, bool selected);

} // namespace tavo
