// The per-instrument reminder dialog, real widgets on the development server: the lines an index
// and a stock dialog offer, the merge of the stored rules with the rule it was opened from, the
// checks before saving and the page they switch to, defaults, the monitoring window on every rule,
// what a save sends, the notice without a delivery channel, and a save that partly fails.
#include "account/auth_service.h"
#include "alerts/ui/monitoring_window_dialog.h"
#include "alerts/ui/no_channel_notice.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "chart_screen_fixture.h"
#include "config/app_config_store.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "store/session.h"
#include "support/ui_test_helpers.h"
#include "tools/devserver/config_documents.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/swipe_pager.h"
#include "widgets/ui/toggle_switch.h"

#include <QPushButton>
#include <QtTest>

using namespace tavo;

// Each test opens the dialog through open(), drives it with mouse and key events and then looks in
// up to three places: the dialog's own state and widgets, the requests recorded in m_served, and
// the rules in the development server's store. Fixture, session and records are renewed for each
// data row by init and cleanup, so a rule saved by one test must not be expected by another. The
// tests depend on the rules the demo account starts with.
class TstStockReminderConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void linesOfEachDialog_data();
    void linesOfEachDialog();
    void storedRulesMergeWithTheOpeningTask();
    void checksBeforeSaving_data();
    void checksBeforeSaving();
    void lettersOnAnOffLineDoNotBlock();
    void switchingOnFillsTheDefault();
    void windowOnEveryRuleAndTheReset();
    void storedRuleSwitchedOffIsPaused();
    void noticeWithoutAChannel_data();
    void noticeWithoutAChannel();
    void partlyFailedSaveStaysOpenAndRetriesWithoutDuplicates();
    void swipeDuringThePageAnimationIsIgnored();
    void stockMenuOpensTheDialog();

private:
    // Returns null when the dialog does not get ready in time, so callers check the pointer before
    // using it.
    StockReminderConfigDialog* open(const QString& code, const QString& name, const std::optional<ReminderTask>& task = {});
    // Shows the line's page through the period selector, switches it on and types the value.
    void turnOn(StockReminderConfigDialog* d, const QString& type, const QString& period, const QString& value = {});
    void choosePeriod(StockReminderConfigDialog* d, const QString& period);
    // A delivery channel on the user's record, so a save closes without the notice.
    void withChannel();
    // The bodies come in the order the server handled them.
    QList<Json> savedBodies() const;
    int rulesOf(const QString& code);
    std::optional<Json> storedRule(const QString& code, const QString& type, const QString& klt);

    test::ChartScreenFixture m_fx;
    // Filled by the connection made in init. A test that saves twice has to clear it in between,
    // or the second check also counts the first save.
    QList<QPair<QString, Json>> m_served; // method path, body
    // Empty while the dialog has not reported back, then true for a completed save and false for a
    // cancel. The empty state lets a test prove that a refused save did not end the dialog.
    std::optional<bool> m_finished;
};

// The order matters: the server comes with the fixture, and the token and the connection both need
// it.
void TstStockReminderConfig::init()
{
    QVERIFY(m_fx.setUp({1280, 860}));
    // Signs in as the demo user, the same account whose documents rulesOf and storedRule read
    // back.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    // The configuration store is a singleton and outlives a single test. Without the reset, a row
    // that applied the server's schema would leave five index lines to a row that expects four.
    AppConfigStore::instance().resetForTests();
    m_served.clear();
    m_finished.reset();
    // Method and path are joined by one space, the form that savedBodies compares with: "POST
    // app/reminder".
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this, [this](const QString& method, const QString& path, const Json& body) {
        m_served.append({method + QLatin1Char(' ') + path, body});
    });
}

void TstStockReminderConfig::cleanup()
{
    AppConfigStore::instance().resetForTests();
    // withChannel may have put a user with a delivery channel here. If it stayed,
    // noticeWithoutAChannel would save without seeing its notice.
    Session::setCurrentUser(std::nullopt);
    m_fx.tearDown();
}

// Opens the dialog as the application does, optionally from a given rule, and returns it once it
// can be operated.
StockReminderConfigDialog* TstStockReminderConfig::open(const QString& code, const QString& name, const std::optional<ReminderTask>& task)
{
    auto* d = showReminderEditDialog(m_fx.window.get(), code, name, task, [this](bool saved) { m_finished = saved; });
    // Both conditions are needed. Before the rules arrive the lines lack their stored values, and
    // during the opening transition a click could miss its target. The result is a null pointer
    // and not a QVERIFY, because that macro returns without a value and cannot be used in a
    // function that has to return one.
    if (!QTest::qWaitFor([d] { return d->rulesLoaded() && d->transitionProgress() >= 1; }, 5000))
        return nullptr;
    return d;
}

