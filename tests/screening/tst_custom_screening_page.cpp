// The custom strategy screening page through its real widget against the development server,
// counting the requests it sends: which strategy becomes current at start-up, its reactions to
// strategy changes and to navigation requests, the editor dialog's sizes and its save-and-screen,
// the header's looks, a failed or unreadable scan, pinning and the request for the backtest.
#include "screening/custom_strategy_choice.h"
#include "base/navigation_request_bus.h"
#include "chart_screen_fixture.h"
#include "platform/clock.h"
#include "screening/ui/custom_screening_page.h"
#include "screening/ui/custom_strategy_editor_dialog.h"
#include "screening/ui/custom_strategy_header.h"
#include "shell/ui/main_shell_pages.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_service.h"
#include "strategy/model/strategy_summary.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_screening.h"
#include "ui_test_helpers.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/surface_card.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Drives the page in a test window and judges it both by its own state and by what reaches the
// server. Before each case, init() sets up the window, the preferences, the signed-in user and a
// log of served requests. A case first puts strategies on the server, then opens the page, waits
// for its first scan, acts, and compares the log again. The waiting helpers accept more requests
// than asked for, so the cases follow them with an exact comparison of the number of scans.
// Because the log starts empty in init(), the counts passed to these helpers are totals since
// then, not increments.
struct Served {
    QString method;
    QString path;
    Json body;
};

} // namespace

// Qt Test runs init() and cleanup() around each data row as well, so rows share no page, log or
// preferences. The data functions run before init(), when no strategies are seeded yet, which is
// why rows name strategies by index or by a word and the case turns that into a sid.
class TestCustomScreeningPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shellSlotHoldsThePage();
    void choiceAtStartUp_data();
    void choiceAtStartUp();
    void selectingClearsFilters();
    void strategyChanges_data();
    void strategyChanges();
    void requests_data();
    void requests();
    void dialogSizes_data();
    void dialogSizes();
    void saveAndScreenScansOnce();
    void headerLooks();
    void chipToolTipShowsMarkupAsWritten();
    void pinAndBacktest();
    void failedScans_data();
    void failedScans();

private:
    CustomScreeningPage* openPage();
    // The user's strategies on the server: the three starters, in sid order.
    QList<std::int64_t> seedStarters();
    // Returns the sid the server gave the new strategy. A buyExpr of spaces is accepted here; the
    // start-up case uses that for a strategy the page must leave out.
    std::int64_t createOnServer(const QString& name, const QString& buyExpr, bool pinned = false);
    int count(const QString& method, const QString& path) const;
    QList<Served> scans() const;
    // Takes the total of list requests since init(), so a caller waiting for a reload passes an
    // earlier count plus one.
    bool waitLoaded(int lists);
    bool waitScanned(CustomScreeningPage* page, int scans);
    StrategyRecord saveThroughService(const StrategyRecord& record, bool skipRescan);

    test::ChartScreenFixture m_fx;
    QList<Served> m_served;
    // A QPointer, because the window owns the page once it is the central widget and may delete it
    // first; the pointer then reads null.
    QPointer<CustomScreeningPage> m_page;
    std::unique_ptr<PreferencesStore> m_prefs;
    qint64 m_user = 0;
};

void TestCustomScreeningPage::initTestCase()
{
    // The shell's table installs the real strategy editor the dialog shows.
    MainShellPages::instance();
}

void TestCustomScreeningPage::init()
{
    QVERIFY(m_fx.setUp({1400, 860}));
    // The store sits in the fixture's own configuration folder, and attach() is given a raw
    // pointer to it. So m_prefs has to stay alive until cleanup() attaches null.
    m_prefs = std::make_unique<PreferencesStore>(m_fx.env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    // The same user id is used for the token and for the strategies that cases seed. With two
    // different users the page would ask for a list the case did not fill.
    m_user = m_fx.server->users().ensureDemo().id;
    Session::setToken(m_fx.server->users().issueToken(m_user));
    // Emptied before the connection is made, so a case's first scan is number 1 whatever earlier
    // rows sent.
    m_served.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString& method, const QString& path, const Json& body) { m_served.append({method, path, body}); });
    // No request of an earlier case stays pending.
    NavigationRequestBus::instance().take(CustomScreeningPage::kTarget);
}

// The order matters: the page goes first, while the preferences and the server it uses still
// exist, then the preferences are detached before their store is destroyed, and the fixture goes
// last. Deleting a null m_page is harmless, so cases that open no page need nothing special.
void TestCustomScreeningPage::cleanup()
{
    delete m_page.data();
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_fx.tearDown();
}

