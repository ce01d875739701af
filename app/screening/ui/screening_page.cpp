/*
 * Runs a screening and shows its hits as a list beside a chart. A changed date, period or pool
 * schedules a run, whose answer passes through applyAnswer() and acceptResult() into m_result and
 * the hit index. applyFilters() turns the index and m_filter into m_shownRows, rebuild() pushes
 * the whole state into list and header, and loadFirstShown() sends the first hit to the candle
 * loader. initialize() must be called once after construction; until it is done, rebuild() and
 * updateChartPane() do nothing. A generation number ties each answer to its run, so late ones are
 * dropped.
 */
#include "screening/ui/screening_page.h"

#include "base/json_reader.h"
#include "base/startup_marks.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "screening/ui/hit_title_row.h"
#include "screening/ui/screening_header_panel.h"
#include "screening/ui/screening_result_list.h"
#include "screening/ui/stock_list_header_bar.h"
#include "stocks/ui/kline_chart_area.h"
#include "stocks/ui/stock_info_header.h"
#include "store/user_data.h"
#include "strategy/ui/strategy_guide_content.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/split_pane_divider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

ScreeningPage::ScreeningPage(QWidget* parent) : QWidget(parent)
{
    KlineLoaderOptions options;
    options.reload = KlineLoaderOptions::Reload::AroundDate;
    m_loader = new KlineLoader(this, options, this);
    // A time of day is kept along with the date; changeBaseDate() replaces only the date part.
    m_baseDate = Clock::instance().now();
    m_loader->setBaseDate(m_baseDate.date());
}

ScreeningPage::~ScreeningPage()
{
    // m_runTimer is 0 when no delayed run is waiting.
    if (m_runTimer)
        Clock::instance().cancel(m_runTimer);
    disconnect(m_displayListener);
    disconnect(m_userListener);
    m_loader->dispose();
}

// Builds the widgets, connects them, then lets the page set itself up. m_initialized is set only
// near the end, so signals that arrive during the build cannot reach half-made widgets through
// rebuild() or updateChartPane(); the closing rebuild() then fills everything in one go.
void ScreeningPage::initialize(QWidget* parameterPanel)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 8);
    row->setSpacing(0);

    m_listHeader = new StockListHeaderBar([this] { run(); });
    ScreeningResultList::Options lo;
    lo.controller = &m_listController;
    lo.header = m_listHeader;
    // Builds a row's input from page state as well as from the hit. The period, the dates and the
    // tag names read here also go into the look key in rebuild(), which tells the list when that
    // state has changed.
    lo.rowInput = [this](const ScreeningHit& hit, bool selected) {
        HitTitleRow::Input in;
        in.hit = hit;
        in.selected = selected;
        in.dark = ThemeTokens::current().dark;
        in.wide = HitTitleRow::wideForTextScale(ThemeTokens::current().textScale);
        in.tagTable = m_tagMap;
        in.period = m_period;
        in.showLatestChange = HitTitleRow::showsLatestChange(m_baseDate.date(), Clock::instance().now().date());
        return in;
    };
    // Choosing a row loads its candles but starts no screening run.
    lo.onRowSelected = [this](const QString& code) {
        m_loader->loadForCode(code);
        updateChartPane();
    };
    lo.onClearFilters = [this] { resetFilters(); };
    m_list = new ScreeningResultList(std::move(lo), this);
    row->addWidget(m_list);

    m_divider = new SplitPaneDivider(this);
    bindStockListWidth(m_divider);
    row->addWidget(m_divider);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("ScreeningPageMain"));
    auto* col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    ScreeningHeaderPanel::Callbacks cb;
    cb.baseDateChanged = [this](const QDate& d) { changeBaseDate(d); };
    cb.periodChanged = [this](const QString& p) { changePeriod(p); };
    cb.poolChanged = [this](const QString& s) { changeScope(s); };
    cb.resetFilters = [this] { resetFilters(); };
    cb.industryChanged = [this](const std::optional<QString>& i) { selectIndustry(i); };
    cb.tagToggled = [this](int bit) { toggleTag(bit); };
    cb.query = [this] { queryFromButton(); };
    cb.openGuide = [this] { openStrategyGuide(); };
    m_header = new ScreeningHeaderPanel(std::move(cb), parameterPanel, right);
    col->addWidget(m_header);
    KlineChartArea::Options co;
    co.veilOpacity = 0.3;
    co.veilOnlyWhenSlow = true;
    m_chart = new KlineChartArea(*m_loader, &m_listController, co, right);
    m_chartHeader = new StockInfoHeader(this); // the chart panel takes it over once it exists
    m_chartHeader->setObjectName(QStringLiteral("ScreeningChartHeader"));
    m_chartHeader->setFixedHeight(30);
    m_chart->setHeader(m_chartHeader);
    col->addWidget(m_chart, 1);
    row->addWidget(right, 1);
    // The chart header combines the selected bar with the selected hit, so a change of either one
    // has to update it.
    connect(&m_loader->selectedBar(), &ChangeNotifier::changed, this, [this] { updateChartPane(); });
    connect(&m_listController, &ChangeNotifier::changed, this, [this] { updateChartPane(); });

    // Setting up, in this order.
    m_loader->listenToDisplaySettings();
    m_displayListener = connect(&UserData::displayRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    m_userListener = connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    setUpPage();
    RefreshHub::instance().add(this, this);
    m_firstRunArmed = runsOnFirstFrame();
    m_initialized = true;
    rebuild();
}

void ScreeningPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_firstRunArmed)
        return;
    // Disarmed before the run is queued, so hiding and showing the page again does not start
    // another one.
    m_firstRunArmed = false;
    // After the first frame: the page is on screen before its request goes out.
    QPointer<ScreeningPage> self(this);
    Clock::instance().singleShot(0, this, [self] {
        if (self)
            self->run();
    });
}

// --- Tags ------------------------------------------------------------------------------------------

QList<QPair<int, QString>> ScreeningPage::tagNames() const
{
    // Excluded tags are left out while the order of activeSignalTagNames() is kept; the header
    // lays out its chips in this order.
    const QList<int> left = excludedTags();
    QList<QPair<int, QString>> out;
    for (const auto& entry : activeSignalTagNames())
        if (!left.contains(entry.first))
            out.append(entry);
    return out;
}

// The same tags as tagNames(), keyed by bit for the list rows, so rows and chips agree on which
// tags exist.
SignalTagNameMap ScreeningPage::tagNameMap() const
{
    SignalTagNameMap map;
    for (const auto& [bit, name] : tagNames())
        map.insert(bit, name);
    return map;
}

// --- Run cycle -------------------------------------------------------------------------------------

bool ScreeningPage::checkOrToast(const std::optional<QString>& failure)
{
    // No failure text means the check passed, and the caller may go on.
    if (!failure)
        return true;
    showErrorToast(localizeText(*failure));
    return false;
}

// Makes any earlier run out of date. If run 4 is still waiting when run 5 begins, the answer to 4
// no longer matches m_runGeneration and is ignored, while the loading state stays on for 5.
int ScreeningPage::beginRun()
{
    ++m_runGeneration;
    m_running = true;
    rebuild();
    return m_runGeneration;
}

bool ScreeningPage::isCurrentRun(int generation) const
{
    return generation == m_runGeneration;
}

// Can be called more than once for the same run, from both the error and the finished handler. The
// first call clears m_running and later ones return; after a successful answer acceptResult() has
// already cleared it.
void ScreeningPage::finishRun(int generation)
{
    if (!isCurrentRun(generation) || !m_running)
        return;
    m_running = false;
    rebuild();
}

void ScreeningPage::sendRun(const QString& path, const Json& body)
{
    const int generation = beginRun();
    ApiRequestOptions o;
    o.body = body;
    o.quiet = true;
    o.context = this;
    o.expect = ApiExpect::Map;
    // The page may be destroyed before the answer arrives, so the handlers hold a QPointer and the
    // generation by value, never a bare this.
    QPointer<ScreeningPage> self(this);
    o.onSuccess = [self, generation](const Json& data) {
        if (self)
            self->applyAnswer(generation, data);
    };
    o.onError = [self, generation](const ApiError&) {
        if (self)
            self->finishRun(generation);
    };
    o.onFinished = [self, generation] {
        if (self)
            self->finishRun(generation);
    };
    ApiClient::instance().request(NWMethod::POST, path, std::move(o));
}