// Goes through the period selector like a user, not through the state, so selector, state and
// pager are all exercised. Asking for the period already shown does nothing and waits for nothing.
void TstStockReminderConfig::choosePeriod(StockReminderConfigDialog* d, const QString& period)
{
    if (d->state().currentPeriod() == period)
        return;
    const int page = StockReminderConfigState::pageOfPeriod(period);
    QTest::mouseClick(d->periodTabs(), Qt::LeftButton, {}, d->periodTabs()->segmentRect(page).center().toPoint());
    // The switch and the page animation are waited for separately, since the next click needs a
    // resting page. A failure here records the error but leaves only this helper; the calling test
    // carries on.
    QVERIFY(QTest::qWaitFor([d] { return !d->isSwitching() && !d->pager()->isAnimating(); }, 3000));
}

void TstStockReminderConfig::turnOn(StockReminderConfigDialog* d, const QString& type, const QString& period, const QString& value)
{
    // An index dialog has a single page and no selector, so there is nothing to choose.
    if (d->periodTabs())
        choosePeriod(d, period);
    // The period is part of the lookup because one type can have a line on several pages, such as
    // incEvery on the daily and the weekly one.
    ReminderItemLine* line = d->lineOf(type, period);
    QVERIFY2(line, qPrintable(type + period));
    // Simulated clicks go straight to the widget, so they would not reveal that the line lies on a
    // hidden page.
    QVERIFY(line->isVisible());
    // The click toggles, so the line must be off beforehand. On a line that is already on it would
    // do the opposite, which the next check catches.
    QTest::mouseClick(line->switchButton(), Qt::LeftButton);
    QVERIFY(line->switchButton()->isChecked());
    // A null value means that the field is left alone. An empty one passes this test but types
    // nothing, so the field keeps what switching on put there.
    if (!value.isNull()) {
        line->valueField()->setFocus();
        // Selecting first makes the typed text replace a filled-in default; otherwise the digits
        // would be added to it.
        line->valueField()->selectAll();
        QTest::keyClicks(line->valueField(), value);
    }
}

// One enabled channel is enough for a save to close the dialog directly. It has to be set before
// saving, and cleanup removes it again.
void TstStockReminderConfig::withChannel()
{
    UserInfo user;
    user.id = 1;
    user.feishuEnabled = true;
    Session::setCurrentUser(user);
}

// Picks the rule saves out of everything the server handled. The requests that load the rules use
// another method or path and are skipped, so the size is the number of saves sent.
QList<Json> TstStockReminderConfig::savedBodies() const
{
    QList<Json> out;
    for (const auto& [what, body] : m_served)
        if (what == QLatin1String("POST app/reminder"))
            out.append(body);
    return out;
}

// Counts in the server's store, independent of what the dialog believes. The code alone is
// compared, so for 000001 the stock's and the index's rules would be added together.
int TstStockReminderConfig::rulesOf(const QString& code)
{
    int n = 0;
    for (const dev::DevDocument& doc : m_fx.server->store().documents(m_fx.server->users().ensureDemo().id, QStringLiteral("reminder")))
        n += doc.body.value("code", std::string()) == code.toStdString() ? 1 : 0;
    return n;
}

// Type and klt are needed besides the code, because one instrument can hold several rules. The
// result is empty when nothing matches.
std::optional<Json> TstStockReminderConfig::storedRule(const QString& code, const QString& type, const QString& klt)
{
    for (const dev::DevDocument& doc : m_fx.server->store().documents(m_fx.server->users().ensureDemo().id, QStringLiteral("reminder")))
        if (doc.body.value("code", std::string()) == code.toStdString() && doc.body.value("type", std::string()) == type.toStdString()
            && doc.body.value("klt", std::string()) == klt.toStdString())
            return doc.body;
    return std::nullopt;
}

