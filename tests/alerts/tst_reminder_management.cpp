// The reminder management dialog, real widgets on the development server, opened through the
// shell's page table: the rule list (the loading mark, the counts, the cards by instrument, the
// class tabs against a swipe, pausing under a refused save, deleting after the question, editing
// and adding) and the trigger-record list (the search by initials, deleting one, clearing all,
// the K-line walk), the one search text across the tabs, the pull to reload and the user record's
// change.
#include "alerts/reminder_task.h"
#include "alerts/ui/clear_logs_dialog.h"
#include "alerts/ui/reminder_list_parts.h"
#include "alerts/ui/alerts_card_dialog.h"
#include "alerts/ui/reminder_log_card.h"
#include "alerts/ui/reminder_log_list.h"
#include "alerts/ui/reminder_management_page.h"
#include "alerts/ui/reminder_rule_list.h"
#include "alerts/ui/reminder_rule_row.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "chart_screen_fixture.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_search_dialog.h"
#include "store/session.h"
#include "store/user_data.h"
#include "support/ui_test_helpers.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/swipe_pager.h"

#include <QLineEdit>
#include <QWheelEvent>
#include <QtTest>

using namespace tavo;

// Drives the reminder dialog the way a user would, with clicks, keys and wheel turns, and checks
// the outcome in up to three places: the widgets, the list's own data, and the server's store or
// request log. Each case runs between init() and cleanup(). Most begin with open(), which hands
// back a page whose rules have loaded, and those about trigger records go on through
// openRecords(). Both give null on a timeout, so a case has to verify the pointer before using it.
// The expected counts rest on the demo user's seeded data: five rules and eight records.
class TstReminderManagement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstOpeningShowsTheMarkThenCardsByInstrument();
    void searchNarrowsPagesNotCountsAndCarriesOver();
    void categoryTabsIgnoreASwipeWhileMoving();
    void sameTabTwiceSendsNothing();
    void pauseFlipsBackWhenRefused();
    void deleteAsksFirst();
    void editAndAddOpenTheReminderDialog();
    void noRulesShowsTheEmptyViewOnEveryPage();
    void pullAndUserRecordReloadQuietly();
    void recordsSearchByInitials();
    void recordDeletedWithoutAsking();
    void clearingEmptiesEveryPage();
    void recordOpensTheKlineWalk();
    void channelSettingsFromEitherTab();

private:
    ReminderManagementPage* open();
    ReminderLogList* openRecords(ReminderManagementPage* page);
    void clickTab(SegmentedTabs* tabs, int index);
    int served(const QString& what) const;
    ReminderGroupCard* card(ReminderRuleList* list, int category, const QString& key) const;
    ReminderRuleRow* row(ReminderRuleList* list, const QString& type) const;
    QList<Json> storedRules();

    // Owns the window, the server and the presenter that collects toasts; set up and torn down
    // around every case, so a change one case makes to the store is not meant to reach the next.
    test::ChartScreenFixture m_fx;
    // Requests in the order served, each as method, space and path. A request refused through an
    // injected fault does not appear here.
    QStringList m_served;
};

void TstReminderManagement::init()
{
    // A failed check in init() makes Qt Test skip the case itself, so no case runs on a half-built
    // fixture.
    QVERIFY(m_fx.setUp({1280, 900}));
    // The session has to be in place before a page opens, since the lists are loaded for the
    // signed-in demo user.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    m_served.clear();
    // The method is kept with the path because loading, saving and deleting rules share
    // app/reminder and differ only in GET, POST and DELETE.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString& method, const QString& path, const Json&) { m_served.append(method + QLatin1Char(' ') + path); });
}

void TstReminderManagement::cleanup()
{
    m_fx.tearDown();
}

// Waits up to 8 s for three things together: the dialog is shown, its opening transition has ended
// and the rules are in. The pointer is looked up again on each poll, and the && chain keeps a null
// one from being used.
ReminderManagementPage* TstReminderManagement::open()
{
    MainShellPages::instance().reminderManagement(m_fx.window.get(), {});
    ReminderManagementPage* page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = test::shownDialog<ReminderManagementPage>()) && page->transitionProgress() >= 1
                                      && !page->ruleList()->isLoading(); },
                         8000))
        return nullptr;
    return page;
}

