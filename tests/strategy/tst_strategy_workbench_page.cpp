// The strategy workbench against the development server, with the shell's stand-ins for the
// editor and the backtest view: backtest requests from the bus (also one posted before the page
// exists), the panel's select, create and removal, the editor's three save endings, and the list
// column's divider with its stored width.
#include "base/navigation_request_bus.h"
#include "chart_screen_fixture.h"
#include "platform/clock.h"
#include "session_fixture.h"
#include "test_env.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "store/user_data.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/strategy_workbench_page_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "ui_test_helpers.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/split_pane_divider.h"
#include "widgets/ui/trading_maxim_empty_state.h"

#include <QAbstractScrollArea>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// This sentinel serves for row indexes, request ids and, as -1.0, stored widths. Rows start at 0
// and the widths used here are 180 or more, so it cannot be mistaken for a real value.
constexpr int kNone = -1;
// backtestRequests() tests for this value before it treats the id column as a row number, because
// using it as an index would run past the end of the list.
constexpr qlonglong kUnknownSid = 987654;

} // namespace

// Each slot ending in _data feeds rows to the test of the same name, and init() and cleanup() run
// around every row, so no row sees another's page. The helpers below reach everything through
// m_page, so seed() and makePage() come first in a test, followed by waitPanel() before rows are
// read or clicked.
class TstStrategyWorkbenchPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void backtestRequests_data();
    void backtestRequests();
    void lastAnswerDecides();
    void pendingRequestBeforeThePage_data();
    void pendingRequestBeforeThePage();
    void createThenSelect();
    void reselectKeepsTheView_data();
    void reselectKeepsTheView();
    void highlightFollowsThePane();
    void saveEndings_data();
    void saveEndings();
    void backtestViewHandlers();
    void removal_data();
    void removal();
    void divider_data();
    void divider();
    void screenshots();

private:
    void seed(const QString& set);
    StrategyWorkbenchPage* makePage();
    bool waitPanel() const;
    QList<StrategyRecord> strategies() const;
    void clickRow(int row);
    void post(std::optional<std::int64_t> sid, const QString& code, const QString& name);
    BacktestViewPlaceholder* backtestView() const;
    StrategyEditorPlaceholder* editorView() const;
    int listRequests() const;

    // Declared before m_fx, so it is destroyed after it, and the preferences folder outlasts the
    // fixture.
    std::unique_ptr<test::TestEnv> m_prefsEnv;
    test::ChartScreenFixture m_fx;
    qint64 m_userId = 0;
    // The page is a child of the fixture's window once makePage() has run, but cleanup() deletes
    // it explicitly. It is null before makePage().
    StrategyWorkbenchPage* m_page = nullptr;
    // Holds one entry per served request, as method, blank and path, for example "GET
    // strategy/list". It is emptied in init().
    QStringList m_served;
};

void TstStrategyWorkbenchPage::initTestCase()
{
    // Done once, before any page exists: backtestView() and editorView() cast the pane to these
    // placeholder types and would yield null for any other widget.
    installStrategyScreenPlaceholders();
    // The app's preferences file is fixed on first use: in a folder that outlives every test.
    m_prefsEnv = std::make_unique<test::TestEnv>();
    PreferencesStore::openDefault();
}

void TstStrategyWorkbenchPage::init()
{
    // A failure here ends init(), and Qt Test then does not run the test function.
    QVERIFY(m_fx.setUp(QSize(1100, 720)));
    m_userId = m_fx.server->users().ensureDemo().id;
    // The token belongs to the same user that seed() fills, so the page asks for the list the test
    // has prepared.
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString& method, const QString& path, const nlohmann::ordered_json&) { m_served << method + QLatin1Char(' ') + path; });
    m_served.clear();
    m_page = nullptr;
    // A request still pending on the bus would be picked up by the next page as it starts and
    // would open a strategy the test did not ask for.
    NavigationRequestBus::instance().take(StrategyWorkbenchPageState::kBacktestTarget);
}

void TstStrategyWorkbenchPage::cleanup()
{
    // The page goes before the window that holds it and before the services are reset, so nothing
    // of it is alive while they are torn down. Deleting a child widget removes it from its parent,
    // so the window does not delete it again, and a null pointer is fine when the test never made
    // a page.
    delete m_page;
    m_page = nullptr;
    m_fx.tearDown();
    Preferences::attach(nullptr);
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
    // Whatever a test left pending (a "custom_strategy" post) goes.
    NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
    NavigationRequestBus::instance().take(StrategyWorkbenchPageState::kBacktestTarget);
}