// The counts are written per page: "20,13,13" is a dialog with daily, weekly and monthly pages,
// "4" one with a single page. Two rows share the code 000001, so only the name can tell the index
// from the stock.
void TstStockReminderConfig::linesOfEachDialog_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("serverSchema"); // the development server's configuration applied
    QTest::addColumn<QString>("counts");    // lines per page
    QTest::addColumn<QString>("firstKeys");
    QTest::newRow("上证指数") << "000001" << "上证指数" << false << "4" << "indexDeepV,sentimentOversold,sentimentOverbought,sentimentSNI";
    QTest::newRow("平安银行") << "000001" << "平安银行" << false << "20,13,13" << "priceHigh,priceLow,incEvery,decEvery";
    QTest::newRow("创业板指") << "399006" << "创业板指" << false << "4" << "indexDeepV,sentimentOversold,sentimentOverbought,sentimentSNI";
    QTest::newRow("沪深300 counts as a stock here") << "000300.SH" << "沪深300" << false << "20,13,13"
                                                    << "priceHigh,priceLow,incEvery,decEvery";
    QTest::newRow("an ETF") << "510300" << "沪深300ETF" << false << "20,13,13" << "priceHigh,priceLow,incEvery,decEvery";
    // The server's schema brings a fifth line, themePulseInflow, in second place. That pushes
    // sentimentSNI out of the first four keys, which is why it is missing from the expected list.
    QTest::newRow("上证指数, server schema") << "000001" << "上证指数" << true << "5"
                                            << "indexDeepV,themePulseInflow,sentimentOversold,sentimentOverbought";
}

void TstStockReminderConfig::linesOfEachDialog()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, serverSchema);
    QFETCH(QString, counts);
    QFETCH(QString, firstKeys);
    if (serverSchema)
        QVERIFY(AppConfigStore::instance().parse(dev::appConfigDocument()));
    // The schema has been applied by now, so the dialog is built from it.
    StockReminderConfigDialog* d = open(code, name);
    QVERIFY(d);
    const QStringList perPage = counts.split(QLatin1Char(','));
    // One comparison covers both directions: the selector must be missing with one page and
    // present with several.
    QCOMPARE(d->periodTabs() == nullptr, perPage.size() == 1);
    QCOMPARE(d->pager()->count(), perPage.size());
    QStringList got;
    for (const QString& p : d->state().periods())
        got << QString::number(d->state().itemsOfPeriod(p).size());
    QCOMPARE(got.join(QLatin1Char(',')), counts);
    QStringList keys;
    // The state returns indices into its item list, not the items, so the keys need the second
    // lookup.
    for (int i : d->state().itemsOfPeriod(QStringLiteral("101")).mid(0, 4))
        keys << d->state().items().at(i).definition.key;
    QCOMPARE(keys.join(QLatin1Char(',')), firstKeys);
    QCOMPARE(d->titleLabel()->text(), name + QStringLiteral(" (") + code + QStringLiteral(") 提醒设置"));
    QCOMPARE(d->windowLabel()->text(), QStringLiteral("全天 (默认)"));
    // The price steps exist on the weekly and monthly pages under different words, while priceHigh
    // has no weekly line. An index dialog has neither page, hence the condition.
    if (perPage.size() == 3) {
        // The weekly page holds the price steps in its own words.
        QCOMPARE(d->lineOf(QStringLiteral("incEvery"), QStringLiteral("102"))->labelText()->text(), QStringLiteral("本周价格每上涨"));
        QCOMPARE(d->lineOf(QStringLiteral("decEvery"), QStringLiteral("103"))->labelText()->text(), QStringLiteral("本月价格每下跌"));
        QVERIFY(!d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("102")));
        QCOMPARE(d->periodTabs()->entries().at(1).second, QStringLiteral("周线提醒"));
    }
    test::saveScreenshot(d, QStringLiteral("reminder_config_") + QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')));
    if (name == QStringLiteral("平安银行")) {
        // The theme applies to the whole application, so it is set back at once; the rows that
        // follow would otherwise be captured dark.
        test::setTestTheme(true);
        test::saveScreenshot(d, QStringLiteral("reminder_config_dark"));
        test::setTestTheme(false);
    }
    d->closeNow();
}