// Switches with a real click, then waits for both the load and the sideways move to end, so that
// later clicks land on cards that stand still.
ReminderLogList* TstReminderManagement::openRecords(ReminderManagementPage* page)
{
    clickTab(page->tabs(), 1);
    ReminderLogList* logs = page->logList();
    if (!QTest::qWaitFor([&] { return !logs->isLoading() && !page->pager()->isAnimating(); }, 8000))
        return nullptr;
    return logs;
}

// Clicks the middle of the segment, so the tab bar's own hit testing takes part instead of being
// bypassed by a direct call.
void TstReminderManagement::clickTab(SegmentedTabs* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center().toPoint());
}

int TstReminderManagement::served(const QString& what) const
{
    // Counts whole strings only: "GET app/reminder" does not include "GET app/reminder/logs".
    return int(m_served.count(what));
}

// The key is the card's object name, prefix included, because the code alone is ambiguous:
// STK_000001 is a stock and IDX_000001 an index. Null means the class has no such card, which the
// delete case uses as its proof of removal.
ReminderGroupCard* TstReminderManagement::card(ReminderRuleList* list, int category, const QString& key) const
{
    for (ReminderGroupCard* c : list->cardsOf(category))
        if (c->objectName() == key)
            return c;
    return nullptr;
}

// Searches only the class now showing and returns the first row of that type, or null. Cases call
// it again after each change instead of holding on to a row, so they do not depend on the widget
// outliving a refresh of the list.
ReminderRuleRow* TstReminderManagement::row(ReminderRuleList* list, const QString& type) const
{
    for (ReminderGroupCard* c : list->cardsOf(list->currentCategory()))
        for (ReminderRuleRow* r : c->rows())
            if (r->task().type == type)
                return r;
    return nullptr;
}

// Reads the server's store directly, so it shows what was really saved and not what the dialog
// believes.
QList<Json> TstReminderManagement::storedRules()
{
    QList<Json> out;
    for (const dev::DevDocument& d : m_fx.server->store().documents(m_fx.server->users().ensureDemo().id, QStringLiteral("reminder")))
        out.append(d.body);
    return out;
}

// The mark stands alone until the rules arrive; then the counts, and one card per instrument: two
// rules on 600519 in one, the stock and the index on 000001 in two.
void TstReminderManagement::firstOpeningShowsTheMarkThenCardsByInstrument()
{
    // The 800 ms delay keeps the loading state up long enough to be examined. open() is no use
    // here because it returns only after loading has ended.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 800, QStringLiteral("app/reminder$"));
    MainShellPages::instance().reminderManagement(m_fx.window.get(), {});
    ReminderManagementPage* page = nullptr;
    QTRY_VERIFY((page = test::shownDialog<ReminderManagementPage>()));
    ReminderRuleList* list = page->ruleList();
    QTRY_VERIFY(list->loadingMark()->isVisible());
    QVERIFY(list->showsLoadingMarkOnly());
    QVERIFY(!list->categoryTabs()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 8000);
    QVERIFY(!list->showsLoadingMarkOnly());
    QStringList labels;
    for (const auto& e : list->categoryTabs()->entries())
        labels << e.second;
    // The labels count rules, not cards: 600519 has two and the stock 000001 has one, giving 3 for
    // stocks; one ETF and one index rule bring the total to 5.
    QCOMPARE(labels, (QStringList{"全部 (5)", "股票 (3)", "ETF (1)", "指数 (1)"}));
    QTRY_COMPARE(list->cardsOf(0).size(), 4);
    QStringList keys;
    // Joins the card's name with its number of rows, as in STK_600519=2, so one comparison covers
    // grouping, row counts and order.
    for (ReminderGroupCard* c : list->cardsOf(0))
        keys << c->objectName() + QLatin1Char('=') + QString::number(c->rows().size());
    QCOMPARE(keys, (QStringList{"STK_600519=2", "IDX_000001=1", "STK_000001=1", "STK_510300=1"}));
    QCOMPARE(card(list, 0, QStringLiteral("IDX_000001"))->nameLabel()->text(), QStringLiteral("上证指数"));
    QVERIFY(card(list, 0, QStringLiteral("STK_510300"))->etfBadge());
    // The weekly KDJ rule reads without 值; the index rule shows its trigger without ¥ and no period tag.
    ReminderRuleRow* kdj = row(list, QStringLiteral("kdjUp"));
    QCOMPARE(kdj->description()->text(), QStringLiteral("KDJ.J突破 80"));
    QCOMPARE(kdj->periodBadge()->text(), QStringLiteral("周"));
    ReminderRuleRow* sni = row(list, QStringLiteral("sentimentSNI"));
    // isHidden() asks whether the badge itself was hidden. A plain "not visible" would also hold
    // if only some parent were not shown.
    QVERIFY(sni->periodBadge()->isHidden());
    QCOMPARE(sni->triggerChip()->text(), QStringLiteral("已触发 @ 3245.67"));
    QCOMPARE(sni->triggerChip()->changeText(), QStringLiteral("(-1.23%)"));
    QVERIFY(row(list, QStringLiteral("priceHigh"))->triggerChip()->isHidden());
    // The tooltip names what a click would do, so "开启" here means this rule is paused to begin
    // with.
    QCOMPARE(row(list, QStringLiteral("incEvery"))->toggleButton()->toolTipText(), QStringLiteral("点击开启提醒"));
    QVERIFY(list->page(0)->disclaimer()->isVisible());
    test::saveScreenshot(page, QStringLiteral("reminder_management_rules"));
    test::setTestTheme(true);
    test::saveScreenshot(page, QStringLiteral("reminder_management_rules_dark"));
    // Back to the light theme, so that the dark one does not carry over into the cases that
    // follow.
    test::setTestTheme(false);
}