void TstStrategyWorkbenchPage::seed(const QString& set)
{
    // Called before makePage(), so the panel's first load already finds these strategies. A failed
    // QVERIFY returns only from this helper: the test is marked as failed, but the caller goes on.
    QVERIFY(m_fx.server->strategies().seed(m_userId, set));
}

StrategyWorkbenchPage* TstStrategyWorkbenchPage::makePage()
{
    m_page = new StrategyWorkbenchPage;
    // The window takes ownership of the page here.
    m_fx.window->setCentralWidget(m_page);
    m_page->show();
    return m_page;
}

bool TstStrategyWorkbenchPage::waitPanel() const
{
    // Returns false after 8 seconds, so callers wrap it in QVERIFY. It returns at once when no
    // load is under way; after an action that triggers a reload, first wait for the reload to
    // begin, as removal() does.
    return QTest::qWaitFor([this]() { return !m_page->panel()->state()->loading(); }, 8000);
}

QList<StrategyRecord> TstStrategyWorkbenchPage::strategies() const
{
    // The order is the panel's own, so an index into this list is also the row number for
    // clickRow() and for the selection.
    return m_page->panel()->state()->strategies();
}

void TstStrategyWorkbenchPage::clickRow(int row)
{
    SelectableList* list = m_page->panel()->list();
    const double extent = list->rowExtent();
    // Aims at the vertical middle of the row: with an extent of 60, row 2 is clicked at y = 120 +
    // 30 = 150. The position is relative to the viewport, so it is right only while the list is
    // not scrolled.
    QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, {}, QPoint(40, int(row * extent + extent / 2)));
}

void TstStrategyWorkbenchPage::post(std::optional<std::int64_t> sid, const QString& code, const QString& name)
{
    // Without a sid the page chooses: the strategy already selected, or the first in the list when
    // there is none.
    NavigationRequestBus::instance().post(
        NavigationRequest::make(StrategyWorkbenchPageState::kBacktestTarget, code, name, std::nullopt, sid));
}

BacktestViewPlaceholder* TstStrategyWorkbenchPage::backtestView() const
{
    // The cast yields null both for an empty pane and for a pane that holds the editor, so
    // verifying the result also checks which view is shown. The pane is read afresh on each call,
    // since a handler may have replaced the view.
    return qobject_cast<BacktestViewPlaceholder*>(m_page->paneView());
}

StrategyEditorPlaceholder* TstStrategyWorkbenchPage::editorView() const
{
    return qobject_cast<StrategyEditorPlaceholder*>(m_page->paneView());
}

int TstStrategyWorkbenchPage::listRequests() const
{
    // The count runs from init() and includes the panel's own loads, so tests take it before an
    // action and compare afterwards.
    return int(m_served.count(QStringLiteral("GET strategy/list")));
}

void TstStrategyWorkbenchPage::backtestRequests_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("selectedRow");   // chosen in the panel first; kNone: nothing
    QTest::addColumn<bool>("inEditor");     // and opened in the editor from the backtest view
    QTest::addColumn<qlonglong>("sidOfRow"); // the request's id: a row's sid, kNone: none, else that id
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shownRow");      // kNone: no strategy, the maxim stays
    QTest::addColumn<bool>("run");
    // Whether the request makes the page fetch the list again. The rows expect no fetch only when
    // the strategy already selected is the one to show.
    QTest::addColumn<bool>("loadsList");

    QTest::newRow("no id, one selected: kept, runs on the stock")
        << "starter" << 1 << false << qlonglong(kNone) << "000001" << "平安银行" << 1 << true << false;
    QTest::newRow("no id, editor open: its backtest view instead")
        << "starter" << 2 << true << qlonglong(kNone) << "600519" << "贵州茅台" << 2 << true << false;
    QTest::newRow("the selected id: kept")
        << "starter" << 1 << false << 1LL << "600519" << "" << 1 << true << false;
    // Row 2 is already listed in the panel, yet the page is expected to fetch the list before it
    // shows a strategy other than the selected one.
    QTest::newRow("another id: that one") << "starter" << 0 << false << 2LL << "000001" << "平安银行" << 2 << true << true;
    QTest::newRow("nothing selected, no id: the first")
        << "starter" << kNone << false << qlonglong(kNone) << "000001" << "平安银行" << 0 << true << true;
    QTest::newRow("unknown id: the first") << "starter" << kNone << false << kUnknownSid << "000001" << "" << 0 << true << true;
    // The selection on row 2 does not win here: an id that matches nothing leads to row 0, whereas
    // a request without an id would have kept row 2.
    QTest::newRow("unknown id, one selected: the first")
        << "starter" << 2 << false << kUnknownSid << "000001" << "" << 0 << true << true;
    // The strategy is still found by its id, but with no stock to run on the view must open idle.
    QTest::newRow("empty code: opens without running") << "starter" << kNone << false << 2LL << "" << "" << 2 << false << true;
    QTest::newRow("no strategies: the warning") << "none" << kNone << false << qlonglong(kNone) << "000001" << "平安银行"
                                                << kNone << false << true;
}