// Strategies and preferences that should count at start-up have to be in place before this call.
// The window takes ownership of the page; m_page only watches it.
CustomScreeningPage* TestCustomScreeningPage::openPage()
{
    auto* page = new CustomScreeningPage;
    m_fx.window->setCentralWidget(page);
    page->show();
    m_page = page;
    return page;
}

// Reads the sids back from the server instead of assuming numbers. Cases then use positions:
// sids.at(0) is the one chosen by default, sids.at(1) the unpinned one and sids.at(2) a third to
// delete or select.
QList<std::int64_t> TestCustomScreeningPage::seedStarters()
{
    m_fx.server->strategies().seed(m_user, QStringLiteral("starter"));
    QList<std::int64_t> sids;
    for (const Json& s : m_fx.server->strategies().list(m_user, true))
        sids << s["sid"].get<std::int64_t>();
    return sids;
}

// Writes into the server's own strategy store and not through StrategyService, so a running page
// can be left with a list that lacks the new strategy. uiMeta is set only for a pinned one;
// otherwise the key is absent, not false.
std::int64_t TestCustomScreeningPage::createOnServer(const QString& name, const QString& buyExpr, bool pinned)
{
    Json r{{"name", name.toStdString()}, {"buyExpr", buyExpr.toStdString()}, {"sellExpr", ""}, {"type", 1}};
    if (pinned)
        r["uiMeta"] = Json{{"pinnedToHome", true}};
    return m_fx.server->strategies().create(m_user, r)["sid"].get<std::int64_t>();
}

int TestCustomScreeningPage::count(const QString& method, const QString& path) const
{
    // The comparison yields a bool, which adds 1 for a request matching both method and path and 0
    // for any other.
    int n = 0;
    for (const Served& s : m_served)
        n += s.method == method && s.path == path;
    return n;
}

// Matches by path alone and keeps the order of serving, so first() is the start-up scan and last()
// the most recent. It returns a copy; a list taken before a wait does not grow with the log.
QList<Served> TestCustomScreeningPage::scans() const
{
    QList<Served> out;
    for (const Served& s : m_served)
        if (s.path == QLatin1String("strategy/scan"))
            out << s;
    return out;
}

bool TestCustomScreeningPage::waitLoaded(int lists)
{
    // The log shows that the server has served the list, not that the page has worked through the
    // answer. That gap is what the fixed wait after it covers.
    if (!QTest::qWaitFor([&] { return count("GET", "strategy/list") >= lists; }, 8000))
        return false;
    QTest::qWait(150); // the answer applied, and a scan it asks for sent
    return true;
}

bool TestCustomScreeningPage::waitScanned(CustomScreeningPage* page, int n)
{
    // Both halves are needed: the server logs a scan while the page may still be waiting for its
    // answer, and a page that is idle may not have sent its scan yet. More than n scans also pass,
    // hence the exact counts in the callers.
    return QTest::qWaitFor([&] { return int(scans().size()) >= n && !page->isRunning(); }, 8000);
}

// Saves as another part of the client would and waits for the answer, so the caller can go on in a
// straight line. With skipRescan set, the save asks the page not to scan again. Without a saved
// record in the answer, or after a timeout, a default record comes back.
StrategyRecord TestCustomScreeningPage::saveThroughService(const StrategyRecord& record, bool skipRescan)
{
    std::optional<StrategyRecord> saved;
    bool done = false;
    StrategyService().saveStrategy(
        record, this,
        [&](std::optional<StrategyRecord> r) {
            saved = std::move(r);
            done = true;
        },
        skipRescan);
    // QTRY_VERIFY expands to a plain return on failure, which does not compile in a function that
    // returns a value. The lambda called on the spot gives it a void function to leave; the
    // failure is still recorded.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 8000); }();
    return saved.value_or(StrategyRecord());
}

// --- The shell and the start-up --------------------------------------------------------------------

