/*
 * Holds what the market page shows: the tabs with their selection and filters, and the records
 * fetched for them. start() connects the listeners, loads the records and starts the poll; ticks,
 * a return to the front and a change of user refresh silently. Requests go through fetch(), which
 * refuses a duplicate of one still running, and end in finish(), which frees the slot and emits
 * changed(). A chosen past day applies to the limit pool and the dragon-tiger list only, and poll
 * ticks do nothing meanwhile. After dispose() no request is sent.
 */
#include "market/overview/market_page_state.h"

#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "config/feature_flags.h"
#include "config/trading_time.h"
#include "market/overview/foreground_poll.h"
#include "store/session.h"
#include "store/user_data.h"

#include <QPointer>

namespace tavo {

namespace {
// Each key names a tab and is also the feature flag that shows the tab and allows its fetches.
const QString kMoneyFlow = QStringLiteral("market_money_flow");
const QString kLimitLadder = QStringLiteral("market_limit_ladder");
const QString kDragonTiger = QStringLiteral("market_dragon_tiger");
const QString kDailyWrap = QStringLiteral("market_daily_wrap");
} // namespace

const QList<MarketTab>& MarketPageState::tabTable()
{
    static const QList<MarketTab> table = {
        {kMoneyFlow, QStringLiteral("资金全景")},
        {kLimitLadder, QStringLiteral("连板天梯")},
        {kDragonTiger, QStringLiteral("龙虎榜")},
        {kDailyWrap, QStringLiteral("收盘复盘")},
    };
    return table;
}

MarketPageState::MarketPageState(ApiGet get, QObject* parent)
    : QObject(parent), m_get(std::move(get)), m_poll(new ForegroundPoll(this))
{
    m_poll->onTick = [this] { onPollTick(); };
    // Catches up at once instead of waiting for the next tick. The conditions are those of
    // onPollTick without the foreground check, as ForegroundPoll has already set its flag when it
    // calls this.
    m_poll->onBackInFront = [this] {
        if (m_alive && isTradingTime() && !m_historyDate)
            refreshAll(true);
    };
}

bool MarketPageState::inForeground() const
{
    return m_poll->inForeground();
}

int MarketPageState::runningPollSeconds() const
{
    return m_poll->seconds();
}

MarketPageState::~MarketPageState()
{
    // The poll object is a child and is deleted only by the QObject base, after the members here
    // are gone; stopping its timer now keeps a tick from reaching them.
    dispose();
}

std::optional<std::int64_t> MarketPageState::currentUserId()
{
    const auto& user = Session::currentUser();
    if (!user)
        return std::nullopt;
    return user->id;
}

void MarketPageState::start()
{
    // An object runs once: a second start() does nothing, and neither does one after dispose().
    if (m_alive || m_disposed)
        return;
    // Has to be true before the first load, because rebuild() emits nothing and answers are not
    // stored while it is false.
    m_alive = true;
    m_listeners << connect(&AppLifecycle::instance(), &AppLifecycle::changed, this,
                           [this](AppLifecycleState s) { onAppLifecycleChanged(s); });
    // Kept so that onUserChanged can tell another user from a new revision of the same one.
    m_userId = currentUserId();
    m_listeners << connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { onUserChanged(); });
    m_listeners << connect(&AppConfigStore::instance().revision(), &ChangeNotifier::changed, this,
                           [this] { onAppConfigChanged(); });
    refreshAll(false);
    startPollTimer();
}

void MarketPageState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_alive = false;
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    m_poll->stop();
    // Only forgotten here, not deleted.
    m_pager = nullptr;
}

void MarketPageState::rebuild()
{
    if (m_alive)
        Q_EMIT changed();
}

// The result keeps the table's order and is never empty: with all features off the first tab is
// shown anyway. Callers rely on this when they compute size() - 1 or call at().
QList<MarketTab> MarketPageState::visibleTabs() const
{
    QList<MarketTab> out;
    for (const MarketTab& t : tabTable())
        if (isFeatureEnabled(t.key))
            out << t;
    if (out.isEmpty())
        out << tabTable().first();
    return out;
}

