#pragma once
// The market page's data: the four records its tabs show (money-flow timeline, breadth, limit-up
// pool, dragon-tiger list), fetched side by side, refreshed silently while the market trades, the
// app is in front and the latest day is shown; the chosen past trading day; the visible tabs.
// The page owns one and redraws on changed().
#include "base/app_lifecycle.h"
#include "market/overview/dragon_tiger_board.h"
#include "market/overview/limit_pool.h"
#include "market/overview/money_flow_lists.h"
#include "market/overview/money_flow_timeline.h"
#include "market/overview/up_down_stats.h"
#include "net/api_get.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavo {

class ForegroundPoll;

struct MarketTab {
    QString key;   // also the feature flag of the tab
    QString label;
    bool operator==(const MarketTab&) const = default;
};

// The paged body that shows one page per visible tab; the page installs it.
class TabPageController {
public:
    virtual ~TabPageController() = default;
    // Slides to the page; finished runs once it stands there (also when cut short).
    virtual void animateToPage(int index, std::function<void()> finished) = 0;
    virtual void jumpToPage(int index) = 0;
};

class MarketPageState : public QObject {
    Q_OBJECT
public:
    // The fixed tab table, in order.
    static const QList<MarketTab>& tabTable();

    explicit MarketPageState(ApiGet get = defaultApiGet(), QObject* parent = nullptr);
    ~MarketPageState() override;

    // Listeners, the first load and the poll timer. Separate from construction so a page can
    // connect to changed() first.
    void start();
    // Stops the timer and the listeners; late answers change nothing afterwards.
    void dispose();

    // --- Records and flags --------------------------------------------------------------------------
    const std::optional<MoneyFlowTimeline>& timeline() const { return m_timeline; }
    const std::optional<UpDownStats>& upDownStats() const { return m_upDown; }
    const std::optional<LimitPool>& limitPool() const { return m_limitPool; }
    const std::optional<DragonTigerBoard>& dragonTiger() const { return m_dragonTiger; }
    bool timelineLoading() const { return m_timelineLoading; }
    bool upDownLoading() const { return m_upDownLoading; }
    bool limitPoolLoading() const { return m_limitPoolLoading; }
    bool dragonTigerLoading() const { return m_dragonTigerLoading; }
    bool inForeground() const;
    // yyyyMMdd, or nothing for the latest day.
    const std::optional<QString>& historyDate() const { return m_historyDate; }
    int runningPollSeconds() const;

    // --- Tabs ---------------------------------------------------------------------------------------
    // The table's tabs whose flag is on; the money-flow tab alone when none is.
    QList<MarketTab> visibleTabs() const;
    int tabIndex() const { return m_tabIndex; }
    // Clamps and stores the index without animation.
    void setTabIndex(int index);
    QString currentTabKey() const;
    // The tab selector's choice: slides the body there; nothing for the shown tab.
    void selectTab(int index);
    // The paged body reports the page it stands on; ignored while a switch slides.
    void onPageChanged(int index);
    bool tabSwitchRunning() const { return m_tabSwitchRunning; }
    void setPageController(TabPageController* controller) { m_pager = controller; }

    // --- Money-flow tab ------------------------------------------------------------------------------
    // 0: the top 10 themes, 1: the top 20.
    int topCountChoice() const { return m_topCountChoice; }
    int topCount() const { return m_topCountChoice == 1 ? 20 : 10; }
    void setTopCountChoice(int choice);
    // "all", "parent" or "child".
    const QString& levelFilter() const { return m_levelFilter; }
    void setLevelFilter(const QString& level);
    const std::optional<QString>& highlightedTheme() const { return m_highlightedTheme; }
    // Marks the theme (nothing or "" for none) and rebuilds when the mark changed.
    void setHighlightedTheme(const std::optional<QString>& symbol);
    // The chart's pick: the marked theme again clears the mark, another replaces it, none clears it.
    void toggleHighlightedTheme(const std::optional<QString>& symbol);
    // Counts the timelines received; 0 while none is.
    std::uint64_t timelineSerial() const { return m_timelineSerial; }
    // The lists of the current timeline, count and filter: the same object until one of them changes.
    TopFlowListsPtr topFlowLists();

    // --- Operations ---------------------------------------------------------------------------------
    void refreshAll(bool silent = false);
    void fetchMoneyFlowTimeline(bool silent = false);
    void fetchUpDownStats(bool silent = false);
    void fetchLimitPool(bool silent = false);
    void fetchDragonTiger(bool silent = false);
    void startPollTimer();
    void onPollTick();
    void onAppLifecycleChanged(AppLifecycleState state);
    void onUserChanged();
    void onAppConfigChanged();
    // A past day (yyyyMMdd), or nothing/empty for the latest day; fetches that day's pool and list.
    void setHistoryDate(const std::optional<QString>& date);

Q_SIGNALS:
    void changed();

private:
    enum class Record { Timeline, UpDown, LimitPool, DragonTiger };
    void fetch(Record record, bool silent);
    void finish(Record record, const QString& key);
    void rebuild();
    QString currentKey() const;
    bool& loadingFlag(Record record);
    static std::optional<std::int64_t> currentUserId();

    ApiGet m_get;
    bool m_alive = false;
    bool m_disposed = false;
    int m_tabIndex = 0;
    TabPageController* m_pager = nullptr;
    bool m_tabSwitchRunning = false;
    int m_switchSerial = 0;
    bool m_timelineLoading = false;
    bool m_upDownLoading = false;
    bool m_limitPoolLoading = false;
    bool m_dragonTigerLoading = false;
    bool m_timelineInFlight = false;
    bool m_upDownInFlight = false;
    // Date keys ("" for the latest day) with a request under way.
    QSet<QString> m_poolKeys;
    QSet<QString> m_dragonTigerKeys;
    std::optional<MoneyFlowTimeline> m_timeline;
    std::optional<UpDownStats> m_upDown;
    std::optional<LimitPool> m_limitPool;
    std::optional<DragonTigerBoard> m_dragonTiger;
    ForegroundPoll* m_poll = nullptr;
    std::optional<QString> m_historyDate;
    std::optional<std::int64_t> m_userId;
    QList<QMetaObject::Connection> m_listeners;
    std::uint64_t m_timelineSerial = 0;
    int m_topCountChoice = 0;
    QString m_levelFilter = QStringLiteral("all");
    TopFlowListsPtr m_topLists;
    std::optional<QString> m_highlightedTheme;
};

} // namespace tavo