void TestCustomScreeningPage::shellSlotHoldsThePage()
{
    seedStarters();
    // Builds the page through the shell's factory for slot 4. If that slot made another widget
    // type, the cast would give null and the next check would stop the case.
    auto* page = qobject_cast<CustomScreeningPage*>(MainShellPages::instance().slotPages[4]());
    QVERIFY(page);
    m_fx.window->setCentralWidget(page);
    m_page = page;
    // While its strategies load: the small ring, and no scan of its own on the first frame.
    QCOMPARE(page->strategyHeader()->look(), CustomStrategyHeader::Look::Loading);
    QCOMPARE(page->strategyHeader()->spinner()->size(), QSize(14, 14));
    page->show();
    QVERIFY(waitScanned(page, 1));
    // waitScanned() would accept two scans, so this is the line that catches a second one at
    // start-up.
    QCOMPARE(scans().size(), 1);
    QCOMPARE(page->strategyHeader()->look(), CustomStrategyHeader::Look::Listed);
    QVERIFY(!page->shownHits().isEmpty());
    // The candles are asked for after the scan has given hits, so they arrive later and need their
    // own wait.
    QTRY_VERIFY(page->loader().hasCandles());
    // The tags it leaves out.
    for (const auto& [bit, name] : page->tagNames())
        QVERIFY2(bit != 512 && bit != 64, qPrintable(name));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("custom_screening_page"));
    test::setTestTheme(true);
    QTest::qWait(200);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("custom_screening_page_dark"));
    // Back to the light theme, as the theme is not part of what init() sets up for the next case.
    test::setTestTheme(false);
}

void TestCustomScreeningPage::choiceAtStartUp_data()
{
    QTest::addColumn<QString>("stored"); // "#1": the second starter's sid, "#blank": the blank one's
    QTest::addColumn<int>("current");    // index among the starters
    QTest::newRow("nothing stored: the first") << QString() << 0;
    QTest::newRow("not a number: the first") << QStringLiteral("abc") << 0;
    QTest::newRow("zero: the first") << QStringLiteral("0") << 0;
    QTest::newRow("a listed sid") << QStringLiteral("#1") << 1;
    QTest::newRow("a blank buy rule is never listed") << QStringLiteral("#blank") << 0;
}

void TestCustomScreeningPage::choiceAtStartUp()
{
    QFETCH(QString, stored);
    QFETCH(int, current);
    const QList<std::int64_t> sids = seedStarters();
    // Pinned and with a buy rule of three spaces: the server now holds four strategies, yet the
    // page must list three. In the "#blank" row the stored sid is therefore a real one that still
    // cannot be chosen.
    const std::int64_t blank = createOnServer(QStringLiteral("空条件"), QStringLiteral("   "), true);
    QString value = stored;
    if (stored == QLatin1String("#1"))
        value = QString::number(sids.at(1));
    else if (stored == QLatin1String("#blank"))
        value = QString::number(blank);
    // Has to happen before the page opens, since the choice is made during start-up. An empty
    // string in the row means that no preference is written at all, not that an empty one is.
    if (!stored.isEmpty())
        writeStringPreference(kCustomStrategySidKey, value);

    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    QCOMPARE(page->strategies().size(), 3);
    QCOMPARE(page->selected()->sid, sids.at(current));
    // One scan, for the strategy finally chosen. A page that scanned the first starter and then
    // moved to the stored one would send two in the "#1" row.
    QCOMPARE(scans().size(), 1);
    QCOMPARE(scans().first().body["sid"].get<std::int64_t>(), sids.at(current));
    QCOMPARE(QString::fromStdString(scans().first().body["scope"].get<std::string>()), QStringLiteral("stock"));
    QCOMPARE(QString::fromStdString(scans().first().body["klt"].get<std::string>()), QStringLiteral("101"));
    // A load that was given nothing to select leaves the preference as it was.
    QCOMPARE(readStringPreference(kCustomStrategySidKey).value_or(QStringLiteral("<none>")),
             stored.isEmpty() ? QStringLiteral("<none>") : value);
    QCOMPARE(page->strategyKey(), page->selected()->name);
}

void TestCustomScreeningPage::selectingClearsFilters()
{
    const QList<std::int64_t> sids = seedStarters();
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    // The tag names come from the hits, so this needs the finished scan above; before it, first()
    // could be called on an empty list.
    const int firstTag = page->tagNames().first().first;
    page->toggleTag(firstTag);
    QVERIFY(page->filter().active());
    // The current one again: nothing at all.
    page->selectStrategy(*page->selected());
    QTest::qWait(200);
    QCOMPARE(scans().size(), 1);
    QVERIFY(page->filter().active());
    // Another: filters cleared, the hits dropped before its scan, the choice stored.
    page->selectStrategy(page->strategies().at(2));
    // Checked straight after the call, with no wait between: clearing the filter, dropping the old
    // result and storing the choice are done at once and do not depend on the scan's answer.
    QVERIFY(!page->filter().active());
    QVERIFY(!page->result().has_value());
    QCOMPARE(readStringPreference(kCustomStrategySidKey).value_or(QString()), QString::number(sids.at(2)));
    QVERIFY(waitScanned(page, 2));
    QCOMPARE(scans().last().body["sid"].get<std::int64_t>(), sids.at(2));
    QVERIFY(page->result().has_value());
}