void MarketPageState::setTabIndex(int index)
{
    // With three tabs visible, 7 becomes 2. Unlike selectTab, this does not move the pager.
    m_tabIndex = std::clamp(index, 0, int(visibleTabs().size()) - 1);
    rebuild();
}

QString MarketPageState::currentTabKey() const
{
    const QList<MarketTab> tabs = visibleTabs();
    // The flags are read afresh at each call, so the stored index can lie beyond the tabs visible
    // now.
    return tabs.at(std::clamp(m_tabIndex, 0, int(tabs.size()) - 1)).key;
}

void MarketPageState::selectTab(int index)
{
    if (index == m_tabIndex)
        return;
    // While this is set onPageChanged ignores the pager, so pages reported during the animation
    // cannot overwrite the chosen index.
    m_tabSwitchRunning = true;
    m_tabIndex = index;
    const int serial = ++m_switchSerial;
    rebuild();
    if (!m_pager) {
        // Without a pager there is no animation whose end would clear the flag.
        m_tabSwitchRunning = false;
        return;
    }
    // A later switch owns the flag; the first one's end must not clear it.
    m_pager->animateToPage(index, [guard = QPointer<MarketPageState>(this), serial] {
        // The guard is null once this object is gone, and the serial differs once a later
        // selectTab has begun.
        if (guard && guard->m_switchSerial == serial)
            guard->m_tabSwitchRunning = false;
    });
}

void MarketPageState::onPageChanged(int index)
{
    if (m_tabSwitchRunning || !m_alive)
        return;
    m_tabIndex = index;
    rebuild();
}

void MarketPageState::setTopCountChoice(int choice)
{
    choice = choice == 1 ? 1 : 0;
    if (choice == m_topCountChoice)
        return;
    m_topCountChoice = choice;
    rebuild();
}

void MarketPageState::setLevelFilter(const QString& level)
{
    if (level == m_levelFilter)
        return;
    m_levelFilter = level;
    rebuild();
}

void MarketPageState::setHighlightedTheme(const std::optional<QString>& symbol)
{
    // Nothing and an empty text both mean no highlight and are stored alike, so going from one to
    // the other emits no change.
    const std::optional<QString> next = symbol && !symbol->isEmpty() ? symbol : std::nullopt;
    if (next == m_highlightedTheme)
        return;
    m_highlightedTheme = next;
    rebuild();
}

void MarketPageState::toggleHighlightedTheme(const std::optional<QString>& symbol)
{
    setHighlightedTheme(symbol && symbol == m_highlightedTheme ? std::nullopt : symbol);
}

// Builds the top lists and their chart lines once per timeline, count and level, and hands out the
// same object until one of them changes. The serial stands for the timeline, so its contents need
// no comparison; a failed request does not raise it.
TopFlowListsPtr MarketPageState::topFlowLists()
{
    const int count = topCount();
    if (m_topLists && m_topLists->timelineSerial == m_timelineSerial && m_topLists->count == count
        && m_topLists->level == m_levelFilter)
        return m_topLists;
    auto lists = std::make_shared<TopFlowLists>();
    lists->timelineSerial = m_timelineSerial;
    lists->count = count;
    lists->level = m_levelFilter;
    const MoneyFlowTimeline* timeline = m_timeline ? &*m_timeline : nullptr;
    lists->inflow = topInflowThemes(timeline, count, m_levelFilter);
    lists->outflow = topOutflowThemes(timeline, count, m_levelFilter);
    lists->inflowLines = flowSeriesLines(lists->inflow);
    lists->outflowLines = flowSeriesLines(lists->outflow);
    // The labels stay one object for as long as the timeline does.
    if (m_topLists && m_topLists->timelineSerial == m_timelineSerial)
        lists->times = m_topLists->times;
    else
        lists->times = std::make_shared<const QStringList>(timeline ? timeline->times : QStringList());
    // Replaces the pointer and leaves the former object alone, so whoever still holds it sees no
    // change.
    m_topLists = std::move(lists);
    return m_topLists;
}

