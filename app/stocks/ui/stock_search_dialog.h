#pragma once
// The small modal dialog in which the user picks one instrument by code, name or pinyin. Typing
// is debounced by 100 ms and an unchanged query is not searched again; every search carries a
// generation and only the newest answer is shown. Arrow keys move a highlight that wraps both
// ways; Enter chooses (searching first when the query has not been searched yet); Escape closes.
#include "base/refresh_hub.h"
#include "base/stock_code.h"
#include "widgets/ui/barrier_dialog.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;

namespace tavo {

class ProgressSpinner;
class StockLibraryUpdater;
class StockSearchResultList;
class TextInputFocusNode;
class TypeAheadSearch;

class StockSearchDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 500;

    explicit StockSearchDialog(QWidget* context, StockLibraryUpdater* updater = nullptr);
    ~StockSearchDialog() override;

    void onQueryChanged(const QString& text, bool immediate = false);
    void moveHighlight(int delta);
    void choose(const StockCode& record);
    void refreshLibrary();

    const QList<StockCode>& results() const { return m_results; }
    bool isLoading() const { return m_loading; }
    int highlight() const { return m_highlight; }
    // The typed query's debounce, generation and last query.
    const TypeAheadSearch& search() const { return *m_search; }
    bool isRefreshing() const { return m_refreshing; }
    // How many searches were started (tests count them).
    int searchCount() const { return m_searches; }
    bool isNoMatchShown() const;
    std::optional<StockCode> chosen() const { return m_chosen; }

    QLineEdit* field() const { return m_field; }
    TextInputFocusNode* focusNode() const { return m_node; }
    StockSearchResultList* resultList() const { return m_list; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QLabel* refreshLink() const { return m_link; }
    QWidget* closeButton() const { return m_close; }

    void refresh() override;

Q_SIGNALS:
    // After every applied answer (or failure) of a search.
    void resultsApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runSearch(const QString& query, int generation, bool chooseAfter);
    bool handleKey(QKeyEvent* event);
    void showBody();

    StockLibraryUpdater* m_updater;
    QList<StockCode> m_results;
    bool m_loading = false;
    int m_highlight = -1;
    int m_searches = 0;
    bool m_refreshing = false;
    bool m_open = true;
    std::optional<StockCode> m_chosen;
    QMetaObject::Connection m_closedHandler;

    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_close = nullptr;
    QWidget* m_fieldBox = nullptr;
    QLineEdit* m_field = nullptr;
    TextInputFocusNode* m_node = nullptr;
    TypeAheadSearch* m_search = nullptr;
    QStackedWidget* m_body = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QScrollArea* m_scroll = nullptr;
    StockSearchResultList* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_noMatch = nullptr;
    QLabel* m_link = nullptr;
    QWidget* m_syncing = nullptr;
    QLabel* m_syncingText = nullptr;
};

// Opens the dialog; done gets the chosen record, or nothing when it was closed without a choice.
// done is not called once receiver (when given) is gone.
StockSearchDialog* showStockSearchDialog(QWidget* context, std::function<void(std::optional<StockCode>)> done,
                                         QObject* receiver = nullptr, StockLibraryUpdater* updater = nullptr);

} // namespace tavo
