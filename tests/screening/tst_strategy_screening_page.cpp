// The desktop strategy screening page and its user-strategy page: the filter pipeline and the
// drawer's measures as values, then the real page against the development server: the count
// line under a search, the empty states and their buttons, the drawer at two window sizes and
// its 重置 / 确定, the delayed run after pool changes, the selected index across answers, the
// guide tip, the strategy the page selects, the card and row texts without strategies, the
// change-bus events, the editor's save-and-scan hand-back, the wide pane and the narrow
// full-screen page, and a card's long press into the stock action sheet.
#include "screening/custom_strategy_choice.h"
#include "chart_screen_fixture.h"
#include "platform/clock.h"
#include "screening/strategy_hit_filters.h"
#include "screening/ui/custom_strategy_screening_page.h"
#include "screening/ui/strategy_filter_drawer.h"
#include "screening/ui/strategy_hit_card_list.h"
#include "stocks/ui/kline_browser_page.h"
#include "stocks/ui/stock_action_row.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_page.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_service.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "test_server.h"
#include "tools/devserver/dev_screening.h"
#include "tools/devserver/dev_strategies.h"
#include "ui_test_helpers.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/list_detail_layout.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/signal_tag_hover_chip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// One request the development server answered: its path and its JSON body, kept in order of
// arrival.
struct Served {
    QString path;
    Json body;
};

// Builds a hit with the fields that the filters look at; the others, monthTags among them, keep
// their defaults.
ScreeningHit hit(const QString& code, const QString& name, const QString& industry, qint64 tags, qint64 weekTags = 0)
{
    ScreeningHit h;
    h.code = code;
    h.name = name;
    h.industry = industry;
    h.tags = tags;
    h.weekTags = weekTags;
    return h;
}

QStringList codes(const QList<ScreeningHit>& hits)
{
    QStringList out;
    for (const ScreeningHit& h : hits)
        out << h.code;
    return out;
}

// The body of a strategy as the server's store takes it. Only the name and the buy rule vary,
// since the buy rule decides whether the page can use the strategy.
Json strategyJson(const QString& name, const QString& buyExpr)
{
    return Json{{"name", name.toStdString()}, {"buyExpr", buyExpr.toStdString()}, {"sellExpr", ""}, {"stopLossesExpr", ""},
                {"takeProfitExpr", ""}, {"timeLevel", "1d"}, {"type", 1}};
}

} // namespace

// The value tests call the filter and layout functions directly. The page tests open the real
// page, act on it and count the scan requests that reach the server, because most rules here are
// about when a scan runs and how often.
class TestStrategyScreeningPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function and each data row, so scan
    // counts start at 0 every time.
    void init();
    void cleanup();

    void filterPipeline_data();
    void filterPipeline();
    void measuresAndTexts_data();
    void measuresAndTexts();

    void searchKeepsTheCount();
    void emptyStates();
    void drawerWidthsAndReset();
    void poolChangesRunOnce();
    void indexAfterANewResult();
    void guideTipUntilClosed();
    void initialIdNotListed();
    void blankStrategiesOnly();
    void busEvents();
    void saveAndScanHandBack();
    void realSaveAndScanButtonScansOnce();
    void widePaneAndNarrowPage();
    void longPressOpensTheActionSheet();
    void shots();

private:
    CustomStrategyScreeningPage* openPage(std::int64_t sid);
    // runs is the total number of scans since init, not the number still to come: after one
    // finished scan, the next is awaited with 2.
    bool waitIdle(CustomStrategyScreeningPage* page, int runs = 1);
    int scans() const;
    QList<Served> servedUnder(const QString& prefix) const;
    qint64 demoId();
    QList<Json> demoStrategies();

    test::ChartScreenFixture m_fx;
    QList<Served> m_served;
    // A QPointer, because tests delete the page themselves; cleanup then finds null and does
    // nothing.
    QPointer<CustomStrategyScreeningPage> m_page;
    std::unique_ptr<PreferencesStore> m_prefs;
    QList<QPointer<QWidget>> m_pushed;
    // A fresh owner for the navigator's host in each test; deleting it belongs to undoing the
    // installation.
    QObject* m_navOwner = nullptr;
};

void TestStrategyScreeningPage::init()
{
    // At 1400 x 860 the page shows the list and the K-line pane side by side; tests of the narrow
    // form resize the window.
    QVERIFY(m_fx.setUp({1400, 860}));
    m_prefs = std::make_unique<PreferencesStore>(m_fx.env->configDir() + "/preferences.json");
    m_prefs->load();
    // The editor pages opened here are not a first start: the builder tutorial stays closed.
    m_prefs->setBool(QStringLiteral("strategy_editor_mobile_guide_shown"), true);
    Preferences::attach(m_prefs.get());
    // The page works as whoever the session token names, so the token has to be set before a page
    // opens.
    Session::setToken(m_fx.server->users().issueToken(demoId()));
    m_served.clear();
    // Every served request is recorded. This is the evidence for the tests that say a scan ran,
    // ran once or didn't run.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json& body) { m_served.append({path, body}); });
    // Pages pushed over the screening page: windows of their own, the size of the main window.
    m_pushed.clear();
    m_navOwner = new QObject(this);
    PageNavigator::Host host;
    // A pushed page is resized before it is shown, so its first layout already has the width of
    // the main window.
    host.push = [this](QWidget* page) {
        m_pushed << page;
        page->resize(m_fx.window->size());
        page->show();
    };
    // Popping hides the page at once but deletes it later, since the page may itself be the
    // caller. Tests therefore accept either a null pointer or a hidden page as closed.
    host.pop = [](QWidget* page) {
        page->hide();
        page->deleteLater();
    };
    PageNavigator::install(m_navOwner, host);
    installStrategyEditorHooks();
    installStrategyScreeningPageHooks();
}