// The demo account keeps priceHigh (1800) and a weekly kdjUp (80) on 600519: they are merged, and
// the rule the dialog was opened from wins over the server's copy of it.
void TstStockReminderConfig::storedRulesMergeWithTheOpeningTask()
{
    // Starting from the server's own copy keeps its identity, so the dialog has to recognise the
    // opening rule as the stored one and not as a further rule.
    const std::optional<Json> stored = storedRule(QStringLiteral("600519"), QStringLiteral("priceHigh"), QStringLiteral("101"));
    QVERIFY(stored);
    ReminderTask task = ReminderTask::fromMap(*stored);
    // The value differs from the stored 1800 on purpose: the field shows which of the two copies
    // won.
    task.value = 1900;
    task.startTime = QStringLiteral("14:30");
    task.endTime = QStringLiteral("15:00");
    StockReminderConfigDialog* d = open(QStringLiteral("600519"), QStringLiteral("贵州茅台"), task);
    QVERIFY(d);
    ReminderItemLine* price = d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("101"));
    QCOMPARE(price->valueField()->text(), QStringLiteral("1900"));
    QVERIFY(price->switchButton()->isChecked());
    ReminderItemLine* kdj = d->lineOf(QStringLiteral("kdjUp"), QStringLiteral("102"));
    QCOMPARE(kdj->valueField()->text(), QStringLiteral("80"));
    QVERIFY(kdj->switchButton()->isChecked());
    // The window was set on the opening rule only, so this shows that the dialog takes its common
    // window from there.
    QCOMPARE(d->windowLabel()->text(), QStringLiteral("14:30 - 15:00"));
    // The daily priceHigh and the weekly kdjUp make two. The selector splits the same total by
    // page, and a page with nothing on shows its plain name instead of a zero.
    QCOMPARE(d->footerLabel()->text(), QStringLiteral("已开启 2 项提醒"));
    QCOMPARE(d->periodTabs()->entries().at(0).second, QStringLiteral("日线 (1)"));
    QCOMPARE(d->periodTabs()->entries().at(1).second, QStringLiteral("周线 (1)"));
    QCOMPARE(d->periodTabs()->entries().at(2).second, QStringLiteral("月线提醒"));
    test::saveScreenshot(d, QStringLiteral("reminder_config_merged"));
    d->closeNow();

    // 000001 is two instruments: each dialog takes only the rules of its own class.
    d = open(QStringLiteral("000001"), QStringLiteral("平安银行"));
    QVERIFY(d);
    QCOMPARE(d->lineOf(QStringLiteral("priceLow"), QStringLiteral("101"))->valueField()->text(), QStringLiteral("10.5"));
    // The count of one matters as much as the value: the other instrument's rule under the same
    // code must not slip in, here or in the index dialog below.
    QCOMPARE(d->state().enabledCount(), 1);
    d->closeNow();
    d = open(QStringLiteral("000001"), QStringLiteral("上证指数"));
    QVERIFY(d);
    QCOMPARE(d->lineOf(QStringLiteral("sentimentSNI"), QStringLiteral("101"))->valueField()->text(), QStringLiteral("20"));
    QCOMPARE(d->state().enabledCount(), 1);
    d->closeNow();

    // Opened from a weekly rule: on the weekly page.
    const std::optional<Json> weekly = storedRule(QStringLiteral("600519"), QStringLiteral("kdjUp"), QStringLiteral("102"));
    d = open(QStringLiteral("600519"), QStringLiteral("贵州茅台"), ReminderTask::fromMap(*weekly));
    QVERIFY(d);
    // State, pager and selector each hold the period, so all three are checked. They have to agree
    // right after opening, without a click.
    QCOMPARE(d->state().currentPeriod(), QStringLiteral("102"));
    QCOMPARE(d->pager()->currentIndex(), 1);
    QCOMPARE(d->periodTabs()->selected().toString(), QStringLiteral("102"));
    d->closeNow();
}

// An empty toast marks the row that must be saved; each other row must be refused. The warnings
// name the page in brackets for weekly and monthly lines and leave it out for daily ones.
void TstStockReminderConfig::checksBeforeSaving_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("toast"); // empty: the save goes ahead
    QTest::newRow("weekly step above 50") << "300750" << "宁德时代" << "incEvery" << "102" << "60"
                                          << "「[周线] 价格每上涨」数值需在 1% ~ 50% 范围内";
    QTest::newRow("monthly step below 1") << "300750" << "宁德时代" << "decEvery" << "103" << "0.5"
                                          << "「[月线] 价格每下跌」数值需在 1% ~ 50% 范围内";
    // The bounds are inclusive: -100 is saved, and -100.5 in the next row is refused.
    QTest::newRow("SNI at its bound") << "399001" << "深证成指" << "sentimentSNI" << "101" << "-100" << "";
    QTest::newRow("SNI past its bound") << "399001" << "深证成指" << "sentimentSNI" << "101" << "-100.5"
                                        << "「指数净情绪(SNI)临界值」数值需在 -100% ~ 100% 范围内";
    QTest::newRow("letters on a line that is on") << "300750" << "宁德时代" << "priceHigh" << "101" << "abc"
                                                 << "请为「价格上涨到」输入有效数值";
    // No text is typed here. The field is empty because switching kdjDown on fills in no value.
    QTest::newRow("empty field") << "300750" << "宁德时代" << "kdjDown" << "103" << "" << "请为「[月线] KDJ.J跌破」输入有效数值";
}