// The search narrows the pages, not the counts, and the records tab filters by the same text.
void TstReminderManagement::searchNarrowsPagesNotCountsAndCarriesOver()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    // A copy taken before typing, to compare the counts with afterwards.
    const auto entries = list->categoryTabs()->entries();
    QCOMPARE(page->searchField()->placeholderText(), QStringLiteral("搜索已添加的股票..."));
    // Of the seeded codes only 600519 contains "600"; 000001 and 510300 do not, so one card of the
    // four remains.
    QTest::keyClicks(page->searchField(), QStringLiteral("600"));
    QCOMPARE(list->categoryTabs()->entries(), entries);
    QTRY_COMPARE(list->cardsOf(0).size(), 1);
    QCOMPARE(list->cardsOf(0).first()->objectName(), QStringLiteral("STK_600519"));
    ReminderLogList* logs = openRecords(page);
    QVERIFY(logs);
    QCOMPARE(page->searchField()->text(), QStringLiteral("600"));
    QCOMPARE(page->searchField()->placeholderText(), QStringLiteral("搜索触发记录 (代码/名称/内容)..."));
    QCOMPARE(page->actionButton()->label(), QStringLiteral("刷新"));
    // Three of the eight records belong to 600519. The text was typed on the other tab and is not
    // entered again here.
    QTRY_COMPARE(logs->cardsOf(0).size(), 3);
    for (ReminderLogCard* c : logs->cardsOf(0))
        QCOMPARE(c->entry().log.code, QStringLiteral("600519"));
    QCOMPARE(logs->categoryTabs()->entries().first().second, QStringLiteral("全部 (8)"));
    // Nothing matches: the empty view says so.
    page->searchField()->setText(QStringLiteral("无此股票"));
    QTRY_VERIFY(logs->page(0)->showsEmptyView());
    QCOMPARE(logs->page(0)->emptyView()->messageLabel()->text(), QStringLiteral("未找到匹配的触发记录"));
}

// A class tab moves the pages over 240 ms; a swipe meanwhile changes nothing.
void TstReminderManagement::categoryTabsIgnoreASwipeWhileMoving()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    clickTab(list->categoryTabs(), 1);
    // Checked without waiting: the class changes within the click itself, and only the movement of
    // the pages takes time.
    QCOMPARE(list->currentCategory(), 1);
    QVERIFY(list->isCategoryAnimating());
    QVERIFY(list->pager()->isAnimating());
    // Were this swipe accepted, the class would go from 1 to 2; the next check expects it still to
    // be 1.
    list->pager()->swipeBy(1);
    QCOMPARE(list->currentCategory(), 1);
    QTRY_VERIFY(!list->isCategoryAnimating());
    QTRY_VERIFY(!list->pager()->isAnimating());
    QCOMPARE(list->pager()->currentIndex(), 1);
    // Two cards for the three stock rules, as both rules on 600519 share one.
    QTRY_COMPARE(list->cardsOf(1).size(), 2); // 600519 and 平安银行
    // A swipe on its own takes its page as the class.
    list->pager()->swipeBy(1);
    QCOMPARE(list->currentCategory(), 2);
    QCOMPARE(list->categoryTabs()->selected().toInt(), 2);
    QTRY_COMPARE(list->cardsOf(2).size(), 1);
}