void TestStrategyScreeningPage::cleanup()
{
    // Pages go first, while the preferences, the server and the rest of the fixture they may still
    // use exist. Pages a test has already deleted are null here, and deleting null does nothing.
    delete m_page.data();
    for (const QPointer<QWidget>& w : std::as_const(m_pushed))
        delete w.data();
    delete m_navOwner;
    m_navOwner = nullptr;
    // The fixed scan size is a setting of the server, so it is withdrawn while the server still
    // exists.
    dev::setDevScanSize(*m_fx.server, std::nullopt);
    // Detach before reset: otherwise the global pointer would outlive the store for a moment.
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_fx.tearDown();
}

qint64 TestStrategyScreeningPage::demoId()
{
    return m_fx.server->users().ensureDemo().id;
}

// Asks the server's store directly and not over the network, so the look-up adds nothing to
// m_served.
QList<Json> TestStrategyScreeningPage::demoStrategies()
{
    return m_fx.server->strategies().list(demoId(), true);
}

CustomStrategyScreeningPage* TestStrategyScreeningPage::openPage(std::int64_t sid)
{
    // The window takes ownership of the page it is given. The QPointer keeps track of it without
    // owning it.
    auto* page = new CustomStrategyScreeningPage(sid);
    m_fx.window->setCentralWidget(page);
    page->show();
    m_page = page;
    return page;
}

int TestStrategyScreeningPage::scans() const
{
    return int(servedUnder(QStringLiteral("strategy/scan")).size());
}

// Neither half is enough alone. The count is reached when the server has answered, perhaps before
// the page has taken the hits in; and a page may be idle before its first scan has started. A
// delayed run still waiting also counts as busy.
bool TestStrategyScreeningPage::waitIdle(CustomStrategyScreeningPage* page, int runs)
{
    return QTest::qWaitFor([&] { return scans() >= runs && !page->isRunning() && !page->runPending() && !page->loadingStrategies(); },
                           8000);
}

QList<Served> TestStrategyScreeningPage::servedUnder(const QString& prefix) const
{
    QList<Served> out;
    for (const Served& s : m_served)
        if (s.path.startsWith(prefix))
            out << s;
    return out;
}

// --- Values -------------------------------------------------------------------------------------

void TestStrategyScreeningPage::filterPipeline_data()
{
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QString>("industry");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("search");
    // filtered is what the tags and the industry leave, shown is what the search then leaves of
    // it. Keeping them apart lets the count line ignore the search.
    QTest::addColumn<QStringList>("filtered");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("active");

    QTest::newRow("no filter") << QList<int>{} << QString() << "101" << "" << QStringList{"a", "b", "c", "d"}
                               << QStringList{"a", "b", "c", "d"} << false;
    // A hit needs one of the chosen tags, not all of them: a has 1 | 2 and matches 1, c has 32; b
    // with 4 and d with 0 drop out.
    QTest::newRow("tags 1 or 32") << QList<int>{1, 32} << QString() << "101" << "" << QStringList{"a", "c"} << QStringList{"a", "c"}
                                  << true;
    // In the week a has mask 0, so its day mask 1 | 2 is used and matches. d matches by its own
    // week mask 1, although its day mask is 0; b with 8 and c with 64 don't.
    QTest::newRow("week 0 tested with the day's tags") << QList<int>{1} << QString() << "102" << "" << QStringList{"a", "d"}
                                                      << QStringList{"a", "d"} << true;
    QTest::newRow("industry") << QList<int>{} << "银行" << "101" << "" << QStringList{"a", "b"} << QStringList{"a", "b"} << true;
    // The keyword is trimmed and looked for in the name: 招商 leaves b. filtered keeps all four, yet
    // the filter counts as active.
    QTest::newRow("search narrows the shown hits only") << QList<int>{} << QString() << "101" << " 招商 " << QStringList{"a", "b", "c", "d"}
                                                       << QStringList{"b"} << true;
    QTest::newRow("blanks are no search") << QList<int>{} << QString() << "101" << "   " << QStringList{"a", "b", "c", "d"}
                                          << QStringList{"a", "b", "c", "d"} << false;
}

void TestStrategyScreeningPage::filterPipeline()
{
    QFETCH(QList<int>, tags);
    QFETCH(QString, industry);
    QFETCH(QString, period);
    QFETCH(QString, search);
    QFETCH(QStringList, filtered);
    QFETCH(QStringList, shown);
    QFETCH(bool, active);
    // Four hits with different day and week masks, two to an industry, so each row picks a set of
    // its own.
    const QList<ScreeningHit> all = {hit("a", "平安银行", "银行", 1 | 2), hit("b", "招商银行", "银行", 4, 8),
                                     hit("c", "立讯精密", "电子", 32, 64), hit("d", "京东方A", "电子", 0, 1)};
    StrategyHitFilters f;
    f.period = period;
    for (int t : tags)
        f.tags.insert(t);
    if (!industry.isEmpty())
        f.industry = industry;
    f.searchText = search;
    // 3 is the last of four hits, so any row that hides a hit puts the index out of range.
    f.selectedIndex = 3;
    // One call rebuilds both lists and then corrects the selected index.
    f.applyFilters(all);
    QCOMPARE(codes(f.filtered), filtered);
    QCOMPARE(codes(f.shown), shown);
    QCOMPARE(f.filterActive(), active);
    // An index past the shown hits goes back to 0; one inside stays.
    QCOMPARE(f.selectedIndex, shown.size() > 3 ? 3 : 0);
}