// --- Strategy changes ------------------------------------------------------------------------------

void TestCustomScreeningPage::strategyChanges_data()
{
    // The scan counts leave out the one at start-up. For "delete", 1 means two scans in total, and
    // the index 1 means that sids.at(1) is current once sids.at(0) is gone.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("scansAfter"); // scans sent because of the change
    QTest::addColumn<int>("current");    // -1: the new strategy; else index among the starters
    QTest::newRow("created elsewhere becomes current") << "create" << 1 << -1;
    QTest::newRow("current renamed with a result: no scan") << "rename" << 0 << 0;
    QTest::newRow("current buy rule changed: scan") << "buyExpr" << 1 << 0;
    QTest::newRow("current deleted: the first remaining") << "delete" << 1 << 1;
    QTest::newRow("another deleted: scan again") << "deleteOther" << 1 << 0;
    QTest::newRow("the no-rescan flag: no scan") << "noRescan" << 0 << 0;
}

void TestCustomScreeningPage::strategyChanges()
{
    QFETCH(QString, change);
    QFETCH(int, scansAfter);
    QFETCH(int, current);
    const QList<std::int64_t> sids = seedStarters();
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    QVERIFY(page->result().has_value());
    // A copy, since the list reload after the change may replace the record that selected() points
    // to.
    const StrategyRecord first = *page->selected();
    // Taken before the change, so the reload can be recognised as request number lists + 1.
    const int lists = count("GET", "strategy/list");
    std::int64_t created = 0;
    if (change == QLatin1String("create")) {
        // Sid 0 marks a record the server does not have yet. The sid it is given comes back in the
        // saved record and is the one that must become current.
        StrategyRecord r(0, QString(), QStringLiteral("新策略"));
        r.buyExpr = QStringLiteral("MA5 > MA10");
        created = saveThroughService(r, false).sid;
    } else if (change == QLatin1String("rename")) {
        saveThroughService(first.withName(QStringLiteral("改了名字")), false);
    } else if (change == QLatin1String("buyExpr")) {
        StrategyRecord r = first;
        r.buyExpr = QStringLiteral("MA5 > MA30");
        saveThroughService(r, false);
    } else if (change == QLatin1String("noRescan")) {
        StrategyRecord r = first;
        r.buyExpr = QStringLiteral("MA5 > MA60");
        saveThroughService(r, true);
    } else {
        // Reached for both deletions: "delete" removes the current first starter, "deleteOther"
        // the third, which is not current.
        const std::int64_t sid = change == QLatin1String("delete") ? sids.at(0) : sids.at(2);
        bool done = false;
        StrategyService().deleteStrategy(sid, this, [&](bool) { done = true; });
        QTRY_VERIFY(done);
    }
    // The list must be reloaded after any of these changes, including those that must not lead to
    // a scan.
    QVERIFY(waitLoaded(lists + 1));
    if (scansAfter)
        QVERIFY(waitScanned(page, 1 + scansAfter));
    // Time for a scan too many to show up. Without this wait, the rows that expect 0 could pass
    // before an unwanted scan had been sent.
    QTest::qWait(200);
    QCOMPARE(scans().size(), 1 + scansAfter);
    QCOMPARE(page->selected()->sid, current < 0 ? created : sids.at(current));
    if (scansAfter)
        QCOMPARE(scans().last().body["sid"].get<std::int64_t>(), page->selected()->sid);
    if (change == QLatin1String("rename")) {
        QCOMPARE(page->selected()->name, QStringLiteral("改了名字"));
        QCOMPARE(page->strategyHeader()->chip()->nameText(), QStringLiteral("改了名字"));
    }
}

// --- Navigation requests ---------------------------------------------------------------------------

void TestCustomScreeningPage::requests_data()
{
    // The age is given in milliseconds. The row with 5001 expects the old request to be ignored:
    // the first starter stays current and no editor opens, although the same request with age 0
    // selects the second and opens it.
    QTest::addColumn<QString>("when"); // "start": pending when the page starts; "live": while it runs
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("which"); // "none", "second" (listed), "new" (not yet listed)
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QString>("current"); // "first", "second", "new"
    QTest::addColumn<QString>("editor");  // "", "new-pinned", "current"
    QTest::newRow("start: create") << "start" << "create" << "none" << qint64(0) << "first" << "new-pinned";
    QTest::newRow("start: a listed sid") << "start" << "" << "second" << qint64(0) << "second" << "";
    QTest::newRow("start: edit a sid") << "start" << "edit" << "second" << qint64(0) << "second" << "current";
    QTest::newRow("start: 5001 ms old") << "start" << "edit" << "second" << qint64(5001) << "first" << "";
    QTest::newRow("live: create") << "live" << "create" << "none" << qint64(0) << "first" << "new-pinned";
    QTest::newRow("live: a listed sid") << "live" << "" << "second" << qint64(0) << "second" << "";
    QTest::newRow("live: edit a sid not yet listed") << "live" << "edit" << "new" << qint64(0) << "new" << "current";
}