// The tab already chosen sends nothing; another one reloads its list quietly.
void TstReminderManagement::sameTabTwiceSendsNothing()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    // Counts requests of every kind, so a stray call to any path would show up.
    const int before = int(m_served.size());
    page->switchTab(0);
    // That nothing happens cannot be polled for. The wait runs the event loop, giving an unwanted
    // request time to reach the server and be counted.
    QTest::qWait(100);
    QCOMPARE(int(m_served.size()), before);
    QVERIFY(openRecords(page));
    QTRY_COMPARE(served(QStringLiteral("GET app/reminder/logs")), 1);
    clickTab(page->tabs(), 1);
    QTest::qWait(100);
    QCOMPARE(served(QStringLiteral("GET app/reminder/logs")), 1);
    QVERIFY(page->pager()->page(0)->isHidden());
    // Back to the rules: a quiet reload, the rows stay up.
    clickTab(page->tabs(), 0);
    // One load came from opening the dialog and the second comes from returning to this tab.
    QTRY_COMPARE(served(QStringLiteral("GET app/reminder")), 2);
    QVERIFY(!page->ruleList()->showsLoadingMarkOnly());
}

// Pausing flips the row at once; refused by the server, it flips back and the client says why.
void TstReminderManagement::pauseFlipsBackWhenRefused()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    QTRY_VERIFY(row(list, QStringLiteral("priceHigh")));
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/reminder$"));
    // The delay goes with the refusal: for 400 ms the row can be seen in its flipped state before
    // the answer turns it back.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 400, QStringLiteral("app/reminder$"));
    QTest::mouseClick(row(list, QStringLiteral("priceHigh"))->toggleButton(), Qt::LeftButton);
    // No wait here, because the list's own data must change with the click, ahead of any answer
    // from the server.
    QCOMPARE(list->rules().first().isOn, false);
    QTRY_COMPARE(row(list, QStringLiteral("priceHigh"))->toggleButton()->toolTipText(), QStringLiteral("点击开启提醒"));
    QTRY_VERIFY_WITH_TIMEOUT(list->rules().first().isOn, 5000);
    QTRY_VERIFY(!m_fx.presenter->toasts().isEmpty());
    QTRY_COMPARE(row(list, QStringLiteral("priceHigh"))->toggleButton()->toolTipText(), QStringLiteral("点击暂停提醒"));
    // Accepted: the server keeps it paused (a refused request is not among those served).
    QTest::mouseClick(row(list, QStringLiteral("priceHigh"))->toggleButton(), Qt::LeftButton);
    QTRY_COMPARE(served(QStringLiteral("POST app/reminder")), 1);
    // The default of true makes a rule stored without isOn count as running, so the check passes
    // only if the pause was really written.
    QTRY_VERIFY(!storedRules().first().value("isOn", true));
    QVERIFY(!list->rules().first().isOn);
}

// Delete asks; "取消" keeps the rule, "删除" removes it once the server agreed.
void TstReminderManagement::deleteAsksFirst()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    QTRY_VERIFY(row(list, QStringLiteral("priceLow")));
    QTest::mouseClick(row(list, QStringLiteral("priceLow"))->deleteButton(), Qt::LeftButton);
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = test::shownDialog<ConfirmDialog>()));
    // The angle brackets are part of the match: the label holds rich text, and the question must
    // fill an element by itself, with no words before or after it.
    QVERIFY(ask->contentLabel()->text().contains(QStringLiteral(">确定要删除 平安银行 的这条提醒吗？<")));
    // The button is pressed only after the dialog has finished appearing, so the click does not
    // meet a moving target.
    QTRY_VERIFY(ask->transitionProgress() >= 1);
    test::saveScreenshot(ask, QStringLiteral("reminder_management_delete_question"));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
    QCOMPARE(served(QStringLiteral("DELETE app/reminder")), 0);
    QCOMPARE(list->rules().size(), 5);

    QTest::mouseClick(row(list, QStringLiteral("priceLow"))->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY((ask = test::shownDialog<ConfirmDialog>()));
    QTRY_VERIFY(ask->transitionProgress() >= 1);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // The rule leaves the list only after the server has agreed, which is why the request count
    // and the store can be compared straight afterwards without waiting.
    QTRY_COMPARE(list->rules().size(), 4);
    QCOMPARE(served(QStringLiteral("DELETE app/reminder")), 1);
    QCOMPARE(storedRules().size(), 4);
    // This was the stock's only rule, so its whole card goes, while the index card with the same
    // code has a different key.
    QTRY_VERIFY(!card(list, 0, QStringLiteral("STK_000001")));
    QCOMPARE(list->categoryTabs()->entries().first().second, QStringLiteral("全部 (4)"));
}

