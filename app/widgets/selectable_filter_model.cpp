/*
 * Keeps m_rows, the ascending source row numbers that pass the filter, and answers row and data
 * requests through it. When the source's rows change, the list is rebuilt inside a model reset and
 * sourceRowsChanged follows; a plain data change is only translated into a range of shown rows.
 * The filter, the query and the source are stored separately, and refilter brings them together.
 */
#include "widgets/selectable_filter_model.h"

#include <algorithm>

namespace tavo {

SelectableFilterModel::SelectableFilterModel(QObject* parent) : QAbstractListModel(parent) {}

bool SelectableFilterModel::setSourceModel(QAbstractItemModel* source)
{
    if (source == m_source)
        return false;
    // Without this, a former source would go on triggering refilters here.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        auto changed = [this]() { Q_EMIT sourceRowsChanged(refilter()); };
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, changed)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, changed)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, changed)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, changed)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, changed)
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 &SelectableFilterModel::onSourceDataChanged)
                      << connect(source, &QObject::destroyed, this, [this]() {
                             // Cleared before refilter runs, so that the rebuild finds no source
                             // and ends with no rows.
                             m_source = nullptr;
                             Q_EMIT sourceRowsChanged(refilter());
                         });
    }
    return refilter();
}

// Only stores the filter: the shown rows stay as they are until the next refilter, for example
// through setQuery.
void SelectableFilterModel::setFilter(Filter filter)
{
    m_filter = std::move(filter);
}

bool SelectableFilterModel::setQuery(const QString& query)
{
    m_query = query;
    return refilter();
}

bool SelectableFilterModel::refilter()
{
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows.clear();
    const int count = m_source ? m_source->rowCount() : 0;
    m_rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        if (m_query.isEmpty() || !m_filter || m_filter(m_source->index(r, 0), m_query))
            m_rows.push_back(r);
    }
    endResetModel();
    // Compares counts, not contents: going from rows {0, 2} to {1, 3} returns false.
    return int(m_rows.size()) != before;
}

int SelectableFilterModel::rowOfSource(int sourceRow) const
{
    // The shown rows keep the source order.
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), sourceRow);
    // The binary search needs m_rows ascending. With {1, 4, 6}, source row 4 gives 1, while 5
    // lands on the 6 and gives -1.
    return it != m_rows.cend() && *it == sourceRow ? int(it - m_rows.cbegin()) : -1;
}

QModelIndex SelectableFilterModel::sourceIndex(int row) const
{
    const int r = sourceRow(row);
    return r >= 0 && m_source ? m_source->index(r, 0) : QModelIndex();
}

int SelectableFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SelectableFilterModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex source = sourceIndex(index.row());
    return source.isValid() ? source.data(role) : QVariant();
}

void SelectableFilterModel::onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                                const QList<int>& roles)
{
    // The rows that show the changed source rows change with them (the filter is applied again
    // only when the query or the rows change).
    int first = -1, last = -1;
    // As m_rows ascends, the matches are adjacent: with {1, 4, 6} shown, a change of source rows 2
    // to 5 gives first = last = 1.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i] >= topLeft.row() && m_rows[i] <= bottomRight.row()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last), roles);
}

} // namespace tavo