void TestCustomScreeningPage::requests()
{
    QFETCH(QString, when);
    QFETCH(QString, tab);
    QFETCH(QString, which);
    QFETCH(qint64, ageMs);
    QFETCH(QString, current);
    QFETCH(QString, editor);
    const QList<std::int64_t> sids = seedStarters();
    std::int64_t fresh = 0;
    // Builds and posts the row's request. A "new" strategy is created only at this moment, so in
    // the live row the page's list was loaded without it and has to be fetched again before the
    // sid can be selected.
    const auto request = [&] {
        std::optional<std::int64_t> sid;
        if (which == QLatin1String("second"))
            sid = sids.at(1);
        else if (which == QLatin1String("new"))
            sid = fresh = createOnServer(QStringLiteral("刚建好的"), QStringLiteral("KDJ_J < 0"));
        // An empty tab in the row becomes a request without a tab, which selects the strategy and
        // opens no editor.
        NavigationRequest r = NavigationRequest::make(CustomScreeningPage::kTarget, {}, {},
                                                      tab.isEmpty() ? std::nullopt : std::optional(tab), sid);
        // Moves the creation time back to give the request its age without waiting. This must come
        // before post(), which hands the request on.
        r.createdAtMs -= ageMs;
        NavigationRequestBus::instance().post(r);
    };
    CustomScreeningPage* page = nullptr;
    if (when == QLatin1String("start")) {
        request();
        page = openPage();
        QVERIFY(waitScanned(page, 1));
    } else {
        page = openPage();
        QVERIFY(waitScanned(page, 1));
        request();
        // When the first starter stays current, nothing new is scanned, so waiting for a second
        // scan would run into the timeout.
        if (current != QLatin1String("first"))
            QVERIFY(waitScanned(page, 2));
    }
    QTest::qWait(200);
    const std::int64_t want = current == QLatin1String("second") ? sids.at(1)
                              : current == QLatin1String("new")  ? fresh
                                                                 : sids.at(0);
    QCOMPARE(page->selected()->sid, want);
    QCOMPARE(scans().last().body["sid"].get<std::int64_t>(), want);
    // A request pending at start-up is honoured before the first scan, so there is one scan and it
    // is already for the requested strategy. A live request to another strategy adds one to the
    // scan made earlier, giving 2.
    QCOMPARE(scans().size(), when == QLatin1String("live") && current != QLatin1String("first") ? 2 : 1);
    // The request was taken: nothing stays pending for a later start-up.
    QVERIFY(!NavigationRequestBus::instance().take(CustomScreeningPage::kTarget));

    CustomStrategyEditorDialog* dialog = page->editorDialog();
    if (editor.isEmpty()) {
        QVERIFY(!dialog);
        return;
    }
    // The dialog may open a moment after the scan has ended, so it is waited for here. Rows
    // without an editor have returned above, after the fixed wait gave a wrong dialog time to
    // appear.
    QTRY_VERIFY(page->editorDialog());
    dialog = page->editorDialog();
    // Refers into the dialog's own configuration, so it is valid only while the dialog is open.
    const StrategyRecord& r = dialog->editorConfig().strategy;
    QVERIFY(dialog->editorConfig().openedFromScreening);
    if (editor == QLatin1String("new-pinned")) {
        // Sid 0 tells the editor to create a strategy. A creation asked for by navigation comes
        // with the pin already set, unlike one from the header's button, which has no uiMeta.
        QCOMPARE(r.sid, 0);
        QVERIFY(r.uiMeta);
        QCOMPARE(*r.uiMeta, (Json{{"pinnedToHome", true}}));
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("新建自定义选股策略"));
    } else {
        QCOMPARE(r.sid, want);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("编辑选股策略条件 · ") + page->selected()->name);
    }
}

// --- The editor dialog -----------------------------------------------------------------------------

