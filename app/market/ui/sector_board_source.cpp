/*
 * Adapts the sector catalogue to the board interface of the stock search. fetch() has the
 * catalogue load its sectors, search() then reads matches from the catalogue and converts them to
 * BoardHit, and open() turns a hit back into a sector entry to show its constituents. The source
 * keeps no results of its own.
 */
#include "market/ui/sector_board_source.h"

#include "market/overview/money_flow_timeline.h"
#include "market/overview/sector_catalog_service.h"
#include "market/ui/theme_stocks_dialog.h"

namespace tavo {

BoardHit boardHitOf(const SectorEntry& entry)
{
    return BoardHit{entry.themeSymbol, entry.themeName, entry.level, entry.stockCount, entry.mainNetAmount};
}

ThemeFlowSeries themeEntryOf(const BoardHit& board)
{
    // Only the five fields a BoardHit carries are filled in; the rest of the entry keeps its
    // defaults.
    SectorEntry entry;
    entry.themeSymbol = board.symbol;
    entry.themeName = board.name;
    entry.level = board.level;
    entry.stockCount = board.stockCount;
    entry.mainNetAmount = board.mainNetAmount;
    return makeThemeEntry(entry);
}

SectorBoardSource::SectorBoardSource(SectorCatalogService* catalogue)
    : m_catalogue(catalogue ? catalogue : &SectorCatalogService::instance())
{
}

bool SectorBoardSource::isEmpty() const
{
    return m_catalogue->sectors().isEmpty();
}

void SectorBoardSource::fetch(bool force, QObject* context, std::function<void()> done)
{
    // The delivered list is ignored, since search() asks the catalogue itself; done may be empty.
    m_catalogue->getSectors(force, context, [done = std::move(done)](const QList<SectorEntry>&) {
        if (done)
            done();
    });
}

QList<BoardHit> SectorBoardSource::search(const QString& query, int limit)
{
    QList<BoardHit> hits;
    for (const SectorEntry& e : m_catalogue->searchSectors(query, limit))
        hits.append(boardHitOf(e));
    return hits;
}

void SectorBoardSource::open(QWidget* context, const BoardHit& board)
{
    showThemeStocksDialog(context, themeEntryOf(board));
}

} // namespace tavo
