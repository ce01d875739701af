/*
 * Loads the member stocks of one theme and derives the sorted, filtered rows and the totals shown
 * with them. fetchConstituents() sends the request, and its outcome ends in take() or fail(), both
 * of which finish the loading state and emit changed(). An accepted answer replaces the stocks,
 * recomputes the totals and bumps a generation. visibleConstituents() compares that generation,
 * the sort and the filter with its cache and rebuilds the rows when one differs.
 */
#include "market/boards/theme_stocks_state.h"

#include "base/json_reader.h"
#include "text/localization.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace tavo {

QList<ConstituentSort> constituentSorts()
{
    return {ConstituentSort::MainInflowDesc, ConstituentSort::MainOutflowDesc, ConstituentSort::PctChgDesc,
            ConstituentSort::PctChgAsc, ConstituentSort::TurnoverDesc};
}

QString constituentSortLabel(ConstituentSort sort)
{
    switch (sort) {
    case ConstituentSort::MainInflowDesc: return QStringLiteral("主力净流入");
    case ConstituentSort::MainOutflowDesc: return QStringLiteral("主力净流出");
    case ConstituentSort::PctChgDesc: return QStringLiteral("涨幅最高");
    case ConstituentSort::PctChgAsc: return QStringLiteral("跌幅最深");
    case ConstituentSort::TurnoverDesc: return QStringLiteral("换手率");
    }
    return {};
}

QList<ConstituentSignalFilter> constituentSignalFilters()
{
    return {ConstituentSignalFilter::All, ConstituentSignalFilter::QuantSignal, ConstituentSignalFilter::LimitUp};
}

QString constituentFilterLabel(ConstituentSignalFilter filter)
{
    switch (filter) {
    case ConstituentSignalFilter::All: return QStringLiteral("全部");
    case ConstituentSignalFilter::QuantSignal: return QStringLiteral("量化共振");
    case ConstituentSignalFilter::LimitUp: return QStringLiteral("涨停连板");
    }
    return {};
}

namespace {

// Uses the same two tests as constituentTotals(), so the count given for a filter matches the
// number of rows it leaves.
bool passesConstituentFilter(const SectorConstituent& c, ConstituentSignalFilter filter)
{
    switch (filter) {
    case ConstituentSignalFilter::All: return true;
    case ConstituentSignalFilter::QuantSignal: return c.hasQuantSignal();
    case ConstituentSignalFilter::LimitUp: return c.hasLimitTag();
    }
    return true;
}

} // namespace

// Works on a copy and leaves the given rows in their received order, so another sort or filter can
// start from the full list.
QList<SectorConstituent> filterAndSortConstituents(const QList<SectorConstituent>& rows, ConstituentSort sort,
                                                   ConstituentSignalFilter filter)
{
    QList<SectorConstituent> out;
    if (filter == ConstituentSignalFilter::All) {
        out = rows;
    } else {
        for (const SectorConstituent& c : rows)
            if (passesConstituentFilter(c, filter))
                out.append(c);
    }
    // Takes the field to compare as a function, so one comparison serves every order. Rows with
    // equal keys may come out in any order.
    const auto by = [&out](auto key, bool descending) {
        std::sort(out.begin(), out.end(), [key, descending](const SectorConstituent& a, const SectorConstituent& b) {
            return descending ? key(a) > key(b) : key(a) < key(b);
        });
    };
    switch (sort) {
    case ConstituentSort::MainInflowDesc: by([](const SectorConstituent& c) { return c.mainNetAmount; }, true); break;
    // The same field as the inflow order but ascending: -3e8 comes before -1e8, and net inflows
    // come last.
    case ConstituentSort::MainOutflowDesc: by([](const SectorConstituent& c) { return c.mainNetAmount; }, false); break;
    case ConstituentSort::PctChgDesc: by([](const SectorConstituent& c) { return c.pctChg; }, true); break;
    // Ascending, so the deepest fall leads: -9.8 before -2.1 before 4.0.
    case ConstituentSort::PctChgAsc: by([](const SectorConstituent& c) { return c.pctChg; }, false); break;
    case ConstituentSort::TurnoverDesc: by([](const SectorConstituent& c) { return c.turnover; }, true); break;
    }
    return out;
}

// Picks from totals already counted, so asking for a filter's number does not filter the rows
// again.
int ConstituentTotals::countFor(ConstituentSignalFilter filter) const
{
    switch (filter) {
    case ConstituentSignalFilter::All: return count;
    case ConstituentSignalFilter::QuantSignal: return quantSignals;
    case ConstituentSignalFilter::LimitUp: return limitTags;
    }
    return count;
}