// A request on the bus while the page lives: which strategy it shows, on which stock, and whether
// the backtest view runs at once.
void TstStrategyWorkbenchPage::backtestRequests()
{
    QFETCH(QString, set);
    QFETCH(int, selectedRow);
    QFETCH(bool, inEditor);
    QFETCH(qlonglong, sidOfRow);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, shownRow);
    QFETCH(bool, run);
    QFETCH(bool, loadsList);

    seed(set);
    makePage();
    QVERIFY(waitPanel());
    QVERIFY(m_page->emptyState()->isVisible());
    QVERIFY(!m_page->paneView());
    // A copy taken before the request, so the expected sids do not depend on a later reload.
    const QList<StrategyRecord> all = strategies();
    if (selectedRow != kNone) {
        clickRow(selectedRow);
        QVERIFY(backtestView());
        QCOMPARE(backtestView()->config().strategy.sid, all[selectedRow].sid);
        // Choosing a row only shows the strategy; running at once is reserved for requests that
        // bring a stock.
        QVERIFY(!backtestView()->config().autoRun);
        if (inEditor) {
            // Calls the handler the page put into the view's config, which is how the view asks
            // for the editor.
            backtestView()->config().onEditStrategy();
            QVERIFY(editorView());
        }
    }
    std::optional<std::int64_t> sid;
    // The unknown id must be tested first. Other values are row numbers: 2 becomes the sid of the
    // third strategy, and kNone leaves sid empty.
    if (sidOfRow == kUnknownSid)
        sid = kUnknownSid;
    else if (sidOfRow != kNone)
        sid = all[int(sidOfRow)].sid;

    const int listsBefore = listRequests();
    // Drops earlier toasts, so the checks below see only what this request caused.
    m_fx.presenter->clear();
    post(sid, code, name);
    // This can pass immediately, with the count at 0 because the request has not been handled yet.
    // The pause and the second wait below catch a load that starts late.
    QTRY_COMPARE(m_page->state()->pendingListLoads(), 0);
    QTest::qWait(50); // a list load would have started by now
    QTRY_COMPARE(m_page->state()->pendingListLoads(), 0);
    // Compares only whether there was a further load, not how many.
    QCOMPARE(listRequests() > listsBefore, loadsList);
    // Taken from the bus: a page opened later does not answer it again.
    QVERIFY(!NavigationRequestBus::instance().pending());

    if (shownRow == kNone) {
        QVERIFY(!m_page->state()->selectedStrategy());
        QVERIFY(m_page->emptyState()->isVisible());
        // The whole list is compared, so a second toast would fail as well.
        QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("暂无可用量化策略，请在左侧新建策略")});
        return;
    }
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    BacktestViewPlaceholder* view = backtestView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    const WorkbenchBacktestViewConfig& c = view->config();
    QCOMPARE(c.strategy.sid, all[shownRow].sid);
    QCOMPARE(c.autoRun, run);
    // An empty code or name has to reach the view as no value at all, not as an empty string.
    QCOMPARE(c.initialCode, code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    QCOMPARE(c.initialName, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    // The key joins the sid and the code: sid 7 with 600519 gives "backtest_7_600519", and an
    // empty code leaves "backtest_7_" with its trailing underscore.
    QCOMPARE(m_page->paneKey(), QStringLiteral("backtest_%1_%2").arg(all[shownRow].sid).arg(code));
    QCOMPARE(m_page->panel()->config().selectedStrategyId, std::optional<std::int64_t>(all[shownRow].sid));
    QTRY_COMPARE(m_page->panel()->state()->selection()->selectedIndex(), shownRow);
    QVERIFY(view->detailText().contains(all[shownRow].name));
    // Every string contains the empty string, so without this guard the check would prove nothing
    // for an empty code.
    if (!code.isEmpty())
        QVERIFY(view->detailText().contains(code));
}

// Two requests that both load the list: the answer that arrives last decides, even when it
// belongs to the earlier request.
void TstStrategyWorkbenchPage::lastAnswerDecides()
{
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    const QList<StrategyRecord> all = strategies();
    // Set only after the panel has finished loading; otherwise the panel's own list request would
    // use up the single slow answer.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 600, QStringLiteral("strategy/list"));
    post(all[2].sid, QStringLiteral("600519"), QString());
    // Waits until the first load is under way, so that it is the one that meets the slow answer
    // and the second post gets a normal one.
    QTRY_COMPARE(m_page->state()->pendingListLoads(), 1);
    post(all[1].sid, QStringLiteral("000001"), QString());
    // The second answers first; the first is still under way.
    QTRY_VERIFY(backtestView() && backtestView()->config().strategy.sid == all[1].sid);
    // One load still pending proves that the answers arrive in the reverse of the order in which
    // the requests were posted.
    QCOMPARE(m_page->state()->pendingListLoads(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->state()->pendingListLoads(), 0, 5000);
    // The late answer replaces what is on screen: the pane moves from row 1 back to row 2, along
    // with that request's stock.
    QCOMPARE(backtestView()->config().strategy.sid, all[2].sid);
    QCOMPARE(backtestView()->config().initialCode, std::optional<QString>(QStringLiteral("600519")));
}

void TstStrategyWorkbenchPage::pendingRequestBeforeThePage_data()
{
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("taken");
    QTest::newRow("just posted") << 0 << true;
    // The 200 ms left below the limit is the time the test has between stamping the request and
    // the page taking it; a smaller margin could fail on a slow machine.
    QTest::newRow("almost 5 s old") << 4800 << true;
    QTest::newRow("older than 5 s") << 5200 << false;
}

// A request posted before the workbench exists waits on the bus; the page takes it when it
// starts, if it is at most 5000 ms old.
void TstStrategyWorkbenchPage::pendingRequestBeforeThePage()
{
    QFETCH(int, ageMs);
    QFETCH(bool, taken);
    seed(QStringLiteral("starter"));
    // No panel exists yet to ask, so the sid of row 1 comes straight from the server's store.
    const std::int64_t sid = m_fx.server->strategies().list(m_userId, false).at(1)["sid"].get<std::int64_t>();
    NavigationRequest r = NavigationRequest::make(StrategyWorkbenchPageState::kBacktestTarget, QStringLiteral("000001"),
                                                  QStringLiteral("平安银行"), std::nullopt, sid);
    // Backdating the stamp replaces real waiting: with 5200 the request looks 5.2 s old as soon as
    // it is posted.
    r.createdAtMs = Clock::instance().nowMs() - ageMs;
    NavigationRequestBus::instance().post(r);
    QApplication::processEvents(); // its broadcast has gone out with no page listening

    makePage();
    QVERIFY(waitPanel());
    QTRY_COMPARE(m_page->state()->pendingListLoads(), 0);
    // Holds for both outcomes: a request that is too old is removed from the bus as well, not left
    // for a later page.
    QVERIFY(!NavigationRequestBus::instance().pending());
    if (!taken) {
        QVERIFY(!m_page->state()->selectedStrategy());
        QVERIFY(m_page->emptyState()->isVisible());
        return;
    }
    QVERIFY(backtestView());
    QCOMPARE(backtestView()->config().strategy.sid, sid);
    QVERIFY(backtestView()->config().autoRun);
    QCOMPARE(backtestView()->config().initialCode, std::optional<QString>(QStringLiteral("000001")));
}

// 新建策略 opens the editor on a blank record without reloading the list; choosing another
// strategy drops it.
void TstStrategyWorkbenchPage::createThenSelect()
{
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    // With no id and nothing selected this opens the first strategy on a requested stock, which
    // gives the blank editor a code to drop further down.
    post(std::nullopt, QStringLiteral("000001"), QString());
    QTRY_VERIFY(backtestView());
    const int lists = listRequests();
    const int token = m_page->state()->reloadToken();

    QTest::mouseClick(m_page->panel()->createButton(), Qt::LeftButton);
    StrategyEditorPlaceholder* editor = editorView();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // Equality with a default record shows that nothing was filled in; the field checks after it
    // pin the defaults themselves, which this comparison would not notice changing.
    QCOMPARE(editor->config().strategy, StrategyRecord());
    const StrategyRecord& blank = editor->config().strategy;
    QVERIFY(blank.sid == 0 && blank.userId == 0 && blank.name.isEmpty() && !blank.uiMeta && !blank.radarOn);
    QCOMPARE(blank.timeLevel, QStringLiteral("1d"));
    QCOMPARE(blank.type, 1);
    QCOMPARE(blank.costPrice, 0.0);
    QVERIFY(!editor->config().openedFromScreening);
    QCOMPARE(editor->detailText(), QStringLiteral("新建策略"));
    // The blank record has sid 0, which is not the same as no selection: the empty pane reports no
    // value here.
    QCOMPARE(m_page->panel()->config().selectedStrategyId, std::optional<std::int64_t>(0));
    QCOMPARE(m_page->state()->reloadToken(), token);
    QVERIFY(!m_page->state()->requestedCode());
    // Gives an unwanted list request time to arrive before the count is compared.
    QTest::qWait(100);
    QCOMPARE(listRequests(), lists);

    // Becomes null when the editor is destroyed. The raw pointer must not be used after the click
    // that replaces the view.
    QPointer<QWidget> discarded(editor);
    clickRow(2);
    QVERIFY(backtestView());
    QCOMPARE(backtestView()->config().strategy.sid, strategies()[2].sid);
    QVERIFY(!backtestView()->config().autoRun);
    QVERIFY(!backtestView()->config().initialCode);
    QTRY_VERIFY(!discarded);
}

void TstStrategyWorkbenchPage::reselectKeepsTheView_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("plain backtest view") << QString();
    QTest::newRow("opened on a requested stock") << QStringLiteral("600519");
}

void TstStrategyWorkbenchPage::reselectKeepsTheView()
{
    QFETCH(QString, code);
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    clickRow(1);
    QVERIFY(backtestView());
    if (!code.isEmpty()) {
        // Same strategy as the row just clicked, so only the requested stock changes.
        post(strategies()[1].sid, code, QStringLiteral("贵州茅台"));
        // A view already exists without a stock, so this polls until the code arrives. The
        // conditional keeps the poll from dereferencing null if the pane is briefly without a
        // backtest view.
        QTRY_COMPARE(backtestView() ? backtestView()->config().initialCode : std::nullopt, std::optional<QString>(code));
    }
    // Guards the pointer comparison below: if the view were destroyed and a new one got the same
    // address, this pointer would be null and the test would still fail.
    QPointer<BacktestViewPlaceholder> shown(backtestView());
    const QString key = m_page->paneKey();
    // The row shown, tapped again: the same view with its stock, nothing made anew.
    clickRow(1);
    QTest::qWait(50);
    QCOMPARE(backtestView(), shown.data());
    QVERIFY(shown);
    QCOMPARE(m_page->paneKey(), key);
    // The page's own state must keep the stock too, or it would be lost the next time the pane is
    // built.
    QCOMPARE(m_page->state()->requestedCode(), code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    QCOMPARE(m_page->panel()->state()->selection()->selectedIndex(), 1);
    // Another row still opens that strategy's own view.
    clickRow(2);
    QCOMPARE(backtestView()->config().strategy.sid, strategies()[2].sid);
}

void TstStrategyWorkbenchPage::highlightFollowsThePane()
{
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    SelectableListController* selection = m_page->panel()->state()->selection();
    // The maxim: no row.
    QCOMPARE(selection->selectedIndex(), -1);
    clickRow(1);
    QCOMPARE(selection->selectedIndex(), 1);
    // A new strategy in the editor is in no row: none stays highlighted.
    QTest::mouseClick(m_page->panel()->createButton(), Qt::LeftButton);
    QVERIFY(editorView());
    QCOMPARE(selection->selectedIndex(), -1);
    clickRow(2);
    QCOMPARE(selection->selectedIndex(), 2);
    // The strategy shown has gone: the maxim, and no row.
    m_page->state()->removed(strategies()[2]);
    QVERIFY(m_page->emptyState()->isVisible());
    QCOMPARE(selection->selectedIndex(), -1);
}

void TstStrategyWorkbenchPage::saveEndings_data()
{
    QTest::addColumn<int>("ending"); // 0 saved, 1 saved then backtest, 2 saved then screen
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("screens");
    QTest::newRow("saved: stays in the editor") << 0 << true << false << false;
    QTest::newRow("saved then backtest: runs") << 1 << false << true << false;
    QTest::newRow("saved then screen: the screening page") << 2 << false << false << true;
}

// The editor's three endings of a save: where the pane goes, the panel's reload, and the custom
// screening request; the requested stock stays with each.
void TstStrategyWorkbenchPage::saveEndings()
{
    QFETCH(int, ending);
    QFETCH(bool, editing);
    QFETCH(bool, run);
    QFETCH(bool, screens);
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    const StrategyRecord chosen = strategies()[1];
    post(chosen.sid, QStringLiteral("000001"), QStringLiteral("平安银行"));
    QTRY_VERIFY(backtestView());
    // The run flag is true at this point, so the check after opening the editor shows that editing
    // clears it.
    QVERIFY(backtestView()->config().autoRun);
    backtestView()->config().onEditStrategy();
    StrategyEditorPlaceholder* editor = editorView();
    QVERIFY(editor);
    QCOMPARE(editor->config().strategy.sid, chosen.sid);
    QVERIFY(!m_page->state()->autoRun());

    // Keeps the sid and changes only the name. The server is never told, so a page that shows the
    // new name must have taken it from the record handed to the callback.
    const StrategyRecord saved = chosen.withName(QStringLiteral("放量突破二号"));
    const int lists = listRequests();
    // Created after the request that opened the view, so the spy counts only what the save posts.
    QSignalSpy posted(&NavigationRequestBus::instance(), &NavigationRequestBus::requested);
    // A copy, not a reference: two of the endings replace the editor, and the callback must not
    // live inside a widget that may go away while it runs.
    const StrategyEditorViewConfig c = editor->config();
    (ending == 0 ? c.onSaved : ending == 1 ? c.onSavedAndBacktest : c.onSavedAndScreen)(saved);

    QCOMPARE(m_page->state()->editing(), editing);
    QCOMPARE(m_page->state()->autoRun(), run);
    QCOMPARE(m_page->state()->selectedStrategy(), std::optional<StrategyRecord>(saved));
    QCOMPARE(m_page->state()->requestedCode(), std::optional<QString>(QStringLiteral("000001")));
    QTRY_COMPARE(listRequests(), lists + 1); // the panel reloads
    if (editing) {
        // The same editor, handed the saved record.
        QCOMPARE(editorView(), editor);
        QCOMPARE(editor->config().strategy.name, saved.name);
    } else {
        // Both other endings leave the editor for the backtest view; only the backtest ending
        // starts a run, while the screening one leaves the view idle behind it.
        QVERIFY(backtestView());
        QCOMPARE(backtestView()->config().strategy, saved);
        QCOMPARE(backtestView()->config().autoRun, run);
        QCOMPARE(backtestView()->config().initialCode, std::optional<QString>(QStringLiteral("000001")));
    }
    QTest::qWait(50);
    if (!screens) {
        QCOMPARE(posted.size(), 0);
        return;
    }
    QTRY_COMPARE(posted.size(), 1);
    // Each spy entry is the argument list of one emission, so this is the first argument of the
    // first signal.
    const NavigationRequest r = posted.first().first().value<NavigationRequest>();
    QCOMPARE(r.target, std::optional<QString>(QStringLiteral("custom_strategy")));
    QCOMPARE(r.sid, std::optional<std::int64_t>(chosen.sid));
}

// The backtest view's own handlers: a record it saved replaces the page's copy in the same view;
// edit opens the editor.
void TstStrategyWorkbenchPage::backtestViewHandlers()
{
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    clickRow(0);
    BacktestViewPlaceholder* view = backtestView();
    QVERIFY(view);
    const int lists = listRequests();
    const StrategyRecord changed = view->config().strategy.withName(QStringLiteral("均线金叉·回测后"));
    view->config().onStrategyChanged(changed);
    // The same pointer as before: the record is swapped inside the existing view, which is not
    // rebuilt.
    QCOMPARE(backtestView(), view);
    QCOMPARE(view->config().strategy, changed);
    QCOMPARE(m_page->state()->selectedStrategy(), std::optional<StrategyRecord>(changed));
    // Still at its starting value, since only the editor's endings ask the panel to reload; the
    // list count at the end confirms it for both handlers.
    QCOMPARE(m_page->state()->reloadToken(), 0);

    view->config().onEditStrategy();
    QVERIFY(editorView());
    QCOMPARE(editorView()->config().strategy, changed);
    QTest::qWait(50);
    QCOMPARE(listRequests(), lists);
}

void TstStrategyWorkbenchPage::removal_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("empties");
    QTest::newRow("the shown one deleted elsewhere") << "delete shown" << true;
    QTest::newRow("another one deleted elsewhere") << "delete other" << false;
    QTest::newRow("the shown one deleted from the panel") << "delete in panel" << true;
    // The blank record is in no row, so a failed load must not be taken as a sign that the
    // strategy shown has been removed.
    QTest::newRow("a new strategy open, the list fails") << "new, list fault" << false;
}

// What the panel reports removed: the shown strategy gives way to the maxim, with the requested
// stock kept; anything else leaves the pane as it was.
void TstStrategyWorkbenchPage::removal()
{
    QFETCH(QString, how);
    QFETCH(bool, empties);
    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    const QList<StrategyRecord> all = strategies();
    post(all[1].sid, QStringLiteral("000001"), QStringLiteral("平安银行"));
    QTRY_VERIFY(backtestView());
    if (how.startsWith(QLatin1String("new")))
        QTest::mouseClick(m_page->panel()->createButton(), Qt::LeftButton);
    // Taken after the optional click on create, so in the "new" case it watches the editor and
    // otherwise the backtest view.
    QPointer<QWidget> view(m_page->paneView());
    // Noted before the action; a higher number later means the panel has started another load.
    const int loads = m_page->panel()->state()->requestSeq();

    if (how == QLatin1String("delete shown"))
        StrategyService().deleteStrategy(all[1].sid, nullptr, {});
    else if (how == QLatin1String("delete other"))
        StrategyService().deleteStrategy(all[2].sid, nullptr, {});
    else if (how == QLatin1String("delete in panel"))
        m_page->panel()->state()->deleteConfirmed(all[1]);
    else {
        // The fault has to be in place before the change is posted, because the post is what makes
        // the panel load the list.
        m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/list"));
        StrategyChangeBus::instance().post({StrategyChangeType::Updated, std::nullopt, false});
    }
    // Without this wait, waitPanel() could return at once on the state from before the reload.
    QTRY_VERIFY(m_page->panel()->state()->requestSeq() > loads);
    QVERIFY(waitPanel());
    if (empties) {
        QTRY_VERIFY(m_page->emptyState()->isVisible());
        QVERIFY(!m_page->state()->selectedStrategy());
        QVERIFY(!m_page->state()->editing() && !m_page->state()->autoRun());
        QCOMPARE(m_page->state()->requestedCode(), std::optional<QString>(QStringLiteral("000001")));
        QCOMPARE(m_page->panel()->config().selectedStrategyId, std::nullopt);
        // Polled because the old view may be destroyed only after the empty state is already
        // visible.
        QTRY_VERIFY(!view);
        return;
    }
    QTest::qWait(100);
    QVERIFY(view);
    QCOMPARE(m_page->paneView(), view.data());
    QVERIFY(m_page->state()->selectedStrategy());
}

void TstStrategyWorkbenchPage::divider_data()
{
    QTest::addColumn<double>("stored");  // kNone: nothing stored
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<double>("width");   // after the drag or the double click
    QTest::addColumn<double>("stores");  // kNone: nothing stored afterwards

    QTest::newRow("nothing stored: 226") << double(kNone) << QList<int>{} << false << 226.0 << double(kNone);
    QTest::newRow("a stored width") << 250.0 << QList<int>{} << false << 250.0 << 250.0;
    // From 226 the steps give 246 and 276. The last two would go past 280 and are refused, so the
    // width stays at 276 and is not pulled up to the limit.
    QTest::newRow("past 280 stops at the last width inside")
        << double(kNone) << QList<int>{20, 30, 10, 40} << false << 276.0 << 276.0;
    // 260 + 15 + 5 lands exactly on 280, which shows that the upper limit itself is allowed.
    QTest::newRow("onto 280") << 260.0 << QList<int>{15, 5} << false << 280.0 << 280.0;
    // 200 - 15 = 185 is accepted; 10 less would be 175, below 180, and is refused.
    QTest::newRow("below 180 stops at the last width inside") << 200.0 << QList<int>{-15, -10} << false << 185.0 << 185.0;
    // 300 - 10 = 290 is still out of range, so the step is refused; the end of the drag then
    // clamps 300 to 280 and stores that.
    QTest::newRow("a stored width out of range is clamped at drag end")
        << 300.0 << QList<int>{-10} << false << 280.0 << 280.0;
    QTest::newRow("double click: 180") << 250.0 << QList<int>{} << true << 180.0 << 180.0;
}

// The list column's width through the page's divider: steps inside 180..280 only, nothing stored
// until the drag ends, then the clamped width; a double click stores 180.
void TstStrategyWorkbenchPage::divider()
{
    QFETCH(double, stored);
    QFETCH(QList<int>, steps);
    QFETCH(bool, doubleClick);
    QFETCH(double, width);
    QFETCH(double, stores);
    const QString key = QStringLiteral("global_strategy_list_width");

    // 180 holds only until the preferences are read; loading with nothing stored gives 226. Each
    // row needs this start, so the width must not carry over from the row before.
    QCOMPARE(UserData::strategyListWidth, 180.0); // before load
    // The file is prepared before UserData::load() reads it. For kNone the key is left out
    // altogether, which is different from storing a value.
    QVERIFY(test::rewriteDefaultPreferences([&](PreferencesStore& s) {
        if (stored != kNone)
            s.setDouble(key, stored);
    }));
    bool loaded = false;
    UserData::load([&] { loaded = true; });
    QTRY_VERIFY(loaded);
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    PreferencesStore* prefs = UserData::preferences();
    // Reads the store and not the static width, so a width changed only in memory can be told from
    // one that was saved.
    const auto storedNow = [&]() { return prefs->getDouble(key); };

    seed(QStringLiteral("starter"));
    makePage();
    QVERIFY(waitPanel());
    QWidget* column = m_page->listColumn();
    const double start = stored == kNone ? 226.0 : stored;
    QCOMPARE(column->width(), int(start));

    SplitPaneDivider* divider = m_page->divider();
    if (doubleClick) {
        // A double click needs no drag: it sets and stores the width in one go.
        QTest::mouseDClick(divider, Qt::LeftButton, {}, QPoint(4, 20));
    } else if (!steps.isEmpty()) {
        // Global positions from a fixed start: the divider moves with the column.
        QPoint global = divider->mapToGlobal(QPoint(4, 20));
        QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(4, 20));
        for (int dx : steps) {
            global.rx() += dx;
            // Mapped again for every step: the divider moves with the column, so the same global
            // point has a different local position each time.
            const QPointF local = divider->mapFromGlobal(QPointF(global));
            // Built by hand so that it carries both positions and the held left button; as in a
            // real drag, no single button is named as the cause of the move.
            QMouseEvent move(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(divider, &move);
            // Nothing stored mid-drag.
            QCOMPARE(storedNow(), stored == kNone ? std::nullopt : std::optional<double>(stored));
        }
        // Released where the pointer ended up, even if that is beyond the last accepted width,
        // since the end of the drag is what clamps and stores.
        QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFromGlobal(global));
    }
    QCOMPARE(UserData::strategyListWidth, width);
    QCOMPARE(column->width(), int(width));
    QCOMPARE(storedNow(), stores == kNone ? std::nullopt : std::optional<double>(stores));
}

void TstStrategyWorkbenchPage::screenshots()
{
    seed(QStringLiteral("varied"));
    makePage();
    QVERIFY(waitPanel());
    QApplication::processEvents();
    // The pictures are only saved, not compared; the checks in this test just make sure that the
    // intended view is showing.
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_workbench_empty"));
    post(strategies()[1].sid, QStringLiteral("000001"), QStringLiteral("平安银行"));
    QTRY_VERIFY(backtestView());
    QApplication::processEvents();
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_workbench_backtest"));
    QTest::mouseClick(m_page->panel()->createButton(), Qt::LeftButton);
    QVERIFY(editorView());
    // The theme changes while the page is already open, so the picture also depends on live
    // widgets taking on the new colours. Events are processed before saving to let them repaint.
    test::setTestTheme(true);
    QApplication::processEvents();
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_workbench_new_dark"));
    // Puts the light theme back for whatever runs next in this process.
    test::setTestTheme(false);
}

QTEST_MAIN(TstStrategyWorkbenchPage)
#include "tst_strategy_workbench_page.moc"