void TestStrategyScreeningPage::measuresAndTexts_data()
{
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<double>("drawer");
    // 82 % of 1440 would be 1180.8, so the upper limit of 620 applies.
    QTest::newRow("1440 x 900") << QSizeF(1440, 900) << 620.0;
    QTest::newRow("400 x 800") << QSizeF(400, 800) << 312.0;
    QTest::newRow("700 x 500: 82 %") << QSizeF(700, 500) << 574.0;
    // The window is taller than wide, so 78 % is taken: 468, which is cut to 400. At 400 x 800 the
    // same share gives 312 and stays under the limit.
    QTest::newRow("600 x 900: 400 at most") << QSizeF(600, 900) << 400.0;
}

void TestStrategyScreeningPage::measuresAndTexts()
{
    QFETCH(QSizeF, window);
    QFETCH(double, drawer);
    QCOMPARE(strategyFilterDrawerWidth(window), drawer);
    QCOMPARE(strategyHitCountText(30, QStringLiteral("stock")), QStringLiteral("共 30 只股票"));
    QCOMPARE(strategyHitCountText(7, QStringLiteral("etf")), QStringLiteral("共 7 只 ETF"));
    QCOMPARE(strategyEmptyActionFor(false, QStringLiteral("102")), StrategyEmptyAction::SwitchToDay);
    // An active filter comes before the period: in the week with a filter set, the offer is to
    // reset, not to switch to the day.
    QCOMPARE(strategyEmptyActionFor(true, QStringLiteral("102")), StrategyEmptyAction::ResetFilters);
    QCOMPARE(strategyEmptyActionFor(false, QStringLiteral("101")), StrategyEmptyAction::None);
    // With an industry set, a tag under which none of its hits remains drops the industry.
    const QList<ScreeningHit> all = {hit("a", "甲", "银行", 1), hit("b", "乙", "电子", 2), hit("c", "丙", "电子", 2)};
    StrategyHitFilters f;
    f.industry = QStringLiteral("银行");
    f.recountIndustries(all);
    f.applyFilters(all);
    // Tag 2 is found in b and c, both 电子. Keeping 银行 beside it would leave an empty list, so the
    // toggle clears the industry and shows the two.
    f.toggleTag(2, all);
    QVERIFY(!f.industry);
    QCOMPARE(codes(f.filtered), (QStringList{"b", "c"}));
}

// --- The page on the development server ---------------------------------------------------------

void TestStrategyScreeningPage::searchKeepsTheCount()
{
    // A fixed scan size makes the numbers below exact; without it the server decides how many hits
    // come back.
    dev::setDevScanSize(*m_fx.server, 30);
    auto* page = openPage(demoStrategies().first()["sid"].get<qint64>());
    QVERIFY(waitIdle(page));
    QCOMPARE(page->filters().filtered.size(), 30);
    // A keyword that matches a few of the hits: the first two hits' shared code prefix, or a name.
    QString keyword;
    // Tries the first hit's code from 6 characters down to 2 and takes the longest prefix that at
    // least two hits share but not all 30. If there is none, the hit's name serves, which matches
    // at least that hit.
    for (int n = 6; n >= 2 && keyword.isEmpty(); --n) {
        const QString prefix = page->shownHits().first().code.left(n);
        int matching = 0;
        for (const ScreeningHit& h : page->shownHits())
            matching += h.code.startsWith(prefix) ? 1 : 0;
        if (matching >= 2 && matching < 30)
            keyword = prefix;
    }
    if (keyword.isEmpty())
        keyword = page->shownHits().first().name;
    // Typed key by key into the real input, so the connection from the field to the filter is
    // tested too.
    QTest::keyClicks(page->searchInput(), keyword);
    QVERIFY(page->shownHits().size() >= 1 && page->shownHits().size() < 30);
    // The line still says 30 while fewer cards are shown: it counts the filtered hits, not those
    // left by the search.
    QCOMPARE(page->countLabel()->text(), QStringLiteral("共 30 只股票"));
    QCOMPARE(page->cardList()->count(), page->shownHits().size());
    QVERIFY(page->searchClear()->isVisible());
    QCOMPARE(scans(), 1); // the search only filters
}