// Counts every row given, whatever filter is shown. A stock with both a quant signal and a limit
// tag adds to both counts, so the two may together exceed the number of stocks.
ConstituentTotals constituentTotals(const QList<SectorConstituent>& rows)
{
    ConstituentTotals t;
    t.count = int(rows.size());
    for (const SectorConstituent& c : rows) {
        t.quantSignals += c.hasQuantSignal() ? 1 : 0;
        t.limitTags += c.hasLimitTag() ? 1 : 0;
        t.mainBuy += c.mainBuyAmount;
        t.mainSell += c.mainSellAmount;
    }
    return t;
}

QString baseDateChipText(const QDate& date)
{
    // 7 March gives "03-07"; the year is left out.
    return date.toString(QStringLiteral("MM-dd"));
}

// The date is parsed from m_entry because entry has been moved from by then. It serves as the base
// date until an answer brings a readable one, and is none when the text is not a valid yyyyMMdd
// date.
ThemeStocksState::ThemeStocksState(ThemeFlowSeries entry, ApiGet get, QObject* parent)
    : QObject(parent), m_entry(std::move(entry)), m_get(std::move(get)), m_baseDate(parseCompactDate(m_entry.tradeDate))
{
}

QList<QPair<QString, QString>> ThemeStocksState::query() const
{
    return {{QStringLiteral("theme_symbol"), m_entry.themeSymbol},
            {QStringLiteral("theme_name"), m_entry.themeName},
            {QStringLiteral("level"), m_entry.level}};
}

void ThemeStocksState::fetchConstituents()
{
    // Set and announced before sending, so a retry shows progress and drops the old error at once.
    // Stocks from an earlier answer stay in place meanwhile.
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    ApiGetRequest request;
    request.path = QStringLiteral("app/numcat/moneyflow/theme/stocks");
    request.query = query();
    // The failure is kept in m_error for this view to show.
    request.showError = false;
    // The callbacks hold this guarded pointer, not a bare this. They do nothing once the object is
    // destroyed, and m_closed stops them while it still exists.
    QPointer<ThemeStocksState> self(this);
    try {
        m_get(request, this,
              [self](const Json& data) {
                  if (self && !self->m_closed)
                      self->take(data);
              },
              [self](const ApiError& error) {
                  if (self && !self->m_closed)
                      self->fail(error.message);
              });
    } catch (const std::exception&) {
        // The request could not be sent at all.
        m_loading = false;
        // fail() is not used here; this text is set directly, as there is no ApiError to take a
        // message from.
        m_error = localizeText(QStringLiteral("网络连接异常，请重试"));
        Q_EMIT changed();
    }
}

void ThemeStocksState::take(const Json& data)
{
    m_loading = false;
    // An answer that is not an object ends the loading but leaves stocks, totals and date as they
    // were.
    if (data.is_object()) {
        try {
            // Parsed into a local first: if a field is of the wrong kind, the exception leaves
            // before any member changes and the earlier stocks remain.
            SectorConstituents answer = SectorConstituents::fromJson(data);
            m_constituents = std::move(answer.stocks);
            // Makes the cached rows stale, even when the new stocks equal the old ones.
            ++m_constituentsGeneration;
            m_totals = constituentTotals(m_constituents);
            // A missing or malformed date keeps the one already known.
            if (auto date = parseCompactDate(answer.tradeDate))
                m_baseDate = date;
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
            // fail() has emitted changed() already, so leaving here avoids a second signal.
            return;
        }
    }
    Q_EMIT changed();
}

void ThemeStocksState::fail(const QString& message)
{
    m_loading = false;
    // An empty message would leave an error with nothing to read, so a general text replaces it.
    m_error = message.isEmpty() ? localizeText(QStringLiteral("加载板块成分股失败，请重试")) : localizeText(message);
    Q_EMIT changed();
}

void ThemeStocksState::setSort(ConstituentSort sort)
{
    // Choosing the current sort again emits nothing and keeps the cached rows.
    if (sort == m_sort)
        return;
    m_sort = sort;
    Q_EMIT changed();
}

void ThemeStocksState::setFilter(ConstituentSignalFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT changed();
}

const QList<SectorConstituent>& ThemeStocksState::visibleConstituents()
{
    VisibleCache& c = m_visible;
    // valid covers the first call, when the stored keys could equal the current ones by default
    // though no rows were made yet.
    if (c.valid && c.constituentsGeneration == m_constituentsGeneration && c.sort == m_sort && c.filter == m_filter)
        return c.rows;
    c.valid = true;
    c.constituentsGeneration = m_constituentsGeneration;
    c.sort = m_sort;
    c.filter = m_filter;
    // Starts from all stocks, not from the cached rows, since a filter just lifted must bring back
    // what it had removed.
    c.rows = filterAndSortConstituents(m_constituents, m_sort, m_filter);
    ++c.generation;
    return c.rows;
}

std::uint64_t ThemeStocksState::visibleGeneration()
{
    // Called for its effect on the cache, so the number returned belongs to the rows a caller
    // would get now.
    visibleConstituents();
    return m_visible.generation;
}

} // namespace tavo
