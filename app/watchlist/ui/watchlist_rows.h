#pragma once
// The rows of the watchlist page's list: a model over the shown entries, the keyword test of the
// list's filter field, and the painter of one row (name and strategy chip; code, ETF badge and
// date of addition; market cap and industry on the right).
#include "text/list_keyword.h"
#include "watchlist/watch_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QRectF>
#include <optional>

class QPainter;

namespace tavo {

class WatchItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<WatchItem> items);
    const QList<WatchItem>& items() const { return m_items; }
    const WatchItem* item(int row) const { return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<WatchItem> m_items;
};

// matchesListKeyword on the row's code and name, with the keyword prepared once per query.
class WatchlistRowFilter {
public:
    bool operator()(const WatchItem& item, const QString& query);

private:
    QString m_query;
    std::optional<ListKeyword> m_keyword;
};

// What the second line of a row shows, left to right, and what sits on the right.
struct WatchRowLook {
    bool etfBadge = false;
    QString date;          // "" for none
    bool marketCap = false;
    bool industry = false;
    bool operator==(const WatchRowLook&) const = default;
};
WatchRowLook watchRowLook(const WatchItem& item);

void paintWatchRow(QPainter& painter, const QRectF& content, const WatchItem& item, bool selected);

} // namespace tavo