void TestStrategyScreeningPage::emptyStates()
{
    // A scan size of 0 gives an empty answer in every period, which makes the page show its empty
    // state.
    dev::setDevScanSize(*m_fx.server, 0);
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    QVERIFY(page->emptyState()->isVisible());
    // On the day period without a filter nothing could bring more hits, so neither button is
    // offered.
    QVERIFY(!page->resetAllButton()->isVisible() && !page->switchToDayButton()->isVisible());

    // The week without a filter offers the day period; pressing it runs once, after the delay.
    page->changePeriod(QStringLiteral("102"));
    QVERIFY(waitIdle(page, 2));
    QVERIFY(page->switchToDayButton()->isVisible());
    const int before = scans();
    QTest::mouseClick(page->switchToDayButton(), Qt::LeftButton);
    QCOMPARE(page->period(), QStringLiteral("101"));
    // The period changes at once, but the scan waits for a short delay: still pending now, and
    // still not sent after 100 ms.
    QVERIFY(page->runPending());
    QTest::qWait(100);
    QCOMPARE(scans(), before);
    QVERIFY(waitIdle(page, before + 1));
    // The extra wait would let a second scan appear; the count must stay one above before.
    QTest::qWait(300);
    QCOMPARE(scans(), before + 1);

    // A tag (or a non-blank search) makes it "重置所有筛选", which runs nothing.
    page->changePeriod(QStringLiteral("102"));
    QVERIFY(waitIdle(page, before + 2));
    // With no hits at all the tag changes nothing in the list, but it makes a filter active, and
    // that decides which button is shown.
    page->toggleTag(1);
    QVERIFY(page->resetAllButton()->isVisible());
    QVERIFY(!page->switchToDayButton()->isVisible());
    const int afterTag = scans();
    QTest::mouseClick(page->resetAllButton(), Qt::LeftButton);
    QVERIFY(page->filters().tags.isEmpty());
    QVERIFY(!page->runPending());
    // Longer than the delay of a pending run, so a scan set off by the reset would have been
    // counted.
    QTest::qWait(400);
    QCOMPARE(scans(), afterTag);
    // A search alone is enough to bring the reset button back, with no tag chosen.
    page->setSearchText(QStringLiteral("zz"));
    QVERIFY(page->resetAllButton()->isVisible());
}

void TestStrategyScreeningPage::drawerWidthsAndReset()
{
    // The drawer's width and its number of columns follow from the window, so the size is set
    // before the page opens.
    m_fx.window->resize(1440, 900);
    dev::setDevScanSize(*m_fx.server, 40);
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    page->openFilterDrawer();
    QVERIFY(page->drawer()->isOpen());
    QCOMPARE(page->drawer()->drawerWidth(), 620.0);
    QVERIFY(page->drawerTwoColumns());
    QVERIFY(page->drawer()->closeButton()->isVisible());

    // A date picked in the drawer waits for 确定; 重置 sets both fields back to today and keeps the hits.
    const QDate earlier = page->baseDate().addDays(-7);
    const int runs = scans();
    page->pickDrawerDate(earlier);
    QCOMPARE(page->drawerDateField()->date(), std::optional<QDate>(earlier));
    // Both date fields show the same pending date, although no scan has used it yet.
    QCOMPARE(page->countDateField()->date(), std::optional<QDate>(earlier));
    QTest::qWait(300);
    QCOMPARE(scans(), runs);
    const QList<ScreeningHit> hits = page->allHits();
    QTest::mouseClick(page->drawer()->resetButton(), Qt::LeftButton);
    // Today comes from the app's clock, the same source the expected reset has to agree with, and
    // not from the system directly.
    const QDate today = Clock::instance().now().date();
    QCOMPARE(page->drawerDateField()->date(), std::optional<QDate>(today));
    QCOMPARE(page->countDateField()->date(), std::optional<QDate>(today));
    // The reset changes the fields but neither clears nor replaces the hits, which still belong to
    // the last scan.
    QCOMPARE(page->allHits(), hits);
    QCOMPARE(scans(), runs);
    // 确定 runs and closes.
    QTest::mouseClick(page->drawer()->confirmButton(), Qt::LeftButton);
    QVERIFY(!page->drawer()->isOpen());
    QVERIFY(waitIdle(page, runs + 1));

    // A window taller than wide: 78 % of 400, one column, the title under the heading.
    m_fx.window->resize(400, 800);
    // Gives the page time to take in the new size before the drawer measures it.
    QTest::qWait(50);
    page->openFilterDrawer();
    QCOMPARE(page->drawer()->drawerWidth(), 312.0);
    QVERIFY(!page->drawerTwoColumns());
    QVERIFY(!page->drawer()->closeButton()->isVisible());
    // drawerWidth() gives the target at once, while the visible panel may need time to reach it,
    // hence the wait before the exact comparison.
    QVERIFY(QTest::qWaitFor([&] { return page->drawer()->panelRect().width() == 312; }, 2000));
    QCOMPARE(page->drawer()->panelRect().width(), 312);
}

void TestStrategyScreeningPage::poolChangesRunOnce()
{
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    const int before = scans();
    // Three changes within the delay have to end in one scan. The pause of 100 ms shows that a
    // later change replaces a pending run and isn't added to it.
    page->changeScope(QStringLiteral("etf"));
    QTest::qWait(100);
    page->changeScope(QStringLiteral("stock"));
    page->changeScope(QStringLiteral("etf"));
    QVERIFY(waitIdle(page, before + 1));
    // Waits past the delay once more so that a leftover run from an earlier change would show up
    // in the count.
    QTest::qWait(350);
    const QList<Served> all = servedUnder(QStringLiteral("strategy/scan"));
    QCOMPARE(all.size(), before + 1);
    // The scan carries the scope of the last change, read when the run starts, not the stock
    // chosen in between.
    QCOMPARE(QString::fromStdString(all.last().body["scope"].get<std::string>()), QStringLiteral("etf"));
    QCOMPARE(page->countLabel()->text().endsWith(QStringLiteral("只 ETF")), true);
}

