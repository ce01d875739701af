#pragma once
// What the sector panorama directory shows: the catalogue as last received, its load, and the
// entries left by the level, the search text and the sort, made again only when one of them changed.
#include "base/value_notifier.h"
#include "market/overview/sector_entry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

class SectorCatalogService;

enum class SectorSortOrder { MainInflowDesc, MainOutflowDesc, StockCountDesc };
// The sort chips in their order, and each one's label (simplified Chinese).
QList<SectorSortOrder> sectorSortOrders();
QString sectorSortLabel(SectorSortOrder order);

// A board's net flow: "+"/"-" and 亿 with two decimals, 万 with one, else whole; 0 is "--".
QString formatSectorFlowAmount(double amount);

class ThemeDirectoryState : public QObject {
    Q_OBJECT
public:
    ThemeDirectoryState(QString initialLevel, SectorCatalogService& catalogue, QObject* parent = nullptr);

    // The entries the catalogue already holds show at once and load again silently; without any
    // the first load shows its progress.
    void start();
    // A load that is not silent shows its progress and clears the message; one that is forces a
    // refetch only when the catalogue already holds entries.
    void loadSectors(bool silent);
    // Answers that come after this change nothing.
    void close() { m_closed = true; }

    const QList<SectorEntry>& sectors() const { return m_sectors; }
    bool loading() const { return m_loading; }
    // Shown in place of the list (simplified Chinese); none while there is a list to show.
    const std::optional<QString>& message() const { return m_message; }

    const QString& levelFilter() const { return m_level; }
    void setLevelFilter(const QString& level);
    SectorSortOrder sortOrder() const { return m_sort; }
    void setSortOrder(SectorSortOrder order);
    const QString& query() const { return m_query; }
    // Kept trimmed.
    void setQuery(const QString& text);

    // The entries shown now, as positions in sectors(), in their order.
    const QList<int>& visibleSectors();
    int visibleCount() { return int(visibleSectors().size()); }
    const SectorEntry& visibleAt(int row) { return m_sectors.at(visibleSectors().at(row)); }
    // Bumped each time the visible list is made again.
    std::uint64_t visibleGeneration();

    // The symbol of the row under the pointer ("" for none); only the rows follow it.
    ValueNotifier<QString>& hoveredSymbol() { return m_hovered; }

Q_SIGNALS:
    void changed();

private:
    void apply(const QList<SectorEntry>& sectors);

    SectorCatalogService& m_catalogue;
    QList<SectorEntry> m_sectors;
    std::uint64_t m_sectorsGeneration = 0; // the list's identity: bumped with each answer taken
    bool m_loading = true;
    std::optional<QString> m_message;
    QString m_level = QStringLiteral("all");
    SectorSortOrder m_sort = SectorSortOrder::MainInflowDesc;
    QString m_query;
    bool m_closed = false;
    ValueNotifier<QString> m_hovered;

    struct VisibleCache {
        std::uint64_t sectorsGeneration = 0;
        QString level;
        QString query;
        SectorSortOrder sort = SectorSortOrder::MainInflowDesc;
        QList<int> rows;
        std::uint64_t generation = 0;
        bool valid = false;
    };
    VisibleCache m_visible;
};

} // namespace tavo
