/*
 * Turns strategy records into list rows whose texts are prepared once, so display and filtering
 * read stored strings. setStrategies replaces the whole set under a model reset, while localize
 * redoes only the shown texts in place. Row numbers and row pointers hold only until the next
 * setStrategies.
 */
#include "strategy/my_strategy_rows.h"

#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_summary.h"
#include "text/localization.h"

namespace tavo {

MyStrategyRow MyStrategyRow::from(StrategyRecord strategy)
{
    MyStrategyRow r;
    r.summary = strategySummaryText(strategy);
    r.lowerName = strategy.name.toLower();
    r.hasBuyRule = !strategy.buyExpr.trimmed().isEmpty();
    r.pinned = strategy.isPinnedToHome();
    r.radarInterval = radarIntervalOf(strategy);
    // Moved last, because the fields above read the record; localize() then needs it in place.
    r.strategy = std::move(strategy);
    r.localize();
    return r;
}

void MyStrategyRow::localize()
{
    // Starts from the stored name each time, so repeated calls never localize an already localized
    // text.
    shownName = strategy.name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(strategy.name);
    shownSummary = localizeText(summary);
}

void MyStrategyRows::setStrategies(const QList<StrategyRecord>& strategies)
{
    QList<MyStrategyRow> rows;
    rows.reserve(strategies.size());
    for (const StrategyRecord& s : strategies)
        rows.append(MyStrategyRow::from(s));
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void MyStrategyRows::localize()
{
    for (MyStrategyRow& r : m_rows)
        r.localize();
    // An empty list has no last row to name, so nothing is emitted.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

const MyStrategyRow* MyStrategyRows::row(int i) const
{
    return i >= 0 && i < m_rows.size() ? &m_rows[i] : nullptr;
}

int MyStrategyRows::indexOfSid(std::int64_t sid) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].strategy.sid == sid)
            return i;
    return -1;
}

bool MyStrategyRows::matches(int i, const QString& query) const
{
    const MyStrategyRow* r = row(i);
    if (!r)
        return false;
    // The lowered query is kept between calls, so filtering many rows by one query lowers it once.
    if (query != m_query) {
        m_query = query;
        m_lowerQuery = query.toLower();
    }
    // Searches the stored name, not the shown one; an empty query matches every existing row.
    return r->lowerName.contains(m_lowerQuery);
}

int MyStrategyRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MyStrategyRows::data(const QModelIndex& index, int role) const
{
    const MyStrategyRow* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    if (role == Qt::DisplayRole)
        return r->shownName;
    if (role == Qt::ToolTipRole)
        return r->shownSummary;
    return {};
}

} // namespace tavo