void TestStrategyScreeningPage::indexAfterANewResult()
{
    dev::setDevScanSize(*m_fx.server, 20);
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    // 5 is inside 20 hits but outside 3, so one selection serves both cases: it is kept after the
    // second scan and goes back to 0 after the third.
    page->tapCard(5);
    QCOMPARE(page->selectedIndex(), 5);
    page->run();
    QVERIFY(waitIdle(page, 2));
    QCOMPARE(page->selectedIndex(), 5); // still inside the new hits
    dev::setDevScanSize(*m_fx.server, 3);
    page->run();
    QVERIFY(waitIdle(page, 3));
    QCOMPARE(page->shownHits().size(), 3);
    QCOMPARE(page->selectedIndex(), 0);
}

void TestStrategyScreeningPage::guideTipUntilClosed()
{
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    QVERIFY(page->tipShown());
    QVERIFY(page->guideTip()->isVisible());
    QTest::mouseClick(page->guideTipClose(), Qt::LeftButton);
    QVERIFY(!page->guideTip()->isVisible());
    // The stored true means the tip has been dealt with; pages opened later read it and leave the
    // tip out.
    QCOMPARE(readPreference(StrategyScreeningPage::kGuideTipPreference), std::optional<bool>(true));
    delete page;
    auto* again = openPage(0);
    // No wait is needed: whether the tip is shown is settled when the page opens, before any
    // answer of the server.
    QVERIFY(!again->tipShown());
    QVERIFY(!again->guideTip()->isVisible());
    // Opening the guide also retires the tip.
    m_prefs->remove(StrategyScreeningPage::kGuideTipPreference);
    delete again;
    auto* third = openPage(0);
    QVERIFY(third->tipShown());
    third->openStrategyGuide();
    QVERIFY(!third->tipShown());
    QCOMPARE(readPreference(StrategyScreeningPage::kGuideTipPreference), std::optional<bool>(true));
}

void TestStrategyScreeningPage::initialIdNotListed()
{
    const QList<Json> listed = demoStrategies();
    // No strategy has this id, so the page falls back to the first in the list and scans that one,
    // once.
    auto* page = openPage(987654);
    QVERIFY(waitIdle(page));
    QCOMPARE(page->selectedStrategy()->sid, listed.first()["sid"].get<qint64>());
    const QList<Served> runs = servedUnder(QStringLiteral("strategy/scan"));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().body["sid"].get<qint64>(), listed.first()["sid"].get<qint64>());
    // The selection from the initial id writes no preference.
    QVERIFY(!readStringPreference(kCustomStrategySidKey));
    // An initial id that is listed is selected.
    delete page;
    auto* second = openPage(listed.at(1)["sid"].get<qint64>());
    // The first page's scan is still counted, so the second page is idle at a total of 2.
    QVERIFY(waitIdle(second, 2));
    QCOMPARE(second->selectedStrategy()->sid, listed.at(1)["sid"].get<qint64>());
    QCOMPARE(second->titleLabel()->text(), QString::fromStdString(listed.at(1)["name"].get<std::string>()));
}

void TestStrategyScreeningPage::blankStrategiesOnly()
{
    dev::DevUser& user = m_fx.server->users().create(QStringLiteral("13900000001"), QString(), QStringLiteral("pw123456"));
    // A buy rule of three spaces counts as blank. The new user has a strategy on the server, yet
    // nothing that could be screened.
    m_fx.server->strategies().create(user.id, strategyJson(QStringLiteral("空条件"), QStringLiteral("   ")));
    Session::setToken(m_fx.server->users().issueToken(user.id));
    auto* page = openPage(0);
    // waitIdle can't be used here, since it waits for at least one scan and none may run.
    QVERIFY(QTest::qWaitFor([&] { return !page->loadingStrategies(); }, 8000));
    QTest::qWait(100);
    QVERIFY(page->strategies().isEmpty());
    QVERIFY(page->cardText());
    QCOMPARE(page->cardText()->text(), QStringLiteral("暂无自定义选股策略，可立即组装专属条件"));
    QCOMPARE(page->cardCreateButton()->text(), QStringLiteral("新建选股策略"));
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("自定义选股"));
    page->openFilterDrawer();
    QCOMPARE(page->rowLabel()->text(), QStringLiteral("策略模板"));
    QCOMPARE(page->rowText()->text(), QStringLiteral("暂无可用策略，请先在策略模块创建"));
    QCOMPARE(scans(), 0);
    // Confirming without a strategy ends in a toast, and no request goes out.
    QTest::mouseClick(page->drawer()->confirmButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("请先选择一个有效的自定义策略"));
    QCOMPARE(scans(), 0);
    // The row's box closes the drawer and opens the editor on a new strategy.
    page->openFilterDrawer();
    QTest::mouseClick(page->rowCreateBox(), Qt::LeftButton);
    QVERIFY(!page->drawer()->isOpen());
    QVERIFY(!m_pushed.isEmpty());
    auto* editor = qobject_cast<StrategyEditorPage*>(m_pushed.last().data());
    QVERIFY(editor);
    // An sid of 0 marks a strategy not yet stored, so the editor opens on a new one and goes
    // straight into editing.
    QCOMPARE(editor->config().strategy.sid, 0);
    QVERIFY(editor->config().startEditing);
    QVERIFY(editor->config().openedFromScreening);
    QVERIFY(editor->backButton());
}

