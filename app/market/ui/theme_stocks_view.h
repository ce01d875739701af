#pragma once
// The constituents view of one board: its header (name, kind, net amount, base date, refresh and
// close), the summary over every member, the signal filter and sort chips, and the table, which a
// loading, error or empty text takes the place of. A row opens the stock in the K-line dialog,
// walking through the visible list; the code cell copies the code.
#include "base/refresh_hub.h"
#include "market/boards/theme_stocks_state.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QStackedWidget;

namespace tavo {

class BoardChoiceChip;
class ConstituentTable;
class IconButton;
class ProgressSpinner;

class ThemeStocksView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Body { Loading, Error, Empty, Table };

    // close: closes the dialog the view is in. Starts loading at once.
    ThemeStocksView(const ThemeFlowSeries& entry, std::function<void()> close, QWidget* parent = nullptr,
                    ApiGet get = defaultApiGet());

    ThemeStocksState& state() { return *m_state; }
    ConstituentTable* table() const { return m_table; }
    Body body() const;
    // The text of the loading, error or empty body.
    QString bodyText() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* baseDateChip() const { return m_baseDate; }
    QString summaryText() const;
    BoardChoiceChip* filterChip(ConstituentSignalFilter filter) const;
    BoardChoiceChip* sortChip(ConstituentSort sort) const;
    QAbstractButton* refreshButton() const;
    QAbstractButton* closeButton() const;
    QAbstractButton* retryButton() const;

    // The K-line dialog at a row of the visible list, walking through that list.
    void openKline(int row);
    // The row's bare code on the clipboard, with a toast.
    void copyCode(int row);

    void refresh() override;

private:
    QWidget* buildHeader();
    QWidget* buildSummary();
    QWidget* buildChips();
    QWidget* buildBody();
    void sync();

    ThemeStocksState* m_state;
    std::function<void()> m_close;
    QLabel* m_title = nullptr;
    QLabel* m_level = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_baseDate = nullptr;
    IconButton* m_refresh = nullptr;
    ProgressSpinner* m_refreshSpinner = nullptr;
    IconButton* m_closeButton = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_summaryLabels[3] = {};
    QLabel* m_summaryValues[3] = {};
    QLabel* m_hint = nullptr;
    QLabel* m_filterCaption = nullptr;
    QLabel* m_sortCaption = nullptr;
    QList<BoardChoiceChip*> m_filterChips;
    QList<BoardChoiceChip*> m_sortChips;
    QWidget* m_columns = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_loadingText = nullptr;
    QLabel* m_errorIcon = nullptr;
    QLabel* m_errorText = nullptr;
    BoardChoiceChip* m_retry = nullptr;
    QLabel* m_emptyText = nullptr;
    ConstituentTable* m_table = nullptr;
    std::uint64_t m_shownGeneration = 0;
};

} // namespace tavo