void TestCustomScreeningPage::dialogSizes_data()
{
    // The sizes fit 90% of the width kept within 760 to 1320 and 86% of the height kept within 540
    // to 860. For 1000 × 700 that is 900 × 602; for 2000 × 1200 it would be 1800 × 1032, cut to
    // 1320 × 860; for 800 × 600 it would be 720 × 516, raised to 760 × 540.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("panel");
    QTest::newRow("1000 × 700") << QSize(1000, 700) << QSize(900, 602);
    QTest::newRow("2000 × 1200") << QSize(2000, 1200) << QSize(1320, 860);
    QTest::newRow("960 × 540: the minimums") << QSize(960, 540) << QSize(864, 540);
    QTest::newRow("800 × 600: at least 760 wide") << QSize(800, 600) << QSize(760, 540);
}

void TestCustomScreeningPage::dialogSizes()
{
    QFETCH(QSize, window);
    QFETCH(QSize, panel);
    QCOMPARE(CustomStrategyEditorDialog::panelSizeFor(window), panel);
    // The two narrower rows check the calculation alone; the rest, with a real dialog, runs for
    // windows 1000 and 2000 wide.
    if (window.width() < 1000)
        return;
    seedStarters();
    m_fx.window->resize(window);
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    page->openStrategyEditor(page->selected());
    CustomStrategyEditorDialog* dialog = page->editorDialog();
    QVERIFY(dialog);
    // The card reaches its size after the dialog is laid out, so the comparison is repeated until
    // it holds. Its box is in fractions of a pixel and is rounded for this.
    QTRY_COMPARE(dialog->card()->box().size().toSize(), panel);
    QCOMPARE(dialog->hintLabel()->text(), QStringLiteral("修改后点击“保存并选股”即可立即刷新当前选股结果"));
    QVERIFY(dialog->editor());
    // Shows that the dialog holds the real editor, which is there because initTestCase() created
    // the shell's pages. The name is compared as text, so the editor's header is not needed here.
    QCOMPARE(dialog->editor()->metaObject()->className(), "tavo::StrategyEditorView");
    // A click beside the card leaves it open; the close button closes it.
    QTest::qWait(300);
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(300);
    QVERIFY(page->editorDialog() && !dialog->isClosing());
    if (window.width() == 1000) {
        test::saveScreenshot(dialog, QStringLiteral("custom_screening_editor_dialog"));
        test::setTestTheme(true);
        QTest::qWait(200);
        test::saveScreenshot(dialog, QStringLiteral("custom_screening_editor_dialog_dark"));
        test::setTestTheme(false);
    }
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->editorDialog());
}

void TestCustomScreeningPage::saveAndScreenScansOnce()
{
    seedStarters();
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    // Taken before the edit, as the new scan replaces the shown hits.
    const QStringList before = [&] {
        QStringList c;
        for (const ScreeningHit& h : page->shownHits())
            c << h.code;
        return c;
    }();
    page->openStrategyEditor(page->selected());
    CustomStrategyEditorDialog* dialog = page->editorDialog();
    QVERIFY(dialog);
    // What the editor's main button does: save with the no-rescan flag, then hand over.
    StrategyRecord edited = dialog->editorConfig().strategy;
    edited.buyExpr = QStringLiteral("MA5 > MA20 && Volume > VolMA5");
    const int lists = count("GET", "strategy/list");
    // The flag keeps the save itself from scanning. The one new scan must come from
    // onSavedAndScreen() below; if the save scanned too, the total would be 3 instead of 2.
    const StrategyRecord saved = saveThroughService(edited, true);
    QCOMPARE(saved.sid, edited.sid);
    // A plain save keeps the dialog open.
    dialog->editorConfig().onSaved(saved);
    QVERIFY(page->editorDialog());
    dialog->editorConfig().onSavedAndScreen(saved);
    QTRY_VERIFY(!page->editorDialog());
    // Two more list requests are expected after the save and the hand-over, and still just one
    // more scan. Waiting for both reloads first makes sure neither can add a scan after the count.
    QVERIFY(waitLoaded(lists + 2));
    QVERIFY(waitScanned(page, 2));
    QTest::qWait(300);
    QCOMPARE(scans().size(), 2);
    QCOMPARE(page->selected()->buyExpr, edited.buyExpr);
    // The changed condition gives another list.
    QStringList after;
    for (const ScreeningHit& h : page->shownHits())
        after << h.code;
    QVERIFY(after != before);
}

// --- Header ----------------------------------------------------------------------------------------

