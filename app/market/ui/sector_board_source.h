#pragma once
// The board catalogue and the constituents dialog as the stock search views see them.
#include "market/overview/sector_entry.h"
#include "stocks/ui/board_source.h"

namespace tavo {

class SectorCatalogService;
struct ThemeFlowSeries;

BoardHit boardHitOf(const SectorEntry& entry);
// The theme entry that opens a board's constituents (as makeThemeEntry does for the catalogue).
ThemeFlowSeries themeEntryOf(const BoardHit& board);

class SectorBoardSource : public BoardSource {
public:
    // The catalogue singleton when none is given.
    explicit SectorBoardSource(SectorCatalogService* catalogue = nullptr);

    bool isEmpty() const override;
    void fetch(bool force, QObject* context, std::function<void()> done) override;
    QList<BoardHit> search(const QString& query, int limit) override;
    void open(QWidget* context, const BoardHit& board) override;

private:
    SectorCatalogService* m_catalogue;
};

} // namespace tavo