void MarketPageState::refreshAll(bool silent)
{
    // These two records take no date and are fetched even while a past day is chosen.
    if (isFeatureEnabled(kMoneyFlow)) {
        fetchMoneyFlowTimeline(silent);
        fetchUpDownStats(silent);
    }
    // A past day's pool and list do not change.
    if (m_historyDate && silent)
        return;
    if (isFeatureEnabled(kLimitLadder))
        fetchLimitPool(silent);
    if (isFeatureEnabled(kDragonTiger))
        fetchDragonTiger(silent);
}

void MarketPageState::fetchMoneyFlowTimeline(bool silent)
{
    fetch(Record::Timeline, silent);
}

void MarketPageState::fetchUpDownStats(bool silent)
{
    fetch(Record::UpDown, silent);
}

void MarketPageState::fetchLimitPool(bool silent)
{
    fetch(Record::LimitPool, silent);
}

void MarketPageState::fetchDragonTiger(bool silent)
{
    fetch(Record::DragonTiger, silent);
}

QString MarketPageState::currentKey() const
{
    return m_historyDate.value_or(QString());
}

// Returns a reference, through which fetch() raises the flag and finish() lowers it.
bool& MarketPageState::loadingFlag(Record record)
{
    switch (record) {
    case Record::Timeline: return m_timelineLoading;
    case Record::UpDown: return m_upDownLoading;
    case Record::LimitPool: return m_limitPoolLoading;
    case Record::DragonTiger: break;
    }
    return m_dragonTigerLoading;
}

// Marks the request as running, raises the loading flag unless silent, and sends it. A call for a
// record and day already under way returns before the loading flag is touched.
void MarketPageState::fetch(Record record, bool silent)
{
    if (m_disposed)
        return;
    // The empty key stands for the latest day and sends no date. The timeline and the up/down
    // statistics always use it.
    const QString key = (record == Record::LimitPool || record == Record::DragonTiger) ? currentKey() : QString();
    switch (record) {
    case Record::Timeline:
        if (m_timelineInFlight)
            return;
        m_timelineInFlight = true;
        break;
    case Record::UpDown:
        if (m_upDownInFlight)
            return;
        m_upDownInFlight = true;
        break;
    case Record::LimitPool:
        // Tracked by day, so a newly chosen day can be requested while another day's answer is
        // still out.
        if (m_poolKeys.contains(key))
            return;
        m_poolKeys.insert(key);
        break;
    case Record::DragonTiger:
        if (m_dragonTigerKeys.contains(key))
            return;
        m_dragonTigerKeys.insert(key);
        break;
    }
    if (!silent) {
        loadingFlag(record) = true;
        rebuild();
    }
    ApiGetRequest request;
    request.showError = false;
    switch (record) {
    case Record::Timeline: request.path = QStringLiteral("app/numcat/moneyflow/timeline"); break;
    case Record::UpDown: request.path = QStringLiteral("app/market/updown/stats"); break;
    case Record::LimitPool: request.path = QStringLiteral("app/market/limit-pool"); break;
    case Record::DragonTiger: request.path = QStringLiteral("app/market/dragon-tiger"); break;
    }
    if (!key.isEmpty())
        request.query = {{QStringLiteral("date"), key}};
    // The parsers throw on a mistyped answer; the client then reports the request as failed.
    m_get(request, this,
          [this, record, key](const Json& data) {
              // An answer for a day that is no longer chosen is dropped.
              const bool current = key == currentKey() || record == Record::Timeline || record == Record::UpDown;
              // An answer that is no object is passed over as well. finish() still runs for it, so
              // that the same record can be requested again.
              if (data.is_object() && current && m_alive) {
                  switch (record) {
                  case Record::Timeline:
                      // The parse completes before the assignment, so an exception leaves the
                      // former timeline and its serial as they were.
                      m_timeline = MoneyFlowTimeline::fromJson(data);
                      ++m_timelineSerial;
                      break;
                  case Record::UpDown: m_upDown = UpDownStats::fromJson(data); break;
                  case Record::LimitPool: m_limitPool = LimitPool::fromJson(data); break;
                  case Record::DragonTiger: m_dragonTiger = DragonTigerBoard::fromJson(data); break;
                  }
              }
              finish(record, key);
          },
          [this, record, key](const ApiError&) { finish(record, key); });
}