void TestCustomScreeningPage::headerLooks()
{
    // Leaves the user without strategies. The page then has nothing to scan, so the case waits for
    // the list with waitLoaded(); waitScanned() would time out.
    m_fx.server->strategies().seed(m_user, QStringLiteral("none"));
    CustomScreeningPage* page = openPage();
    QVERIFY(waitLoaded(1));
    CustomStrategyHeader* header = page->strategyHeader();
    QCOMPARE(header->look(), CustomStrategyHeader::Look::Empty);
    QVERIFY(header->notice()->isVisible());
    QCOMPARE(header->notice()->text(), QStringLiteral("暂无自定义选股策略"));
    QVERIFY(header->createButton()->isVisible());
    QCOMPARE(header->createButton()->text(), QStringLiteral("新建"));
    QVERIFY(!header->chip()->isVisible() && !header->editButton()->isVisible());
    QCOMPARE(scans().size(), 0);
    QVERIFY(!page->result().has_value());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("custom_screening_empty"));
    // 新建: the dialog on a new record, not pinned.
    QTest::mouseClick(header->createButton(), Qt::LeftButton);
    QTRY_VERIFY(page->editorDialog());
    QCOMPARE(page->editorDialog()->titleLabel()->text(), QStringLiteral("新建自定义选股策略"));
    QVERIFY(!page->editorDialog()->editorConfig().strategy.uiMeta);
    QCOMPARE(page->editorDialog()->editorConfig().strategy.timeLevel, QStringLiteral("1d"));
    page->editorDialog()->closeNow();
    // Without a strategy a scan is refused with the warning.
    m_fx.presenter->clear();
    page->runScan();
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("请先选择一个有效的自定义策略")});

    // The chip's and the controls' texts.
    StrategyRecord radar(7, QString(), QStringLiteral("一个名字相当长的自定义选股策略用来测试截断"));
    radar.buyExpr = QStringLiteral("MA5 > MA10");
    radar.radarOn = true;
    // An interval of 30 gives the badge "30m". Further down, 7 gives "15m": a value that is not
    // accepted falls back to 15 instead of being shown.
    radar = radar.withUiMeta(Json{{"radarInterval", 30}});
    CustomStrategyChip chip;
    chip.setStrategy(radar);
    QCOMPARE(chip.radarBadgeText(), QStringLiteral("30m"));
    // The chip cuts a long name with an ellipsis so that it fits in 150 pixels, measured in the
    // same font size and weight. The tooltip below must still carry the full name.
    QVERIFY(chip.shownName().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(ThemeTokens::current().bodyFont(13, 600)).horizontalAdvance(chip.shownName()) <= 150);
    const QString summary = strategySummaryText(radar);
    QVERIFY(!summary.isEmpty());
    QCOMPARE(CustomStrategyChip::toolTipFor(radar), radar.name + QStringLiteral("：") + summary);
    QCOMPARE(CustomStrategyChip::toolTipFor(std::nullopt), QStringLiteral("当前选股策略"));
    QCOMPARE(CustomStrategyHeader::editToolTipFor(radar), QStringLiteral("就地调整当前选股策略条件: ") + summary);
    QCOMPARE(CustomStrategyHeader::editToolTipFor(std::nullopt), QStringLiteral("就地调整当前选股策略的条件参数并重新选股"));
    chip.setStrategy(std::nullopt);
    QCOMPARE(chip.nameText(), QStringLiteral("未命名策略"));
    QVERIFY(chip.radarBadgeText().isEmpty());
    StrategyRecord odd = radar.withUiMeta(Json{{"radarInterval", 7}});
    chip.setStrategy(odd);
    QCOMPARE(chip.radarBadgeText(), QStringLiteral("15m"));
}

void TestCustomScreeningPage::chipToolTipShowsMarkupAsWritten()
{
    // A strategy whose name from the server reads as markup: its chip's tooltip shows it as written.
    createOnServer(test::markupName(), QStringLiteral("MA5 > MA10"), true);
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    CustomStrategyChip* chip = page->strategyHeader()->chip();
    QTRY_VERIFY(chip->isVisible());
    // The text is taken from a real hover. Had the name been read as rich text, its tags would
    // have vanished and the text would not start with the name as written.
    const QString shown = test::hoverToolTip(chip, chip->rect().center());
    QVERIFY2(shown.startsWith(test::markupName() + QStringLiteral("：")), qPrintable(shown));
}

