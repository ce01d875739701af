#pragma once
// The full K-line view of one instrument with a query bar on top: type another code, name or
// pinyin to switch (a floating hit list of boards and stocks), pick the base date of the K-line
// request, add the stock to the watchlist, export the chart. The top search box shows it in its
// "KlineDetail" dialog; the stock K-line dialog puts its walker into the bar (trailing) and walks
// with the arrow keys through onNavigate.
#include "base/refresh_hub.h"
#include "base/stock_code.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/board_source.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;

namespace tavo {

class CompactDateField;
class GlobalSearchPanel;
class KlineChartNotice;
class KlineChartPanel;
class KlineLoadingPlaceholder;
class StockLibraryUpdater;
class TextInputFocusNode;
class TypeAheadSearch;

struct StockLookupParams {
    std::function<void()> onClose;
    QString code;
    QString name;
    std::optional<QDate> baseDate;         // today when absent
    std::function<void(bool next)> onNavigate; // arrow keys while no hit list is shown
    QWidget* trailing = nullptr;           // shown before the close button; the view takes it
};

class StockLookupDialog : public QWidget, public KlineLoaderHost, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHideAfterBlurMs = 200;
    static constexpr int kPageFocusAfterBlurMs = 300;
    static constexpr int kApplyingMs = 200;
    static constexpr int kMaxStocks = 10;
    static constexpr int kMaxBoards = 2;
    static constexpr int kFieldWidth = 140;
    static constexpr int kHitListDy = 40; // below the field's top-left corner

    explicit StockLookupDialog(StockLookupParams params, QWidget* parent = nullptr,
                               StockLibraryUpdater* updater = nullptr);
    ~StockLookupDialog() override;

    // The host shows another stock (the walker's step).
    void showStock(const QString& code, const QString& name);

    void onQueryChanged(bool immediate = false);
    void chooseStock(const StockCode& record);
    void openSector(const BoardHit& board);
    bool handleKey(QKeyEvent* event);
    void query();
    void addToWatchlist();
    void exportChart();
    void refreshLibrary();

    // --- State (tests read it) -----------------------------------------------------------------
    const QList<StockCode>& stocks() const { return m_stocks; }
    const QList<BoardHit>& boards() const { return m_boards; }
    // min(stocks, 10) + boards
    int entryCount() const;
    int highlight() const { return m_highlight; }
    bool isHitListVisible() const { return m_listVisible; }
    bool isApplying() const { return m_applying; }
    bool isRefreshing() const { return m_refreshing; }
    // The typed query's debounce, generation and last query.
    const TypeAheadSearch& search() const { return *m_search; }
    QDate baseDate() const { return m_baseDate; }
    KlineLoader& loader() { return m_loader; }

    QLineEdit* queryField() const { return m_field; }
    TextInputFocusNode* queryFocusNode() const { return m_fieldNode; }
    CompactDateField* dateField() const { return m_dateField; }
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* queryButton() const { return m_queryButton; }
    QAbstractButton* favoriteButton() const { return m_favoriteButton; }
    QAbstractButton* exportButton() const { return m_exportButton; }
    QAbstractButton* closeButton() const { return m_close; }
    GlobalSearchPanel* hitList() const { return m_list; }
    KlineChartPanel* chartPanel() const { return m_chart; }
    // The layer around the chart that the export renders.
    QWidget* chartBoundary() const { return m_boundary; }
    KlineLoadingPlaceholder* loadingPlaceholder() const { return m_placeholder; }
    // What the chart area says beside the chart (a slow or failed load, no bars); outside the
    // exported layer.
    KlineChartNotice* chartNotice() const { return m_notice; }
    QWidget* queryBar() const { return m_bar; }

    void klineStateChanged() override;
    void refresh() override;

Q_SIGNALS:
    // After every applied search answer.
    void resultsApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void runSearch(const QString& query, int generation, bool enterAfter);
    void apply(const QList<StockCode>& stocks, const QList<BoardHit>& boards);
    void clearHits();
    void cancelSearch();
    void setListVisible(bool visible);
    void syncList();
    void placeList();
    void activateEntry(int index);
    void loadCode(const QString& code, const QString& name);
    void onFieldFocus(bool focused);
    bool isCurrentRoute() const;
    void updateHeader();
    void updateNotice();
    void placeOverlays();

    StockLookupParams m_params;
    StockLibraryUpdater* m_updater;
    KlineLoader m_loader;
    QDate m_baseDate;

    QWidget* m_bar = nullptr;
    QAbstractButton* m_back = nullptr;
    QLabel* m_codeLabel = nullptr;
    QLineEdit* m_field = nullptr;
    TextInputFocusNode* m_fieldNode = nullptr;
    CompactDateField* m_dateField = nullptr;
    QAbstractButton* m_queryButton = nullptr;
    QAbstractButton* m_favoriteButton = nullptr;
    QAbstractButton* m_exportButton = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_boundary = nullptr;
    KlineChartPanel* m_chart = nullptr;
    QLabel* m_header = nullptr;
    KlineLoadingPlaceholder* m_placeholder = nullptr;
    KlineChartNotice* m_notice = nullptr;
    GlobalSearchPanel* m_list = nullptr;
    TypeAheadSearch* m_search = nullptr;

    QList<StockCode> m_stocks;
    QList<BoardHit> m_boards;
    bool m_listVisible = false;
    bool m_applying = false;
    int m_highlight = -1;
    bool m_refreshing = false;
};

} // namespace tavo
