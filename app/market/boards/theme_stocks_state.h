#pragma once
// What the constituents view of one board shows: the member stocks from one request, the signal
// filter and the sort (the visible list is made again only when the stocks, the filter or the sort
// changed), the figures over all members, the base date and the highlighted stock.
#include "base/value_notifier.h"
#include "market/boards/sector_constituents.h"
#include "market/overview/money_flow_timeline.h"
#include "net/api_get.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

enum class ConstituentSort { MainInflowDesc, MainOutflowDesc, PctChgDesc, PctChgAsc, TurnoverDesc };
enum class ConstituentSignalFilter { All, QuantSignal, LimitUp };

// In chip order, with their labels (simplified Chinese).
QList<ConstituentSort> constituentSorts();
QString constituentSortLabel(ConstituentSort sort);
QList<ConstituentSignalFilter> constituentSignalFilters();
QString constituentFilterLabel(ConstituentSignalFilter filter);

// The rows that pass the filter, in their order, then sorted by the sort's one field (no second key).
QList<SectorConstituent> filterAndSortConstituents(const QList<SectorConstituent>& rows, ConstituentSort sort,
                                                   ConstituentSignalFilter filter);

// Figures over every member, whatever the filter.
struct ConstituentTotals {
    int count = 0;
    int quantSignals = 0;
    int limitTags = 0;
    double mainBuy = 0;
    double mainSell = 0;
    int countFor(ConstituentSignalFilter filter) const;
};
ConstituentTotals constituentTotals(const QList<SectorConstituent>& rows);

// "基准日" chip text: the month and day of the base date, "06-07".
QString baseDateChipText(const QDate& date);

class ThemeStocksState : public QObject {
    Q_OBJECT
public:
    explicit ThemeStocksState(ThemeFlowSeries entry, ApiGet get = defaultApiGet(), QObject* parent = nullptr);

    const ThemeFlowSeries& entry() const { return m_entry; }
    // The query of the request: the entry's symbol, its name as received and its level ("" for none).
    QList<QPair<QString, QString>> query() const;

    // Loads or reloads the members (the owner calls it once at the start).
    void fetchConstituents();
    // Answers that come after this change nothing.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    const QList<SectorConstituent>& constituents() const { return m_constituents; }
    bool loading() const { return m_loading; }
    // In place of the table (already localised); none when the last load did not fail.
    const std::optional<QString>& errorText() const { return m_error; }
    const std::optional<QDate>& baseDate() const { return m_baseDate; }
    const ConstituentTotals& totals() const { return m_totals; }

    ConstituentSort sort() const { return m_sort; }
    void setSort(ConstituentSort sort);
    ConstituentSignalFilter filter() const { return m_filter; }
    void setFilter(ConstituentSignalFilter filter);

    const QList<SectorConstituent>& visibleConstituents();
    // Bumped each time the visible list is made again.
    std::uint64_t visibleGeneration();

    // The bare code of the row under the pointer or shown in the K-line dialog; "" for none.
    ValueNotifier<QString>& highlightedCode() { return m_highlighted; }

Q_SIGNALS:
    void changed();

private:
    void take(const Json& data);
    void fail(const QString& message);

    ThemeFlowSeries m_entry;
    ApiGet m_get;
    QList<SectorConstituent> m_constituents;
    std::uint64_t m_constituentsGeneration = 0; // the list's identity: bumped with each answer taken
    ConstituentTotals m_totals;
    bool m_loading = true;
    bool m_closed = false;
    std::optional<QString> m_error;
    std::optional<QDate> m_baseDate;
    ConstituentSort m_sort = ConstituentSort::MainInflowDesc;
    ConstituentSignalFilter m_filter = ConstituentSignalFilter::All;
    ValueNotifier<QString> m_highlighted;

    struct VisibleCache {
        std::uint64_t constituentsGeneration = 0;
        ConstituentSort sort = ConstituentSort::MainInflowDesc;
        ConstituentSignalFilter filter = ConstituentSignalFilter::All;
        QList<SectorConstituent> rows;
        std::uint64_t generation = 0;
        bool valid = false;
    };
    VisibleCache m_visible;
};

} // namespace tavo