void ScreeningPage::applyAnswer(int generation, const Json& data)
{
    // Tested before parsing, so an outdated answer cannot raise an error toast either.
    if (!isCurrentRun(generation))
        return;
    std::optional<ScreeningResult> parsed = readAnswer(data);
    if (!parsed) {
        // An unreadable answer is a failed run: the previous hits and chart stay.
        finishRun(generation);
        return;
    }
    acceptResult(std::move(*parsed));
}

// Gives nothing when the answer cannot be parsed, after logging the reason and showing it to the
// user. The caller still has to end the run.
std::optional<ScreeningResult> ScreeningPage::readAnswer(const Json& data)
{
    QString error;
    std::optional<ScreeningResult> parsed = ScreeningResult::fromJson(data, &error);
    if (!parsed) {
        const QString message = localizeText(QStringLiteral("选股结果解析失败: ")) + error;
        logErrorWithTag(message, QStringLiteral("Screening"));
        showErrorToast(message);
    }
    return parsed;
}

// The order matters. The index is built from the new list before counts and filters are taken from
// it, and applyFilters() replaces m_shownRows, whose numbers are positions in the old list.
// rebuild() then hands the rows to the list, which loadFirstShown() asks for its first hit.
// m_filter is kept, so active filters apply to the new answer too.
void ScreeningPage::acceptResult(ScreeningResult result)
{
    m_running = false;
    m_result = std::move(result);
    m_index = ScreeningHitIndex(m_result->list);
    m_listController.select(0);
    m_allCounts = m_index.allCounts();
    applyFilters();
    rebuild();
    // The signed-in start's home page has its hits on screen.
    StartupMarks::instance().markHomeData();
    loadFirstShown(false);
}

// Clears the answer together with everything derived from it, since row numbers without their list
// would point nowhere. Pending candle loads are cancelled as well. The generation is left alone,
// so a run already sent can still deliver its answer.
void ScreeningPage::dropResult(bool clearFilters)
{
    m_result.reset();
    if (clearFilters)
        m_filter = {};
    m_index = ScreeningHitIndex();
    m_shownRows.clear();
    m_shownHits.reset();
    m_inView.clear();
    m_allCounts.clear();
    rebuild();
    m_loader->cancelPendingLoads();
    updateChartPane();
}

// Gathers quick changes into one run: each call cancels the waiting timer and starts a new one, so
// three changes in a row lead to a single request, kRunDelayMs after the last.
void ScreeningPage::scheduleRun()
{
    if (m_runTimer)
        Clock::instance().cancel(m_runTimer);
    QPointer<ScreeningPage> self(this);
    m_runTimer = Clock::instance().singleShot(kRunDelayMs, this, [self] {
        if (!self)
            return;
        // The timer has fired, so its id is forgotten; otherwise the next schedule or the
        // destructor would cancel an id that is no longer waiting.
        self->m_runTimer = 0;
        self->run();
    });
}

void ScreeningPage::queryFromButton()
{
    hapticMediumImpact();
    run();
}

// --- Parameter changes -----------------------------------------------------------------------------

void ScreeningPage::changeBaseDate(const QDate& date)
{
    // No equality test: the same date again runs again.
    m_baseDate = QDateTime(date, m_baseDate.time());
    // The loader learns the new date at once, while the screening itself waits for the delayed
    // run. Filters are kept here, unlike on a change of period or pool.
    m_loader->setBaseDate(date);
    rebuild();
    scheduleRun();
}

void ScreeningPage::changePeriod(const QString& period)
{
    if (period == m_period)
        return;
    m_period = period;
    // The run's answer loads the first hit in the new period.
    m_loader->setPeriodWithoutReload(period);
    // The old answer stays on screen until the new one comes, so it is shown again without filters
    // and indexed for the new period.
    m_filter = {};
    applyFilters();
    screeningPeriodChanged();
    rebuild();
    scheduleRun();
}