// Ends a request in the same way whether its answer was stored, dropped or failed; the last good
// record stays in the latter two cases.
void MarketPageState::finish(Record record, const QString& key)
{
    if (m_disposed)
        return;
    const QString chosen = currentKey();
    switch (record) {
    case Record::Timeline: m_timelineInFlight = false; break;
    case Record::UpDown: m_upDownInFlight = false; break;
    case Record::LimitPool: m_poolKeys.remove(key); break;
    case Record::DragonTiger: m_dragonTigerKeys.remove(key); break;
    }
    // The spinner belongs to the chosen day's request; it never stays up once none runs for it.
    const QSet<QString>* keys = record == Record::LimitPool ? &m_poolKeys : record == Record::DragonTiger ? &m_dragonTigerKeys : nullptr;
    // If day A is requested and then day B is chosen, the end of A leaves the flag up while B's
    // request runs, and the end of B lowers it. Records without a day have no key set and lower it
    // at once.
    if (!keys || key == chosen || !keys->contains(chosen))
        loadingFlag(record) = false;
    rebuild();
}

void MarketPageState::startPollTimer()
{
    if (!m_disposed)
        m_poll->restart();
}

void MarketPageState::onPollTick()
{
    // The timer runs on in the background, outside trading time and on a past day. Checking at
    // each tick lets polling resume by itself when the conditions hold again.
    if (!m_alive || !m_poll->inForeground() || !isTradingTime() || m_historyDate)
        return;
    refreshAll(true);
}

void MarketPageState::onAppLifecycleChanged(AppLifecycleState state)
{
    m_poll->onLifecycle(state);
}

void MarketPageState::onUserChanged()
{
    if (!m_alive)
        return;
    const auto id = currentUserId();
    // Signing in or out counts as a change too, since a missing user compares unequal to any id.
    const bool changedUser = id != m_userId;
    m_userId = id;
    rebuild();
    if (!changedUser)
        return;
    refreshAll(true);
    // With a past day chosen, the silent refreshAll above stops before the pool and the list, so
    // they are fetched here for the new user. For the latest day it has already requested them.
    if (m_historyDate) {
        if (isFeatureEnabled(kLimitLadder))
            fetchLimitPool(true);
        if (isFeatureEnabled(kDragonTiger))
            fetchDragonTiger(true);
    }
}

void MarketPageState::onAppConfigChanged()
{
    if (!m_alive)
        return;
    m_poll->followConfig();
    const int count = int(visibleTabs().size());
    // Flags may have hidden tabs: with index 3 and two tabs left, the index becomes 1 and the
    // pager follows.
    if (m_tabIndex >= count) {
        m_tabIndex = count - 1;
        if (m_pager)
            m_pager->jumpToPage(m_tabIndex);
    }
    rebuild();
}

void MarketPageState::setHistoryDate(const std::optional<QString>& date)
{
    // Stored before the fetches, which take their day from currentKey(). An empty text becomes
    // nothing, so a set m_historyDate means that a day is chosen.
    m_historyDate = date && !date->isEmpty() ? date : std::nullopt;
    rebuild();
    fetchLimitPool(false);
    fetchDragonTiger(false);
}

} // namespace tavo