void TestStrategyScreeningPage::busEvents()
{
    const QList<Json> listed = demoStrategies();
    const qint64 firstSid = listed.first()["sid"].get<qint64>();
    auto* page = openPage(firstSid);
    QVERIFY(waitIdle(page));
    // A service separate from the page: what it saves reaches the page over the change bus, as a
    // save made elsewhere in the app would.
    StrategyService service;

    // A created event selects the new strategy, remembers it and screens it.
    std::optional<StrategyRecord> created;
    StrategyRecord fresh;
    fresh.name = QStringLiteral("新策略");
    fresh.buyExpr = QStringLiteral("Close > MA20");
    fresh.radarOn = true;
    fresh = fresh.withUiMeta(Json{{"radarInterval", 30}});
    service.saveStrategy(fresh, this, [&](std::optional<StrategyRecord> r) { created = r; });
    QVERIFY(QTest::qWaitFor([&] { return created.has_value(); }, 8000));
    // The count runs on through this test: 1 for opening, 2 for the created strategy, 3 for the
    // new buy rule and 4 after the deletion. The steps between them must leave it unchanged.
    QVERIFY(waitIdle(page, 2));
    QCOMPARE(page->selectedStrategy()->sid, created->sid);
    QCOMPARE(readStringPreference(kCustomStrategySidKey), QString::number(created->sid));
    QCOMPARE(servedUnder(QStringLiteral("strategy/scan")).last().body["sid"].get<qint64>(), created->sid);
    // The badge comes from two values set above: the radar is on, and the interval of 30 in the UI
    // metadata is shown as 30m.
    QCOMPARE(page->cardRadarBadge()->text(), QStringLiteral("30m"));
    QCOMPARE(page->cardText()->text(), QStringLiteral("策略: 新策略"));
    // The new strategy isn't on the home page yet, so the card offers the pin button.
    QVERIFY(page->cardPinButton());

    // A rename reloads and retitles without a run; a new buy rule runs again.
    std::optional<StrategyRecord> saved;
    service.saveStrategy(page->selectedStrategy()->withName(QStringLiteral("改名策略")), this,
                         [&](std::optional<StrategyRecord> r) { saved = r; });
    QVERIFY(QTest::qWaitFor([&] { return page->titleLabel()->text() == QStringLiteral("改名策略"); }, 8000));
    // A wrongly started scan would come after a delay, so the count is read only after this wait.
    QTest::qWait(300);
    QCOMPARE(scans(), 2);
    // Copied from the page's reloaded record, so it carries the new name, and the buy rule is the
    // one difference in this save.
    StrategyRecord changed = *page->selectedStrategy();
    changed.buyExpr = QStringLiteral("Close > MA60");
    service.saveStrategy(changed, this, [](std::optional<StrategyRecord>) {});
    QVERIFY(waitIdle(page, 3));

    // A trial run's save (the no-rescan flag) reloads only.
    changed.buyExpr = QStringLiteral("Close > MA120");
    saved.reset();
    // The last argument is the no-rescan flag. It travels with the save, so the page takes over
    // the new rule without scanning for it.
    service.saveStrategy(changed, this, [&](std::optional<StrategyRecord> r) { saved = r; }, true);
    QVERIFY(QTest::qWaitFor([&] { return saved.has_value(); }, 8000));
    // The save's own callback doesn't prove that the page has reloaded, so the page's record is
    // awaited separately.
    QVERIFY(QTest::qWaitFor([&] { return page->selectedStrategy()->buyExpr == QStringLiteral("Close > MA120"); }, 8000));
    QTest::qWait(300);
    QCOMPARE(scans(), 3);

    // 加到首页: the pin's update reloads without a run, and the button is gone.
    QTest::mouseClick(page->cardPinButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return page->selectedStrategy()->isPinnedToHome(); }, 8000));
    QTest::qWait(200);
    QVERIFY(!page->cardPinButton());
    QCOMPARE(scans(), 3);

    // Deleting the selected strategy selects the first one left and screens it.
    bool deleted = false;
    service.deleteStrategy(created->sid, this, [&](bool ok) { deleted = ok; });
    QVERIFY(QTest::qWaitFor([&] { return deleted; }, 8000));
    // The selected strategy is gone, so its hits no longer apply: the page moves to the first one
    // and scans again without being told to.
    QVERIFY(waitIdle(page, 4));
    QCOMPARE(page->selectedStrategy()->sid, firstSid);
    QCOMPARE(servedUnder(QStringLiteral("strategy/scan")).last().body["sid"].get<qint64>(), firstSid);
}

