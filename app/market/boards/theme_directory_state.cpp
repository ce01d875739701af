/*
 * Keeps the sector catalogue for the directory and derives the visible rows from it. Answers pass
 * through apply(), which replaces the list and bumps its generation; the setters change the level,
 * sort or search text. Each of these emits changed(), and the rows are worked out on the next read
 * of visibleSectors(). The rows are positions in the current list, so they must not be kept across
 * a new answer.
 */
#include "market/boards/theme_directory_state.h"

#include "market/overview/sector_catalog_service.h"
#include "market/overview/sector_search_entry.h"
#include "text/formatters.h"
#include "text/localization.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>

namespace tavo {

QList<SectorSortOrder> sectorSortOrders()
{
    return {SectorSortOrder::MainInflowDesc, SectorSortOrder::MainOutflowDesc, SectorSortOrder::StockCountDesc};
}

QString sectorSortLabel(SectorSortOrder order)
{
    switch (order) {
    case SectorSortOrder::MainInflowDesc: return QStringLiteral("主力流入");
    case SectorSortOrder::MainOutflowDesc: return QStringLiteral("主力流出");
    case SectorSortOrder::StockCountDesc: return QStringLiteral("成分股数");
    }
    return {};
}

QString formatSectorFlowAmount(double amount)
{
    // An exact zero or an unprintable number has no direction, so it gets the placeholder instead
    // of a sign.
    if (amount == 0 || !isPrintableNumber(amount))
        return noNumberText();
    const QString sign = amount > 0 ? QStringLiteral("+") : QStringLiteral("-");
    // The sign is already written, so the digits come from the magnitude: -25000 gives "-", "2.5"
    // and "万".
    const double a = std::fabs(amount);
    if (a >= 1e8)
        return sign + formatFixed(a / 1e8, 2) + localizeText(QStringLiteral("亿"));
    if (a >= 1e4)
        return sign + formatFixed(a / 1e4, 1) + localizeText(QStringLiteral("万"));
    return sign + formatFixed(a, 0);
}

ThemeDirectoryState::ThemeDirectoryState(QString initialLevel, SectorCatalogService& catalogue, QObject* parent)
    : QObject(parent), m_catalogue(catalogue), m_level(std::move(initialLevel))
{
}

void ThemeDirectoryState::start()
{
    if (!m_catalogue.sectors().isEmpty()) {
        // This also ends the initial loading state, which the silent load below does not touch.
        apply(m_catalogue.sectors());
        loadSectors(true);
        return;
    }
    loadSectors(false);
}

void ThemeDirectoryState::loadSectors(bool silent)
{
    if (!silent) {
        m_loading = true;
        m_message.reset();
        Q_EMIT changed();
    }
    // A silent load never forces, and neither does a first load into an empty catalogue.
    const bool force = !silent && !m_catalogue.sectors().isEmpty();
    // The answer may come after this object is gone; the pointer is then null and the callback
    // does nothing.
    QPointer<ThemeDirectoryState> self(this);
    try {
        m_catalogue.getSectors(force, this, [self](const QList<SectorEntry>& sectors) {
            if (!self || self->m_closed)
                return;
            self->apply(sectors);
        });
    } catch (const std::exception&) {
        // The catalogue could not even be asked: a silent load keeps what is shown.
        if (silent || m_closed)
            return;
        m_loading = false;
        m_message = QStringLiteral("获取板块列表失败，请稍后重试");
        Q_EMIT changed();
    }
}

void ThemeDirectoryState::apply(const QList<SectorEntry>& sectors)
{
    m_sectors = sectors;
    // Without the bump the cached rows would go on pointing into the previous list.
    ++m_sectorsGeneration;
    m_loading = false;
    // An empty answer counts as a finished load with a message, not as an error.
    if (m_sectors.isEmpty())
        m_message = QStringLiteral("暂未收录板块数据");
    else
        m_message.reset();
    Q_EMIT changed();
}

void ThemeDirectoryState::setLevelFilter(const QString& level)
{
    if (level == m_level)
        return;
    m_level = level;
    Q_EMIT changed();
}

void ThemeDirectoryState::setSortOrder(SectorSortOrder order)
{
    if (order == m_sort)
        return;
    m_sort = order;
    Q_EMIT changed();
}

void ThemeDirectoryState::setQuery(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    Q_EMIT changed();
}

const QList<int>& ThemeDirectoryState::visibleSectors()
{
    VisibleCache& c = m_visible;
    // The rows depend on these four values alone. changed() also fires for loading and messages,
    // and such a signal costs no new filtering or sorting.
    if (c.valid && c.sectorsGeneration == m_sectorsGeneration && c.level == m_level && c.query == m_query && c.sort == m_sort)
        return c.rows;
    c.valid = true;
    c.sectorsGeneration = m_sectorsGeneration;
    c.level = m_level;
    c.query = m_query;
    c.sort = m_sort;
    // Lets a caller notice new rows by comparing one number.
    ++c.generation;
    c.rows.clear();
    const bool anyLevel = m_level == QLatin1String("all");
    // "all" is the level value that switches the level test off.
    const SectorSearchEntry::Query match(m_query);
    const bool anyName = m_query.isEmpty() || match.matchesAll();
    for (int i = 0; i < m_sectors.size(); ++i) {
        const SectorEntry& e = m_sectors.at(i);
        if (!anyLevel && e.level != m_level)
            continue;
        // Both tests must pass: an entry has to be of the chosen level and match the search text.
        if (!anyName && !match.matches(e))
            continue;
        c.rows.append(i);
    }
    const QList<SectorEntry>& all = m_sectors;
    switch (m_sort) {
    case SectorSortOrder::MainInflowDesc:
        // The sort moves positions, not entries. It is not stable, so sectors with equal values
        // may come in any order.
        std::sort(c.rows.begin(), c.rows.end(), [&all](int a, int b) { return all.at(a).mainNetAmount > all.at(b).mainNetAmount; });
        break;
    case SectorSortOrder::MainOutflowDesc:
        // Ascending, so the strongest outflow leads: -5e8, then -1e8, then 2e8.
        std::sort(c.rows.begin(), c.rows.end(), [&all](int a, int b) { return all.at(a).mainNetAmount < all.at(b).mainNetAmount; });
        break;
    case SectorSortOrder::StockCountDesc:
        std::sort(c.rows.begin(), c.rows.end(), [&all](int a, int b) { return all.at(a).stockCount > all.at(b).stockCount; });
        break;
    }
    return c.rows;
}

std::uint64_t ThemeDirectoryState::visibleGeneration()
{
    // Brings the cache up to date first; otherwise a pending change would still show the old
    // number.
    visibleSectors();
    return m_visible.generation;
}

} // namespace tavo