void ScreeningPage::changeScope(const QString& scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // As with the period, the filters are dropped and the old hits remain until the run answers.
    m_filter = {};
    applyFilters();
    rebuild();
    scheduleRun();
}

// --- Filters ---------------------------------------------------------------------------------------

const QList<ScreeningHit>& ScreeningPage::answerHits() const
{
    // A static empty list lets the method return a reference even when there is no result.
    static const QList<ScreeningHit> none;
    return m_result ? m_result->list : none;
}

// Copies the shown hits on first use and keeps them until applyFilters() or dropResult() resets
// the copy. With m_shownRows holding 0 and 3, the list contains the answer's first and fourth hit.
// A returned reference must not be held across a filter change.
const QList<ScreeningHit>& ScreeningPage::shownHits() const
{
    if (!m_shownHits) {
        const QList<ScreeningHit>& all = answerHits();
        QList<ScreeningHit> hits;
        hits.reserve(m_shownRows.size());
        for (int at : m_shownRows)
            hits.append(all.at(at));
        m_shownHits = std::move(hits);
    }
    return *m_shownHits;
}

// Recomputes the shown rows and the industry counts from the index, without a request. The
// industry is read back from the outcome, so m_filter and the header carry the one the index
// settled on.
void ScreeningPage::applyFilters()
{
    ScreeningIndexOutcome out = m_index.apply(m_filter, m_period);
    m_filter.industry = out.industry;
    m_shownRows = std::move(out.shown);
    m_shownHits.reset();
    m_inView = std::move(out.inView);
}

void ScreeningPage::toggleTag(int bit)
{
    hapticSelectionClick();
    if (m_filter.tags.contains(bit))
        m_filter.tags.remove(bit);
    else
        m_filter.tags.insert(bit);
    afterFilterChange(false);
}

void ScreeningPage::selectIndustry(const std::optional<QString>& industry)
{
    m_filter.industry = industry;
    afterFilterChange(false);
}

// Clears tags and industry together, and is the one filter change that passes the hit's name on to
// the loader.
void ScreeningPage::resetFilters()
{
    m_filter = {};
    afterFilterChange(true);
}

// The filters are applied before the list gets its rows, and the rows before loadFirstShown() asks
// for row 0; in another order the chart would load a hit from the previous view.
void ScreeningPage::afterFilterChange(bool withName)
{
    applyFilters();
    m_listController.select(0);
    rebuild();
    loadFirstShown(withName);
}

void ScreeningPage::loadFirstShown(bool withName)
{
    // The list's own first row is preferred. If it has none yet, the first filtered row of the
    // answer is used, and if nothing is shown at all, pending loads are cancelled so that no late
    // candles arrive.
    const ScreeningHit* first = m_list->shownHit(0);
    if (!first && !m_shownRows.isEmpty())
        first = &answerHits().at(m_shownRows.first());
    if (first)
        m_loader->loadForCode(first->code, withName ? first->name : QString());
    else
        m_loader->cancelPendingLoads();
    updateChartPane();
}

void ScreeningPage::openStrategyGuide()
{
    showStrategyGuideDialog(this, guideStrategy(), strategyKey(), strategyKey().toUpper());
}

// --- Drawing ---------------------------------------------------------------------------------------

const ScreeningHit* ScreeningPage::selectedShownHit() const
{
    return m_list->shownHit(m_listController.selectedIndex());
}

// Brings the marked base date, the chart and its header up to date. The header needs both a
// selected bar and a selected hit, and is hidden if either is missing.
void ScreeningPage::updateChartPane()
{
    if (!m_initialized)
        return;
    m_chart->setMarkedDates({m_baseDate.toString(QStringLiteral("yyyy-MM-dd"))});
    m_chart->sync();
    const std::optional<KlineBar>& bar = m_loader->selectedBar().value();
    const ScreeningHit* hit = selectedShownHit();
    const bool shown = bar.has_value() && hit != nullptr;
    // While the header is still a direct child of the page, the chart panel has not taken it over,
    // and showing it would place it loose on top of the page.
    m_chartHeader->setVisible(shown && m_chartHeader->parentWidget() != this);
    if (!shown)
        return;
    // A market cap of zero or less is passed as no value instead of a number.
    m_chartHeader->setStock(hit->name, hit->code, bar, hit->mcap > 0 ? std::optional<double>(hit->mcap) : std::nullopt);
}