void TestStrategyScreeningPage::saveAndScanHandBack()
{
    // The second strategy, not the first: falling back to the first in the list would be noticed.
    const qint64 sid = demoStrategies().at(1)["sid"].get<qint64>();
    auto* page = openPage(sid);
    QVERIFY(waitIdle(page));
    QTest::mouseClick(page->cardEditButton(), Qt::LeftButton);
    QVERIFY(!m_pushed.isEmpty());
    // A QPointer, since the hand-back closes the editor and it is deleted some time after that.
    QPointer<StrategyEditorPage> editor = qobject_cast<StrategyEditorPage*>(m_pushed.last().data());
    QVERIFY(editor);
    QCOMPARE(editor->config().strategy.sid, sid);
    QVERIFY(editor->config().openedFromScreening);
    // The editor's save-and-scan: a save with the no-rescan flag, then the hand-back.
    StrategyRecord edited = editor->currentStrategy();
    edited.buyExpr = QStringLiteral("Close > MA250");
    std::optional<StrategyRecord> saved;
    // The temporary service is gone before the answer arrives. The callback is tied to this, not
    // to the service, and still runs.
    StrategyService().saveStrategy(edited, this, [&](std::optional<StrategyRecord> r) { saved = r; }, true);
    QVERIFY(QTest::qWaitFor([&] { return saved.has_value(); }, 8000));
    QTest::qWait(300);
    QCOMPARE(scans(), 1); // the bus event alone leaves the old hits
    // The hand-back closes the editor and starts the one scan that the flagged save left out.
    editor->screenAfterSave(*saved);
    QVERIFY(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }, 2000));
    QVERIFY(waitIdle(page, 2));
    QTest::qWait(300);
    // Two scans in all, one for opening and one for the hand-back; a third would mean that the
    // save had scanned as well.
    const QList<Served> runs = servedUnder(QStringLiteral("strategy/scan"));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.last().body["sid"].get<qint64>(), sid);
    QCOMPARE(page->selectedStrategy()->buyExpr, QStringLiteral("Close > MA250"));

    // The editor's own way here: the hook pushes this page with the saved id.
    const auto& open = StrategyScreenHooks::instance().openCustomStrategyScreeningPage;
    QVERIFY(open);
    // Opening through the hook pushes another page with the saved id; the one in the main window
    // stays as it is.
    open(sid);
    auto* pushed = qobject_cast<CustomStrategyScreeningPage*>(m_pushed.last().data());
    QVERIFY(pushed);
    QCOMPARE(pushed->initialStrategyId(), sid);
}

void TestStrategyScreeningPage::realSaveAndScanButtonScansOnce()
{
    // 均线金叉: one buy row (the cross); a second row changes buyExpr.
    const Json first = demoStrategies().first();
    const qint64 sid = first["sid"].get<qint64>();
    auto* page = openPage(sid);
    QVERIFY(waitIdle(page));
    QCOMPARE(scans(), 1);
    QTest::mouseClick(page->cardEditButton(), Qt::LeftButton);
    QPointer<StrategyEditorPage> editor = qobject_cast<StrategyEditorPage*>(m_pushed.last().data());
    QVERIFY(editor);
    // The button tested here belongs to the form inside the editor page, so the form is looked up
    // among its children.
    auto* form = editor->findChild<FormStrategyEditor*>();
    QVERIFY(form);
    FormStrategyEditorState* state = form->state();
    LogicGroup& root = *state->trees.buy;
    // The first child has to be a leaf, or the cast below it would be invalid.
    QVERIFY(!root.children.isEmpty() && root.children.first()->isLeaf());
    const auto& row = static_cast<const ConditionLeaf&>(*root.children.first());
    // Appends a copy of the existing row, which is enough to change the generated buy rule; an
    // unchanged rule would be no reason to scan again.
    state->appendRow(root, copyLeafWithPrefix(row, QStringLiteral("again")));

    // The form's own 保存并选股: it saves without the no-rescan flag, so the bus event of the save
    // would scan the changed strategy as well as the hand-back.
    auto* button = editor->findChild<GradientButton*>(QStringLiteral("saveAndContinueButton"));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }, 8000));
    QVERIFY(waitIdle(page, 2));
    // Long enough for a second, delayed scan to arrive, so the count of 2 below is the real result
    // and not a moment in between.
    QTest::qWait(500);
    const QList<Served> runs = servedUnder(QStringLiteral("strategy/scan"));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.last().body["sid"].get<qint64>(), sid);
    // Shows that the appended row reached the server and came back; otherwise one scan could also
    // mean that nothing had changed.
    QVERIFY(page->selectedStrategy()->buyExpr != QString::fromStdString(first["buyExpr"].get<std::string>()));

    // A bus event after the editor is gone scans again as before.
    StrategyRecord renamed = *page->selectedStrategy();
    // Despite the variable's name the buy rule is changed, because a new name alone starts no
    // scan.
    renamed.buyExpr = QStringLiteral("Close > MA250");
    std::optional<StrategyRecord> saved;
    StrategyService().saveStrategy(renamed, this, [&](std::optional<StrategyRecord> r) { saved = r; });
    QVERIFY(QTest::qWaitFor([&] { return saved.has_value(); }, 8000));
    QVERIFY(waitIdle(page, 3));
    QTest::qWait(300);
    // The scan held back during the hand-back was held back for that save alone; the next save
    // scans as usual.
    QCOMPARE(scans(), 3);
}