// A value that is not a number, or outside its range, stops the save before any request, on the
// page of the line, with the warning assembled from its pieces.
void TstStockReminderConfig::checksBeforeSaving()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, period);
    QFETCH(QString, value);
    QFETCH(QString, toast);
    // Without a channel the accepted row would stop at the notice and the dialog would not finish.
    withChannel();
    StockReminderConfigDialog* d = open(code, name);
    QVERIFY(d);
    turnOn(d, type, period, value);
    // Going back to the daily page makes the later check meaningful: if the save did not turn to
    // the faulty line's page, the period would still be "101".
    if (d->periodTabs())
        choosePeriod(d, QStringLiteral("101"));
    const int before = int(savedBodies().size());
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    if (toast.isEmpty()) {
        QTRY_VERIFY(m_finished.has_value());
        QVERIFY(*m_finished);
        QCOMPARE(savedBodies().size(), before + 1);
        QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("保存成功"));
        return;
    }
    // No waiting here: the check runs within the click, before anything is sent.
    QCOMPARE(m_fx.presenter->toasts().last(), toast);
    QCOMPARE(m_fx.presenter->events.last().kind, ToastKind::Warning);
    QCOMPARE(d->state().currentPeriod(), period);
    // The state changes at once but the pager slides there, so its index is polled. An index
    // dialog has only page 0.
    QTRY_COMPARE(d->pager()->currentIndex(), d->periodTabs() ? StockReminderConfigState::pageOfPeriod(period) : 0);
    // A request that must not happen cannot be waited for, so the test gives a wrongly sent one
    // time to arrive before it counts.
    QTest::qWait(300);
    QCOMPARE(savedBodies().size(), before);
    QVERIFY(!d->isClosing());
    QVERIFY(!m_finished.has_value());
    if (period == QLatin1String("102"))
        test::saveScreenshot(d, QStringLiteral("reminder_config_warning_weekly"));
    d->closeNow();
}

// Letters typed on a line that is then switched off block nothing: the line is not saved, and
// with nothing on and nothing stored the save sends nothing and still closes with true.
void TstStockReminderConfig::lettersOnAnOffLineDoNotBlock()
{
    withChannel();
    StockReminderConfigDialog* d = open(QStringLiteral("300750"), QStringLiteral("宁德时代"));
    QVERIFY(d);
    turnOn(d, QStringLiteral("priceHigh"), QStringLiteral("101"), QStringLiteral("abc"));
    ReminderItemLine* line = d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("101"));
    // The second click switches the line off again while the letters stay in its field.
    QTest::mouseClick(line->switchButton(), Qt::LeftButton);
    QVERIFY(!line->switchButton()->isChecked());
    // An off line takes no input.
    line->valueField()->setFocus();
    QTest::keyClicks(line->valueField(), QStringLiteral("9"));
    // The text is still abc and not abc9, so the disabled field ignored the key. The save that
    // follows meets the same invalid text, which shows that the check skips lines that are off.
    QCOMPARE(line->valueField()->text(), QStringLiteral("abc"));
    QVERIFY(!line->valueField()->isEnabled());
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_finished.has_value());
    QVERIFY(*m_finished);
    QVERIFY(savedBodies().isEmpty());
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("保存成功"));
}

// Three sources of a default: the built-in configuration gives indexDeepV 1.3, the server's
// document gives themePulseInflow 5, and priceHigh has none because a price target depends on the
// stock.
void TstStockReminderConfig::switchingOnFillsTheDefault()
{
    StockReminderConfigDialog* d = open(QStringLiteral("399001"), QStringLiteral("深证成指"));
    QVERIFY(d);
    turnOn(d, QStringLiteral("indexDeepV"), QStringLiteral("101"));
    QCOMPARE(d->lineOf(QStringLiteral("indexDeepV"), QStringLiteral("101"))->valueField()->text(), QStringLiteral("1.3"));
    d->closeNow();
    // Applied between two dialogs, as themePulseInflow has no line without the server's schema.
    QVERIFY(AppConfigStore::instance().parse(dev::appConfigDocument()));
    d = open(QStringLiteral("399001"), QStringLiteral("深证成指"));
    QVERIFY(d);
    turnOn(d, QStringLiteral("themePulseInflow"), QStringLiteral("101"));
    QCOMPARE(d->lineOf(QStringLiteral("themePulseInflow"), QStringLiteral("101"))->valueField()->text(), QStringLiteral("5"));
    d->closeNow();
    d = open(QStringLiteral("300750"), QStringLiteral("宁德时代"));
    QVERIFY(d);
    turnOn(d, QStringLiteral("priceHigh"), QStringLiteral("101"));
    // The field stays empty, so the user has to enter a price before the save can pass.
    QCOMPARE(d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("101"))->valueField()->text(), QString());
    d->closeNow();
}

