#pragma once
// The rows a SelectableList shows: the rows of its source model for which the filter holds for
// the query, in source order. An empty query shows every row. Reading forwards to the source.
#include <QAbstractListModel>
#include <QPointer>
#include <QVector>
#include <functional>

namespace tavo {

class SelectableFilterModel : public QAbstractListModel {
    Q_OBJECT
public:
    // (source index, query as typed) → shown. No trimming or case folding: matching is the
    // owner's business. A missing filter matches every row.
    using Filter = std::function<bool(const QModelIndex& source, const QString& query)>;

    explicit SelectableFilterModel(QObject* parent = nullptr);

    // Filters the new rows; returns whether the number of rows changed.
    bool setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return m_source; }
    void setFilter(Filter filter);
    const QString& query() const { return m_query; }

    // Filters again with the query; returns whether the number of rows changed.
    bool setQuery(const QString& query);
    bool refilter();

    QModelIndex sourceIndex(int row) const;
    int sourceRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
    // The shown row of a source row; -1 when the filter hides it.
    int rowOfSource(int sourceRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The source's rows were inserted, removed, moved or reset (the owner gave new items); the
    // rows are filtered again before this is sent.
    void sourceRowsChanged(bool countChanged);

private:
    void onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    QPointer<QAbstractItemModel> m_source;
    Filter m_filter;
    QString m_query;
    QVector<int> m_rows;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tavo