void TestStrategyScreeningPage::widePaneAndNarrowPage()
{
    dev::setDevScanSize(*m_fx.server, 12);
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    QVERIFY(page->isWide());
    QVERIFY(page->pane());
    // The key holds the period, so another period gives another key and with it a new pane.
    QCOMPARE(page->paneKey(), QStringLiteral("strategy_detail_101"));
    QCOMPARE(page->cardList()->selectedIndex(), 0);
    QCOMPARE(page->body()->listWidth(), 380.0);
    page->tapCard(3);
    QCOMPARE(page->pane()->params().startIndex, 3);
    QCOMPARE(page->cardList()->selectedIndex(), 3);
    // The K-line page walks; the list follows.
    page->pane()->showNext();
    QCOMPARE(page->selectedIndex(), 4);
    QCOMPARE(page->cardList()->selectedIndex(), 4);
    // A period change makes a fresh K-line page.
    QPointer<KlineBrowserPage> dayPane = page->pane();
    page->changePeriod(QStringLiteral("102"));
    QCOMPARE(page->paneKey(), QStringLiteral("strategy_detail_102"));
    // If the old pane has already been deleted, the pointer reads as null, and the check then asks
    // that a new pane is there.
    QVERIFY(page->pane() != dayPane.data());
    QVERIFY(waitIdle(page, 2));

    // Narrow: the column alone, nothing drawn selected; a tap pushes the full-screen page.
    m_fx.window->resize(600, 800);
    QVERIFY(QTest::qWaitFor([&] { return !page->isWide() && !page->pane(); }, 2000));
    // -1 means no card is drawn as selected: without a pane beside the list there is nothing for
    // the mark to refer to.
    QCOMPARE(page->cardList()->selectedIndex(), -1);
    QVERIFY(page->columnBox()->child()->width() <= 600);
    // Counted first, so that the tap is shown to push exactly one page.
    const int pushedBefore = int(m_pushed.size());
    page->tapCard(2);
    QCOMPARE(int(m_pushed.size()), pushedBefore + 1);
    QPointer<KlineBrowserPage> full = qobject_cast<KlineBrowserPage*>(m_pushed.last().data());
    QVERIFY(full);
    QVERIFY(full->params().fullScreen);
    QVERIFY(!full->params().stayOnWideLayout);
    QCOMPARE(full->params().startIndex, 2);
    QCOMPARE(full->params().source, std::optional<QString>(page->strategyKey()));
    // Widened, it closes itself and the pane takes over.
    full->resize(1400, 860);
    m_fx.window->resize(1400, 860);
    QVERIFY(QTest::qWaitFor([&] { return full.isNull() || !full->isVisible(); }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return page->pane() != nullptr; }, 2000));
    // The card tapped in the narrow form is remembered: the new pane opens at 2 and not at the
    // first hit.
    QCOMPARE(page->pane()->params().startIndex, 2);
}

void TestStrategyScreeningPage::longPressOpensTheActionSheet()
{
    dev::setDevScanSize(*m_fx.server, 8);
    auto* page = openPage(0);
    QVERIFY(waitIdle(page));
    const ScreeningHit first = page->shownHits().first();
    const QPoint inCard = page->cardList()->cardRect(0).center().toPoint();
    QTest::mousePress(page->cardList()->viewport(), Qt::LeftButton, {}, inCard);
    // The press is held past the long-press time with 150 ms to spare; a release before that time
    // would be an ordinary tap.
    QTest::qWait(StrategyHitCardList::kLongPressMs + 150);
    QTest::mouseRelease(page->cardList()->viewport(), Qt::LeftButton, {}, inCard);
    auto* sheet = test::shownDialog<StockActionSheet>();
    QVERIFY(sheet);
    QCOMPARE(sheet->row()->params().code, first.code);
    QVERIFY(sheet->row()->line(QStringLiteral("backtest")));
    QCOMPARE(sheet->row()->line(QStringLiteral("backtest"))->text(), QStringLiteral("策略回测"));
    // 添加自选 goes through the page: its key as the source and the base date.
    QAbstractButton* favorite = sheet->row()->line(QStringLiteral("favorite"));
    QVERIFY(favorite);
    QTest::mouseClick(favorite, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !servedUnder(QStringLiteral("app/favorite")).isEmpty(); }, 8000));
    Json body;
    // More than one request may fall under this prefix. The one that adds the stock is known by
    // its shape field, which holds the page's strategy key.
    for (const Served& s : servedUnder(QStringLiteral("app/favorite")))
        if (s.body.is_object() && s.body.contains("shape"))
            body = s.body;
    QVERIFY(body.is_object());
    QCOMPARE(QString::fromStdString(body["code"].get<std::string>()), first.code);
    QCOMPARE(QString::fromStdString(body["shape"].get<std::string>()), page->strategyKey());
    QCOMPARE(QString::fromStdString(body["created"].get<std::string>()), page->baseDate().toString(QStringLiteral("yyyy-MM-dd")));
    // A tap selects; the context-menu click is the same long press.
    QTest::mouseClick(page->cardList()->viewport(), Qt::LeftButton, {}, page->cardList()->cardRect(1).center().toPoint());
    QCOMPARE(page->selectedIndex(), 1);
}

void TestStrategyScreeningPage::shots()
{
    // Saves pictures of the page and of the open drawer in both themes. No picture is compared;
    // the test fails only if the page doesn't come to rest.
    for (const bool dark : {false, true}) {
        test::setTestTheme(dark);
        dev::setDevScanSize(*m_fx.server, 40);
        m_fx.window->resize(1440, 900);
        auto* page = openPage(0);
        // Both passes share one list of served requests, so the dark pass waits for a total of two
        // scans.
        QVERIFY(waitIdle(page, dark ? 2 : 1));
        QTest::qWait(600);
        test::saveScreenshot(m_fx.window.get(), dark ? "strategy_screening_dark" : "strategy_screening_light");
        page->openFilterDrawer();
        QTest::qWait(400);
        test::saveScreenshot(m_fx.window.get(), dark ? "strategy_screening_drawer_dark" : "strategy_screening_drawer_light");
        delete page;
    }
    // The theme isn't part of the page and would stay dark for later tests.
    test::setTestTheme(false);
}

// Supplies main() for this test program; the moc output for the Q_OBJECT class above is included
// right after it.
QTEST_MAIN(TestStrategyScreeningPage)
#include "tst_strategy_screening_page.moc"
