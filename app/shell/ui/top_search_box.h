#pragma once
// The top bar with its search field: stocks, funds and indices together with industry and concept
// boards, searched while the user types (debounced by 100 ms, newest generation only) and shown
// in a floating panel under the field. Ctrl+K focuses the field from anywhere; a letter or digit
// typed while no text input has the focus starts a search with it. Choosing a stock opens its
// K-line lookup dialog, choosing a board its constituents.
#include "base/stock_code.h"
#include "market/overview/sector_entry.h"
#include "stocks/ui/global_search_panel.h"
#include "shell/ui/top_bar.h"

#include <QList>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QTimer;

namespace tavo {

class SectorCatalogService;
class StockLibraryUpdater;
class TopSearchField;
class TypeAheadSearch;

class TopSearchBox : public TopBar {
    Q_OBJECT
public:
    static constexpr int kHideAfterBlurMs = 200;
    static constexpr int kCursorFixMs = 10;
    // The panel's card against the field: 32 below its top edge, 44 left of its left edge.
    static constexpr int kPanelDy = 32;
    static constexpr int kPanelDx = -44;

    TopSearchBox(QWidget* leading, QWidget* trailing, QWidget* parent = nullptr,
                 StockLibraryUpdater* updater = nullptr, SectorCatalogService* catalogue = nullptr);
    ~TopSearchBox() override;

    void onTextChanged(bool immediate = false);
    void moveHighlight(int delta);
    bool activateHighlighted();
    void openStock(const StockCode& record);
    void openSector(const SectorEntry& board);
    void showPanel();
    void hidePanel();
    void refreshLibrary();
    bool handleFieldKey(QKeyEvent* event);
    bool handleGlobalKey(QObject* receiver, QKeyEvent* event);

    TopSearchField* searchField() const { return m_field; }
    QLineEdit* edit() const;
    GlobalSearchPanel* panel() const { return m_panel; }
    bool isPanelShown() const;
    const QList<StockCode>& stocks() const { return m_stocks; }
    const QList<SectorEntry>& boards() const { return m_boards; }
    int highlight() const { return m_highlight; }
    // The typed query's debounce, generation and last query.
    const TypeAheadSearch& search() const { return *m_search; }
    int searchCount() const { return m_searches; }
    bool isRefreshing() const { return m_refreshing; }
    // b + s: the boards and the shown stocks.
    int entryCount() const;

    void refresh() override;

Q_SIGNALS:
    void resultsApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runSearch(const QString& query, int generation, bool activateAfter);
    void apply(const QList<StockCode>& stocks, const QList<SectorEntry>& boards);
    void clearSearch();
    void clearHits();
    void placePanel();
    void syncPanel();
    bool isTopMost() const;
    void onFocusChanged(bool focused);

    StockLibraryUpdater* m_updater;
    SectorCatalogService* m_catalogue;
    TopSearchField* m_field;
    QPointer<GlobalSearchPanel> m_panel;
    TypeAheadSearch* m_search;
    QList<StockCode> m_stocks;
    QList<SectorEntry> m_boards;
    int m_highlight = -1;
    int m_searches = 0;
    bool m_refreshing = false;
    bool m_panelShown = false;
};

} // namespace tavo