void TestCustomScreeningPage::pinAndBacktest()
{
    seedStarters(); // the first starter is pinned, the second is not
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    CustomStrategyHeader* header = page->strategyHeader();
    QVERIFY(page->selected()->isPinnedToHome());
    QVERIFY(!header->pinButton()->isVisible());
    QVERIFY(header->backtestButton()->isVisible());

    // "去回测" with the chart's stock.
    QTRY_VERIFY(page->loader().shownCode().has_value());
    // Empty until a request is seen, so waiting for a value is waiting for the click's effect.
    std::optional<NavigationRequest> posted;
    auto c = connect(&NavigationRequestBus::instance(), &NavigationRequestBus::requested, this,
                     [&](const NavigationRequest& r) { posted = r; });
    QTest::mouseClick(header->backtestButton(), Qt::LeftButton);
    QTRY_VERIFY(posted.has_value());
    QCOMPARE(posted->target.value_or(QString()), QStringLiteral("backtest"));
    QCOMPARE(posted->sid.value_or(0), page->selected()->sid);
    QCOMPARE(posted->code, *page->loader().shownCode());
    QVERIFY(!posted->name.isEmpty());

    // Pinning the unpinned second one: the toast, the control goes, and the list reloads without a scan.
    page->selectStrategy(page->strategies().at(1));
    QVERIFY(waitScanned(page, 2));
    QVERIFY(header->pinButton()->isVisible());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("custom_screening_unpinned"));
    m_fx.presenter->clear();
    const int lists = count("GET", "strategy/list");
    QTest::mouseClick(header->pinButton(), Qt::LeftButton);
    // The pin is saved on the server first, so the current record changes a little after the
    // click.
    QTRY_VERIFY(page->selected()->isPinnedToHome());
    QVERIFY(!header->pinButton()->isVisible());
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("已添加到首页「自定义选股」")});
    QVERIFY(waitLoaded(lists + 1));
    // Still the two scans from before: a pin changes where a strategy is shown and not its buy
    // rule, so the reload must not scan.
    QCOMPARE(scans().size(), 2);
    QVERIFY(page->strategies().at(1).isPinnedToHome());

    // "去回测" with nothing on the chart: empty code and name.
    dev::setDevScanSize(*m_fx.server, 0);
    page->runScan();
    QVERIFY(waitScanned(page, 3));
    QVERIFY(page->shownHits().isEmpty());
    QVERIFY(!page->loader().shownCode());
    // Cleared so that the request from the first click cannot satisfy the wait below.
    posted.reset();
    QTest::mouseClick(header->backtestButton(), Qt::LeftButton);
    QTRY_VERIFY(posted.has_value());
    QCOMPARE(posted->code, QString());
    QCOMPARE(posted->name, QString());
    QCOMPARE(posted->sid.value_or(0), page->selected()->sid);
    // The connected lambda writes to the local variable posted, so the connection has to go before
    // the function ends.
    disconnect(c);
    dev::setDevScanSize(*m_fx.server, std::nullopt);
}

// --- Failed scans ----------------------------------------------------------------------------------

void TestCustomScreeningPage::failedScans_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("toast"); // the start of the page's own toast; empty: none of its own
    // The fault is stored as an int, a type that test data columns already know, and is cast back
    // where it is set.
    QTest::newRow("an error answer") << int(dev::DevServer::Fault::ErrorEnvelope) << QString();
    QTest::newRow("an unreadable answer") << int(dev::DevServer::Fault::WrongType) << QStringLiteral("选股结果解析失败: ");
}

void TestCustomScreeningPage::failedScans()
{
    QFETCH(int, fault);
    QFETCH(QString, toast);
    seedStarters();
    CustomScreeningPage* page = openPage();
    QVERIFY(waitScanned(page, 1));
    // Waits until the chart has candles; otherwise the later check that they are gone would also
    // hold for a chart that never had any.
    QTRY_VERIFY(page->loader().hasCandles());
    m_fx.presenter->clear();
    // Applies to the next scan alone: the last run of this case succeeds without the fault being
    // taken away.
    m_fx.server->addFault(dev::DevServer::Fault(fault), 1, 0, QStringLiteral("strategy/scan"));
    page->runScan();
    // Both conditions together mark the failed end: a run still going has no result either, and an
    // idle page may still show the earlier one.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning() && !page->result().has_value(), 8000);
    QVERIFY(page->shownHits().isEmpty());
    QVERIFY(!page->loader().hasCandles());
    const QStringList toasts = m_fx.presenter->toasts();
    const bool own = std::any_of(toasts.begin(), toasts.end(), [](const QString& t) { return t.startsWith(QStringLiteral("选股结果解析失败")); });
    // Only whether the row's text is empty counts here; the prefix itself is matched above, as the
    // text after it depends on the error. For an error answer the page must not add this toast.
    QCOMPARE(own, !toast.isEmpty());
    // The next run brings the hits back.
    page->runScan();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning() && !page->shownHits().isEmpty(), 8000);
}

// Supplies main() with an application object, which the widgets need. The class is declared in a
// .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestCustomScreeningPage)
#include "tst_custom_screening_page.moc"