// A chosen window goes with every saved rule; the reset sends rules without window keys; a click
// beside the window dialog changes nothing.
void TstStockReminderConfig::windowOnEveryRuleAndTheReset()
{
    withChannel();
    StockReminderConfigDialog* d = open(QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    QVERIFY(d);
    QTest::mouseClick(d->windowButton(), Qt::LeftButton);
    MonitoringWindowDialog* w = nullptr;
    // The extra parentheses keep the assignment as one expression, so each poll of the macro
    // stores the latest result and w is set when it succeeds.
    QTRY_VERIFY((w = test::shownDialog<MonitoringWindowDialog>()));
    QTRY_VERIFY(w->transitionProgress() >= 1);
    QCOMPARE(w->choiceButtons().size(), 5);
    QCOMPARE(w->choiceButtons().at(0)->text(), QStringLiteral("全天 (默认 09:30-15:00)"));
    test::saveScreenshot(w, QStringLiteral("reminder_monitoring_window"));
    // The point (5, 5) is in the corner of the barrier, away from the dialog in its middle.
    QTest::mouseClick(w->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!test::shownDialog<MonitoringWindowDialog>());
    QCOMPARE(d->windowLabel()->text(), QStringLiteral("全天 (默认)"));

    QTest::mouseClick(d->windowButton(), Qt::LeftButton);
    QTRY_VERIFY((w = test::shownDialog<MonitoringWindowDialog>()));
    QTest::mouseClick(w->choiceButtons().at(3), Qt::LeftButton); // 尾盘
    QTRY_COMPARE(d->windowLabel()->text(), QStringLiteral("14:30 - 15:00"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_finished.has_value());
    QList<Json> bodies = savedBodies();
    // No rule was edited, yet both stored ones are sent: the window belongs to the whole dialog,
    // so changing it concerns each rule that is on.
    QCOMPARE(bodies.size(), 2);
    for (const Json& b : bodies) {
        // The empty fallback makes a missing key fail like a wrong time.
        QCOMPARE(b.value("startTime", std::string()), std::string("14:30"));
        QCOMPARE(b.value("endTime", std::string()), std::string("15:00"));
    }

    // Opened again, the stored window shows; the reset saves the whole day.
    m_finished.reset();
    // Both records are emptied before the second round. An old result would satisfy the wait at
    // once, and the first two bodies would be counted again.
    m_served.clear();
    d = open(QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    QVERIFY(d);
    QCOMPARE(d->windowLabel()->text(), QStringLiteral("14:30 - 15:00"));
    QTest::mouseClick(d->windowButton(), Qt::LeftButton);
    QTRY_VERIFY((w = test::shownDialog<MonitoringWindowDialog>()));
    QTest::mouseClick(w->resetButton(), Qt::LeftButton);
    QTRY_COMPARE(d->windowLabel()->text(), QStringLiteral("全天 (默认)"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_finished.has_value());
    bodies = savedBodies();
    QCOMPARE(bodies.size(), 2);
    for (const Json& b : bodies) {
        // The whole day is expressed by leaving the keys out, so contains is used here; an empty
        // string in their place would not do.
        QVERIFY(!b.contains("startTime"));
        QVERIFY(!b.contains("endTime"));
    }
}

// Switching a stored rule off does not delete it. It is sent with its id and isOn false, the other
// rule goes along unchanged, and the store still holds two afterwards.
void TstStockReminderConfig::storedRuleSwitchedOffIsPaused()
{
    withChannel();
    StockReminderConfigDialog* d = open(QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    QVERIFY(d);
    QTest::mouseClick(d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("101"))->switchButton(), Qt::LeftButton);
    QCOMPARE(d->footerLabel()->text(), QStringLiteral("已开启 1 项提醒"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_finished.has_value());
    const QList<Json> bodies = savedBodies();
    QCOMPARE(bodies.size(), 2);
    // The positions rely on the order of saving, the daily line before the weekly one.
    QCOMPARE(bodies.at(0).value("type", std::string()), std::string("priceHigh"));
    QVERIFY(bodies.at(0).contains("id"));
    // The fallback is the opposite of the expected value, so a missing isOn fails. The check on
    // kdjUp below uses false for the same reason.
    QCOMPARE(bodies.at(0).value("isOn", true), false);
    QCOMPARE(bodies.at(1).value("type", std::string()), std::string("kdjUp"));
    QCOMPARE(bodies.at(1).value("isOn", false), true);
    QCOMPARE(rulesOf(QStringLiteral("600519")), 2);
    QCOMPARE(storedRule(QStringLiteral("600519"), QStringLiteral("priceHigh"), QStringLiteral("101"))->value("isOn", true), false);
}

void TstStockReminderConfig::noticeWithoutAChannel_data()
{
    // True presses the button that leads to the channel settings, false the one that puts it off.
    QTest::addColumn<bool>("go");
    QTest::newRow("暂不配置") << false;
    QTest::newRow("立即前往") << true;
}

// No channel is set up here, which is what brings up the notice. The rule is saved in either case;
// the answer decides only where the user goes next.
void TstStockReminderConfig::noticeWithoutAChannel()
{
    QFETCH(bool, go);
    StockReminderConfigDialog* d = open(QStringLiteral("300750"), QStringLiteral("宁德时代"));
    QVERIFY(d);
    turnOn(d, QStringLiteral("limitUp"), QStringLiteral("101"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Read directly after the click, before the event loop can deliver the server's answer, so the
    // button is still in its busy state. Being disabled, it cannot start a second save.
    QCOMPARE(d->saveButton()->text(), QStringLiteral("保存中..."));
    QVERIFY(!d->saveButton()->isEnabled());
    NoChannelNotice* notice = nullptr;
    QTRY_VERIFY((notice = test::shownDialog<NoChannelNotice>()));
    QTRY_VERIFY(notice->transitionProgress() >= 1);
    QCOMPARE(notice->titleLabel()->text(), QStringLiteral("未启用通知通道"));
    QVERIFY(notice->textLabel()->text().startsWith(QStringLiteral("提醒保存成功！\n\n但检测到您尚未开启任何消息通知通道")));
    // The rule is already in the store while the notice is open, so no answer to the notice can
    // lose it.
    QCOMPARE(rulesOf(QStringLiteral("300750")), 1);
    if (!go)
        test::saveScreenshot(notice, QStringLiteral("reminder_no_channel_notice"));
    // A click outside does not close it.
    QTest::mouseClick(notice->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    // The notice would need time to disappear, so an immediate check could pass although it was
    // closing.
    QTest::qWait(300);
    QVERIFY(test::shownDialog<NoChannelNotice>());
    QTest::mouseClick(go ? notice->goButton() : notice->laterButton(), Qt::LeftButton);
    QTRY_VERIFY(m_finished.has_value());
    // Both answers report true, since the save itself succeeded.
    QVERIFY(*m_finished);
    QTRY_VERIFY(!test::shownDialog<NoChannelNotice>());
    QVERIFY(!test::shownDialog<StockReminderConfigDialog>());
    if (go) {
        QTRY_VERIFY(test::shownDialog<BarrierDialog>());
        // The dialog is asked for by its general type, so the object name is what identifies it as
        // the channel settings.
        QCOMPARE(test::shownDialog<BarrierDialog>()->objectName(), QStringLiteral("NotificationChannelSettings"));
        // On the way to the settings the success message is left out; choosing later shows it and
        // opens nothing.
        QVERIFY(!m_fx.presenter->toasts().contains(QStringLiteral("保存成功")));
    } else {
        QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("保存成功"));
        QVERIFY(!test::shownDialog<BarrierDialog>());
    }
}

// One of two saves refused: no success, the dialog stays with what was typed, and a retry updates
// the rule that was stored instead of storing it again.
void TstStockReminderConfig::partlyFailedSaveStaysOpenAndRetriesWithoutDuplicates()
{
    withChannel();
    StockReminderConfigDialog* d = open(QStringLiteral("300750"), QStringLiteral("宁德时代"));
    QVERIFY(d);
    // Two new lines give two requests from one click: one with a typed value, one that needs none.
    turnOn(d, QStringLiteral("priceHigh"), QStringLiteral("101"), QStringLiteral("260"));
    turnOn(d, QStringLiteral("limitUp"), QStringLiteral("101"));
    // The fault is used up by one request, so the other save of the same click gets through, and
    // so does the retry later.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/reminder$"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("保存可能未完全成功，请检查后重试")));
    QVERIFY(!m_fx.presenter->toasts().contains(QStringLiteral("保存成功")));
    QVERIFY(!d->isClosing());
    QVERIFY(!d->isSaving());
    QCOMPARE(d->saveButton()->text(), QStringLiteral("保存设置"));
    // No result is reported after a partial failure, so the opener is not told that anything was
    // saved.
    QVERIFY(!m_finished.has_value());
    // One rule is stored, but the test does not fix which. That is why the wait below accepts an
    // id on either line.
    QCOMPARE(rulesOf(QStringLiteral("300750")), 1);
    QCOMPARE(d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("101"))->valueField()->text(), QStringLiteral("260"));
    // The stored one's id comes back with the reload.
    QTRY_VERIFY(d->state().items().at(d->lineOf(QStringLiteral("priceHigh"), QStringLiteral("101"))->item()).id
                || d->state().items().at(d->lineOf(QStringLiteral("limitUp"), QStringLiteral("101"))->item()).id);
    test::saveScreenshot(d, QStringLiteral("reminder_config_partly_saved"));

    // The retry comes after the id has arrived. Without it the stored line would be sent as a new
    // rule once more.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_finished.has_value());
    QVERIFY(*m_finished);
    // Two and not three: the rule from the first attempt was updated, the refused one added.
    QCOMPARE(rulesOf(QStringLiteral("300750")), 2);
    QCOMPARE(storedRule(QStringLiteral("300750"), QStringLiteral("priceHigh"), QStringLiteral("101"))->value("value", 0.0), 260.0);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("保存成功"));
}

// While code moves the pages (240 ms), a swipe does not change the period.
void TstStockReminderConfig::swipeDuringThePageAnimationIsIgnored()
{
    StockReminderConfigDialog* d = open(QStringLiteral("300750"), QStringLiteral("宁德时代"));
    QVERIFY(d);
    // Clicks the selector directly, because choosePeriod would wait for the very animation this
    // test needs to catch.
    QTest::mouseClick(d->periodTabs(), Qt::LeftButton, {}, d->periodTabs()->segmentRect(1).center().toPoint());
    QVERIFY(d->isSwitching());
    QVERIFY(d->pager()->isAnimating());
    // Sent without returning to the event loop, so the page is still moving. If the swipe counted,
    // the period would go on from "102" to "103".
    d->pager()->swipeBy(1);
    QCOMPARE(d->state().currentPeriod(), QStringLiteral("102"));
    QTRY_VERIFY(!d->isSwitching() && !d->pager()->isAnimating());
    // Checked again at rest, in case the swipe was merely postponed until the animation ended.
    QCOMPARE(d->pager()->currentIndex(), 1);
    QCOMPARE(d->state().currentPeriod(), QStringLiteral("102"));
    // A swipe at rest turns the period.
    d->pager()->swipeBy(1);
    // After an accepted swipe, state and selector change at once while the page is still on its
    // way, hence the separate wait for the exact position 2.0 below.
    QCOMPARE(d->state().currentPeriod(), QStringLiteral("103"));
    QCOMPARE(d->periodTabs()->selected().toString(), QStringLiteral("103"));
    QTRY_VERIFY(!d->pager()->isAnimating());
    QCOMPARE(d->pager()->position(), 2.0);
    d->closeNow();
}

// The shell's seam opens it for the stock screens (the stock menu's 提醒).
void TstStockReminderConfig::stockMenuOpensTheDialog()
{
    // Fills the hook that the stock screens call, so it has to run before the hook is read.
    MainShellPages::installStockScreenSeams();
    // This local name hides the helper open(), so the call below goes through the hook and does
    // not wait for the rules; the test does that itself.
    const auto& open = StockScreenHooks::instance().showReminderEditDialog;
    QVERIFY(open);
    std::optional<bool> finished;
    // The callback writes to a local variable by reference, so the dialog has to report back
    // before the test ends. The wait after the cancel takes care of that.
    open(m_fx.window.get(), QStringLiteral("600519"), QStringLiteral("贵州茅台"), [&](bool saved) { finished = saved; });
    StockReminderConfigDialog* d = nullptr;
    QTRY_VERIFY((d = test::shownDialog<StockReminderConfigDialog>()));
    QTRY_VERIFY(d->rulesLoaded());
    // The demo account's two rules on 600519 are on, which shows that the hook passed the code
    // through.
    QCOMPARE(d->state().enabledCount(), 2);
    // Leaving by cancel has to report false and not stay silent.
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(finished.has_value());
    QVERIFY(!*finished);
}

// The tests click real widgets, and this macro supplies the application object they need along
// with main().
QTEST_MAIN(TstStockReminderConfig)
#include "tst_stock_reminder_config.moc"