// Edit opens the stock's dialog with the rule; a cancelled dialog reloads nothing, a saved one
// reloads. "新提醒" asks for a stock first: no choice, no dialog.
void TstReminderManagement::editAndAddOpenTheReminderDialog()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    QTRY_VERIFY(row(list, QStringLiteral("kdjUp")));
    QTest::mouseClick(row(list, QStringLiteral("kdjUp"))->editButton(), Qt::LeftButton);
    StockReminderConfigDialog* d = nullptr;
    QTRY_VERIFY((d = test::shownDialog<StockReminderConfigDialog>()));
    QCOMPARE(d->state().currentPeriod(), QStringLiteral("102"));
    QTRY_VERIFY(d->rulesLoaded() && d->transitionProgress() >= 1);
    // Read once the dialog has finished loading, so the comparison below covers only what closing
    // it sets off.
    const int loads = served(QStringLiteral("GET app/reminder"));
    d->dismiss();
    QTRY_VERIFY(!test::shownDialog<StockReminderConfigDialog>());
    QTest::qWait(100);
    QCOMPARE(served(QStringLiteral("GET app/reminder")), loads);

    QTest::mouseClick(row(list, QStringLiteral("kdjUp"))->editButton(), Qt::LeftButton);
    QTRY_VERIFY((d = test::shownDialog<StockReminderConfigDialog>()));
    QTRY_VERIFY(d->rulesLoaded() && d->transitionProgress() >= 1);
    UserInfo user;
    user.id = 1;
    user.feishuEnabled = true; // a channel: the save closes without the notice
    Session::setCurrentUser(user);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<StockReminderConfigDialog>());
    // The cancelled dialog added no load and the saved one adds exactly one.
    QTRY_COMPARE(served(QStringLiteral("GET app/reminder")), loads + 1);
    // The session is shared by the whole process, so the user set for the save is taken away
    // again.
    Session::setCurrentUser(std::nullopt);

    QTest::mouseClick(page->actionButton(), Qt::LeftButton);
    StockSearchDialog* search = nullptr;
    QTRY_VERIFY((search = test::shownDialog<StockSearchDialog>()));
    QTRY_VERIFY(search->transitionProgress() >= 1);
    search->dismiss();
    QTRY_VERIFY(!test::shownDialog<StockSearchDialog>());
    QTest::qWait(100);
    QVERIFY(!test::shownDialog<StockReminderConfigDialog>());
}

// With no rule at all every page shows the empty view and the compliance note.
void TstReminderManagement::noRulesShowsTheEmptyViewOnEveryPage()
{
    const qint64 demo = m_fx.server->users().ensureDemo().id;
    // Emptied before the dialog opens, so its very first load already brings no rules.
    m_fx.server->store().replaceDocuments(demo, QStringLiteral("reminder"), {});
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    QCOMPARE(list->categoryTabs()->entries().first().second, QStringLiteral("全部 (0)"));
    for (int c = 0; c < 4; ++c) {
        list->selectCategory(c);
        QTRY_VERIFY(!list->isCategoryAnimating());
        QTRY_VERIFY(list->page(c)->showsEmptyView());
        QVERIFY(list->page(c)->disclaimer()->isVisible());
        QCOMPARE(list->page(c)->emptyView()->messageLabel()->text(), QStringLiteral("暂无提醒任务"));
    }
    test::saveScreenshot(page, QStringLiteral("reminder_management_no_rules"));
}