// Pushes the page's whole state into its widgets; nothing is read back from them except the width
// that the rows need and the chart's export area. Changes to the state call this instead of
// updating single widgets.
void ScreeningPage::rebuild()
{
    if (!m_initialized)
        return;
    m_listHeader->setTitle(m_scope == QLatin1String("etf") ? QStringLiteral("ETF 列表") : QStringLiteral("股票列表"));
    m_listHeader->setCount(int(m_shownRows.size()));
    m_listHeader->setLoading(m_running);
    m_tagMap = tagNameMap();
    // The key joins what the rows show besides their hits: period, base date, today's date and
    // each tag's bit and name. Renaming a tag, or a rebuild after midnight, therefore gives a
    // different key even if the hits are the same.
    QStringList look{m_period, m_baseDate.date().toString(Qt::ISODate), Clock::instance().now().date().toString(Qt::ISODate)};
    for (auto it = m_tagMap.cbegin(); it != m_tagMap.cend(); ++it)
        look << QString::number(it.key()) + it.value();
    m_list->setRowLookKey(look.join(QLatin1Char('|')));
    m_list->setRows(answerHits(), m_shownRows);
    // Has to follow setRows(), because the width depends on the rows just handed over.
    fitListWidth();
    m_list->setLoading(m_running);
    m_list->setFiltersActive(m_filter.active());
    m_list->setMenuContext(m_baseDate.date(), strategyKey(), m_chart->exportBoundary(), chartStockCode());
    ScreeningHeaderPanel::State s;
    s.dark = ThemeTokens::current().dark;
    s.baseDate = m_baseDate.date();
    s.period = m_period;
    s.pool = m_scope;
    s.inView = m_inView;
    s.all = m_allCounts;
    s.industry = m_filter.industry;
    s.tagTable = tagNames();
    s.selectedTags = m_filter.tags;
    s.shown = int(m_shownRows.size());
    s.total = int(answerHits().size());
    m_header->setState(s);
    updateChartPane();
}

// Gives a code only once candles are there, so the list's menu is not told of a stock whose chart
// is still empty.
std::optional<QString> ScreeningPage::chartStockCode() const
{
    return m_loader->hasCandles() ? m_loader->shownCode() : std::nullopt;
}

int ScreeningPage::listColumnWidth(int chosen, int fit, int pageWidth)
{
    // The chosen width at least; more for the longest name of the answer, as far as the window
    // gives room for it.
    const int cap = std::max(chosen, int(pageWidth * kListShareOfPage));
    // With a chosen width of 280 and room for 320, a fit of 340 gives 320 and a fit of 250 gives
    // 280. The cap is never below the chosen width, which std::clamp requires, so in a narrow
    // window the chosen width wins.
    return std::clamp(fit, chosen, cap);
}

void ScreeningPage::fitListWidth()
{
    const int width = listColumnWidth(int(std::lround(UserData::stockListWidth)), m_list->widthToFitRows(), this->width());
    // Skipped when the width is already fixed at this value, which avoids a new layout pass on
    // each rebuild or resize. The minimum is compared too, since the list may happen to have the
    // right width without being fixed to it.
    if (m_list->width() != width || m_list->minimumWidth() != width)
        m_list->setFixedWidth(width);
}

void ScreeningPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes can arrive before initialize() has created the list.
    if (m_initialized)
        fitListWidth();
}

void ScreeningPage::klineStateChanged()
{
    if (!m_initialized)
        return;
    // Only the menu context and the chart pane depend on the loader's state, so a full rebuild()
    // with its rows and filters is not needed.
    m_list->setMenuContext(m_baseDate.date(), strategyKey(), m_chart->exportBoundary(), chartStockCode());
    updateChartPane();
}

} // namespace tavo