// A pull at the top and a change of the user record reload without the mark.
void TstReminderManagement::pullAndUserRecordReloadQuietly()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderRuleList* list = page->ruleList();
    ReminderCategoryPage* first = list->page(0);
    QTRY_VERIFY(first->isVisible());
    const int loads = served(QStringLiteral("GET app/reminder"));
    const QPoint at = first->viewport()->rect().center();
    for (int i = 0; i < 3; ++i) {
        // An angle delta of +120 is one wheel notch upwards. The list is already at its top, so
        // the three notches cannot scroll it and count as a pull.
        QWheelEvent wheel(at, first->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(first->viewport(), &wheel);
    }
    // sendEvent() delivers directly, so the refresh must already be under way when the loop ends.
    QVERIFY(first->isRefreshing());
    QTRY_COMPARE(served(QStringLiteral("GET app/reminder")), loads + 1);
    QVERIFY(!list->showsLoadingMarkOnly());
    QTRY_VERIFY(!first->isRefreshing());
    // Stands for a change of the user record and needs no gesture. With the pull's reload before
    // it, the total comes to loads + 2.
    UserData::userRevision().bump();
    QTRY_COMPARE(served(QStringLiteral("GET app/reminder")), loads + 2);
    QVERIFY(!list->showsLoadingMarkOnly());
}

// The records' search takes the name's initials, not its full pinyin.
void TstReminderManagement::recordsSearchByInitials()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderLogList* logs = openRecords(page);
    QVERIFY(logs);
    QTRY_COMPARE(logs->cardsOf(0).size(), 8);
    test::saveScreenshot(page, QStringLiteral("reminder_management_records"));
    // The radar's title and text cleaned, the index record's tag and trigger.
    for (ReminderLogCard* c : logs->cardsOf(0)) {
        // Records are picked by their raw title, still with its symbol and bracketed prefix; the
        // label on the card must show only the remainder.
        if (c->entry().log.title == QStringLiteral("📡 [量化雷达] 突破买点")) {
            QCOMPARE(c->titleLabel()->text(), QStringLiteral("突破买点"));
            QVERIFY(c->openLink());
        }
        if (c->entry().log.subType == QStringLiteral("sentimentSNI")) {
            QCOMPARE(c->sideBadge()->text(), QStringLiteral("指数"));
            QCOMPARE(c->triggerChip()->text(), QStringLiteral("触发点位 3245.67"));
            QCOMPARE(c->triggerChip()->changeText(), QStringLiteral("(-1.23%)"));
            QVERIFY(!c->openLink());
        }
    }
    // The initials of 贵州茅台 (gui zhou mao tai), which has three records. The full syllables
    // "guizhou" tried next must find none.
    QTest::keyClicks(page->searchField(), QStringLiteral("gzmt"));
    QTRY_COMPARE(logs->cardsOf(0).size(), 3);
    page->searchField()->setText(QStringLiteral("guizhou"));
    QTRY_VERIFY(logs->page(0)->showsEmptyView());
    QCOMPARE(logs->categoryTabs()->entries().first().second, QStringLiteral("全部 (8)"));
}

// A card's close button deletes at once, no question asked.
void TstReminderManagement::recordDeletedWithoutAsking()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderLogList* logs = openRecords(page);
    QVERIFY(logs);
    QTRY_COMPARE(logs->cardsOf(0).size(), 8);
    // The id is copied before the click, since the card may be gone by the time the store is
    // checked.
    const std::int64_t id = logs->cardsOf(0).first()->entry().log.id;
    QTest::mouseClick(logs->cardsOf(0).first()->closeButton(), Qt::LeftButton);
    QTRY_COMPARE(logs->records().size(), 7);
    QVERIFY(!test::shownDialog<ConfirmDialog>());
    QVERIFY(!test::shownDialog<ClearLogsDialog>());
    // Records are stored under their id written as text, hence the conversion.
    QVERIFY(!m_fx.server->store().document(m_fx.server->users().ensureDemo().id, QStringLiteral("reminder_log"), QString::number(id)));
    QTRY_COMPARE(logs->cardsOf(0).size(), 7);
}

// "清空记录" asks; "清空" empties every page and the chip goes.
void TstReminderManagement::clearingEmptiesEveryPage()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderLogList* logs = openRecords(page);
    QVERIFY(logs);
    QVERIFY(logs->clearChip()->isVisible());
    QTest::mouseClick(logs->clearChip(), Qt::LeftButton);
    ClearLogsDialog* ask = nullptr;
    QTRY_VERIFY((ask = test::shownDialog<ClearLogsDialog>()));
    QTRY_VERIFY(ask->transitionProgress() >= 1);
    test::saveScreenshot(ask, QStringLiteral("reminder_management_clear_question"));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<ClearLogsDialog>());
    QCOMPARE(logs->records().size(), 8);
    QTest::mouseClick(logs->clearChip(), Qt::LeftButton);
    QTRY_VERIFY((ask = test::shownDialog<ClearLogsDialog>()));
    QTRY_VERIFY(ask->transitionProgress() >= 1);
    QTest::mouseClick(ask->clearButton(), Qt::LeftButton);
    QTRY_VERIFY(logs->records().isEmpty());
    QVERIFY(!logs->clearChip()->isVisible());
    QTRY_VERIFY(logs->page(0)->showsEmptyView());
    // Starts at 1 because the page of class 0 was checked just above.
    for (int c = 1; c < 4; ++c) {
        logs->selectCategory(c);
        QTRY_VERIFY(!logs->isCategoryAnimating());
        QTRY_VERIFY(logs->page(c)->showsEmptyView());
    }
    QCOMPARE(logs->page(3)->emptyView()->messageLabel()->text(), QStringLiteral("暂无提醒触发记录"));
    QVERIFY(m_fx.server->store().documents(m_fx.server->users().ensureDemo().id, QStringLiteral("reminder_log")).isEmpty());
}

// Three openable records of 600519 and one of 平安银行: the K-line walks two stocks, starting at
// the pressed record's code; a record that cannot open ignores the press.
void TstReminderManagement::recordOpensTheKlineWalk()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    ReminderLogList* logs = openRecords(page);
    QVERIFY(logs);
    QTRY_COMPARE(logs->cardsOf(0).size(), 8);
    ReminderLogCard* pingan = nullptr;
    ReminderLogCard* index = nullptr;
    for (ReminderLogCard* c : logs->cardsOf(0)) {
        if (c->entry().log.name == QStringLiteral("平安银行"))
            pingan = c;
        if (c->entry().log.name == QStringLiteral("上证指数"))
            index = c;
    }
    QVERIFY(pingan && index);
    // The point is in the card's own coordinates and measured from its height, so the press falls
    // 10 px above the bottom edge however tall the card is.
    QTest::mouseClick(index, Qt::LeftButton, {}, QPoint(20, index->height() - 10));
    QTest::qWait(200);
    QVERIFY(!test::shownDialog<StockKlineDialog>());
    QTest::mouseClick(pingan, Qt::LeftButton, {}, QPoint(20, pingan->height() - 10));
    StockKlineDialog* kline = nullptr;
    QTRY_VERIFY((kline = test::shownDialog<StockKlineDialog>()));
    // The three records of 600519 become one entry, and the index record is left out although it
    // shares the code 000001. The pressed stock is therefore second, at index 1 counting from 0.
    QCOMPARE(kline->stocks(), (QList<StockRef>{{QStringLiteral("600519"), QStringLiteral("贵州茅台")},
                                               {QStringLiteral("000001"), QStringLiteral("平安银行")}}));
    QCOMPARE(kline->index(), 1);
    QCOMPARE(kline->code(), QStringLiteral("000001"));
}

// "提醒配置" opens the channel settings from either tab and leaves the tab as it was.
void TstReminderManagement::channelSettingsFromEitherTab()
{
    ReminderManagementPage* page = open();
    QVERIFY(page);
    QVERIFY(openRecords(page));
    QTest::mouseClick(page->channelButton(), Qt::LeftButton);
    // Looks the dialog up by object name among the top-level windows. The visibility test matters
    // because a closed dialog can remain in that list until it is deleted.
    auto settings = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("NotificationChannelSettings") && w->isVisible())
                return w;
        // The cast gives both returns the type QWidget*, which the lambda needs to deduce its
        // return type.
        return static_cast<QWidget*>(nullptr);
    };
    QTRY_VERIFY(settings());
    QCOMPARE(page->currentTab(), 1);
    // The cast is unchecked and relies on the widget of that name being a BarrierDialog.
    static_cast<BarrierDialog*>(settings())->dismiss();
    QTRY_VERIFY(!settings());
    page->switchTab(0);
    QTest::mouseClick(page->channelButton(), Qt::LeftButton);
    QTRY_VERIFY(settings());
    QCOMPARE(page->currentTab(), 0);
}

// Creates the application object and runs the private slots in the order they are declared. The
// moc file has to be included after it because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(TstReminderManagement)
#include "tst_reminder_management.moc"
