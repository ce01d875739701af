// The tracking add/edit dialog through its real widgets against the development server: what it
// starts with, the latest close it fetches (and drops for a stock no longer chosen), the stocks it
// refuses, the categories from the user's strategies, the date picker, and what a save sends.
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "stocks/ui/stock_search_dialog.h"
#include "store/session.h"
#include "text/formatters.h"
#include "tools/devserver/dev_kline.h"
#include "ui_test_helpers.h"
#include "watchlist/portfolio_service.h"
#include "watchlist/tracking_source_label.h"
#include "watchlist/ui/tracking_edit_dialog.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/progress_spinner.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Drives the add/edit dialog for tracked positions by typing, clicking and choosing dates, and
// checks both its widgets and the requests that reach the development server. Before a test runs,
// init() starts the fixture, logs in the demo account and begins recording each served path with
// its body. A test then fills a TrackingEditParams, shows the dialog through open(), acts on it,
// and reads the record through served() and bodies(). The dialog's outcome comes back through
// m_finished. Tests in edit mode call demoPosition() before open(), because it empties the record.
// Expected prices come from latestClose(), which reads the same generated bars the server has.
StockCode stock(const QString& code, const QString& name, std::optional<QString> industry = std::nullopt)
{
    StockCode s;
    s.code = code;
    s.name = name;
    s.industry = std::move(industry);
    return s;
}

// The same yyyy-MM-dd form serves for the date field's text and for the dates in request bodies,
// so one string can be compared with both.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class TestTrackingEditDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sourceLabels_data();
    void sourceLabels();
    void presetPriceFetchesNoBar();
    void latestCloseFillsTheCost();
    void editModeStartsFromThePosition();
    void linesAsSaved_data();
    void linesAsSaved();
    void emptyCostFetchesTheBarFirst_data();
    void emptyCostFetchesTheBarFirst();
    void refusedStocks_data();
    void refusedStocks();
    void stocksFromTheSearchDialog();
    void answerForAReplacedStockIsDropped();
    void categoriesFromTheUsersStrategies();
    void datePickerRefetchesOnlyWhenAdding();
    void closedWithoutSavingYieldsFalse();
    void screenshots();

private:
    TrackingEditDialog* open(TrackingEditParams params);
    int served(const QString& path) const;
    QList<Json> bodies(const QString& path) const;
    // The first open position of the demo account as the server lists it.
    TrackedPosition demoPosition();
    double latestClose(const QString& code) const;

    test::ChartScreenFixture m_fx;
    // Path and body of each request in the order served, so a test can check the sequence as well
    // as the count. Tests clear it midway when just the later requests matter.
    QList<QPair<QString, Json>> m_served;
    // Three states: unset while no dialog has reported back, true after a save, false after
    // closing without one. A plain bool could not tell "closed unsaved" from "not finished yet".
    std::optional<bool> m_finished;
};

// The order matters: the token is issued by the fixture's server, so setUp() comes first, and the
// recorder is connected last, so requests served during the setup are not counted.
// PortfolioService is a singleton that outlives a single test; without its reset, the revision
// that linesAsSaved() expects to be 1 would carry over from earlier saves.
void TestTrackingEditDialog::init()
{
    QVERIFY(m_fx.setUp({1280, 860}));
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    PortfolioService::instance().resetForTests();
    m_served.clear();
    m_finished.reset();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json& body) { m_served << qMakePair(path, body); });
}

// The light theme is restored here because a failed QVERIFY or QCOMPARE returns from the test at
// once, and screenshots() could leave the dark theme on for the next one.
void TestTrackingEditDialog::cleanup()
{
    test::setTestTheme(false);
    m_fx.tearDown();
}

// Shows the dialog over the fixture's window and spins the event loop until it is exposed, so
// requests may already have been served when this returns. The pointer is not owned by the caller:
// the dialog is deleted after a save, so tests that go on past that point hold a QPointer.
TrackingEditDialog* TestTrackingEditDialog::open(TrackingEditParams params)
{
    TrackingEditDialog* dialog = showTrackingEditDialog(m_fx.window.get(), std::move(params), [this](bool saved) { m_finished = saved; });
    // A warning and not a QVERIFY, since that macro returns without a value and cannot be used in
    // a function that returns a pointer.
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("dialog not exposed");
    return dialog;
}

int TestTrackingEditDialog::served(const QString& path) const
{
    int n = 0;
    for (const auto& s : m_served)
        n += s.first == path;
    return n;
}

QList<Json> TestTrackingEditDialog::bodies(const QString& path) const
{
    QList<Json> out;
    for (const auto& s : m_served)
        if (s.first == path)
            out << s.second;
    return out;
}

// Turns the asynchronous fetch into a blocking call by running the event loop until the callback
// sets done, for at most 8 seconds. With no answer or an empty list the result is a default
// TrackedPosition, which callers catch by checking its id.
TrackedPosition TestTrackingEditDialog::demoPosition()
{
    std::optional<PortfolioSummary> summary;
    bool done = false;
    PortfolioService::instance().fetchPortfolio(QString(), false, [&](std::optional<PortfolioSummary> s) {
        summary = std::move(s);
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 8000);
    // Drops the portfolio requests made here, so later counts cover the dialog alone. Anything
    // recorded before this call is lost too.
    m_served.clear();
    return summary ? summary->items.value(0) : TrackedPosition{};
}

// Rounds the last bar's close to the decimals the dialog works with: three for codes starting with
// 51, otherwise two. A close of 3.9876 for 510300 becomes round(3987.6) / 1000 = 3.988; 12.346 for
// 600519 becomes round(1234.6) / 100 = 12.35. Without a series the result is 0.
double TestTrackingEditDialog::latestClose(const QString& code) const
{
    const auto series = dev::devKline().series(code, QDate::currentDate());
    const double scale = code.startsWith(QLatin1String("51")) ? 1000 : 100;
    return series ? std::round(series->bars.last().close * scale) / scale : 0;
}

// --- The category of a source -------------------------------------------------------------------

void TestTrackingEditDialog::sourceLabels_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label");
    QTest::newRow("B1 in capitals") << "B1" << "B1选股";
    QTest::newRow("a key with spaces") << " ZXT " << "打胜仗";
    QTest::newRow("the tracking tag itself") << "模拟跟踪" << "自选跟踪";
    QTest::newRow("empty") << "" << "自选跟踪";
    QTest::newRow("a name of its own keeps its case") << "My Strat" << "My Strat";
    QTest::newRow("倍量") << "倍量" << "倍量选股";
    QTest::newRow("yd") << "yd" << "异动选股";
    QTest::newRow("自定义") << "自定义" << "自选跟踪";
}

void TestTrackingEditDialog::sourceLabels()
{
    QFETCH(QString, source);
    QTEST(trackingSourceLabel(source), "label");
}

// --- Start --------------------------------------------------------------------------------------

void TestTrackingEditDialog::presetPriceFetchesNoBar()
{
    TrackingEditParams p;
    // The spaces are deliberate: the dialog has to trim the code, which is checked below.
    p.code = QStringLiteral(" 510300 ");
    p.name = QStringLiteral("沪深300ETF");
    p.presetPrice = 3.9876;
    p.strategySource = QStringLiteral("b1");
    TrackingEditDialog* d = open(p);
    QVERIFY(!d->isEditMode());
    QCOMPARE(d->code(), QStringLiteral("510300"));
    QCOMPARE(d->costField()->text(), QStringLiteral("3.988")); // an ETF's three decimals
    QCOMPARE(d->dateField()->text(), today());
    QCOMPARE(d->takeProfitField()->text(), QStringLiteral("10.0"));
    QCOMPARE(d->stopLossField()->text(), QStringLiteral("-5.0"));
    QCOMPARE(d->strategyTag(), QStringLiteral("B1选股")); // no extra chip for it
    // Just the first five are compared, because categories from the user's strategies may already
    // have been added behind the defaults.
    QCOMPARE(d->categories().mid(0, 5), defaultTrackingCategories());
    QVERIFY(d->categoryChip(QStringLiteral("B1选股"))->isChecked());
    QCOMPARE(d->saveButton()->label(), QStringLiteral("立即加入模拟跟踪"));
    QTRY_COMPARE(served(QStringLiteral("strategy/list")), 1);
    // That something does not happen cannot be polled for: QTRY_COMPARE with 0 would pass at once.
    // The pause gives a late bar request time to show up before the count is checked.
    QTest::qWait(150);
    QCOMPARE(served(QStringLiteral("app/day/his")), 0);
}

void TestTrackingEditDialog::latestCloseFillsTheCost()
{
    TrackingEditParams p;
    p.code = QStringLiteral("510300");
    p.name = QStringLiteral("沪深300ETF");
    TrackingEditDialog* d = open(p);
    QSignalSpy answers(d, &TrackingEditDialog::latestBarAnswered);
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first().toBool(), true);
    QCOMPARE(d->costField()->text(), formatPrice(latestClose(QStringLiteral("510300")), QStringLiteral("510300")));
    // The whole body is compared as text, so an extra key, another key order or a number sent as a
    // string fails as well. The end date is today and the limit 1, which asks for the latest bar
    // alone.
    QCOMPARE(json::dump(bodies(QStringLiteral("app/day/his")).value(0)),
             QStringLiteral(R"({"code":"510300","end":"%1","limit":1})").arg(today()));
}

// With a position given, its values win over the other parameters: the code "ignored" and the
// preset price of 1 must appear nowhere. A target of 0 means none is set, so the stop-loss field
// starts empty and does not show "0.0".
void TestTrackingEditDialog::editModeStartsFromThePosition()
{
    TrackedPosition position = demoPosition();
    QVERIFY(position.id > 0);
    position.targetTp = 12;
    position.targetSl = 0;
    position.notes = QStringLiteral("周线突破");
    position.strategyTag = QStringLiteral("我的突破");
    TrackingEditParams p;
    p.code = QStringLiteral("ignored");
    p.presetPrice = 1;
    p.position = position;
    TrackingEditDialog* d = open(p);
    QVERIFY(d->isEditMode());
    QCOMPARE(d->code(), position.code);
    QCOMPARE(d->dateField()->text(), position.buyDate);
    QCOMPARE(d->costField()->text(), formatPrice(position.costPrice, position.code));
    QCOMPARE(d->takeProfitField()->text(), QStringLiteral("12.0"));
    QCOMPARE(d->stopLossField()->text(), QString());
    QCOMPARE(d->notesField()->toPlainText(), QStringLiteral("周线突破"));
    // A tag that is no category yet becomes one, and is chosen.
    QCOMPARE(d->strategyTag(), QStringLiteral("我的突破"));
    QVERIFY(d->categoryChip(QStringLiteral("我的突破"))->isChecked());
    QCOMPARE(d->saveButton()->label(), QStringLiteral("保存修改"));
    // The stock box does nothing in edit mode.
    QTest::mouseClick(d->stockBox(), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!test::shownDialog<StockSearchDialog>());
    QTRY_COMPARE(served(QStringLiteral("strategy/list")), 1);
    QCOMPARE(served(QStringLiteral("app/day/his")), 0);
}

// --- Saving -------------------------------------------------------------------------------------

void TestTrackingEditDialog::linesAsSaved_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("body"); // the request's body, exactly
    QTest::newRow("add: no take-profit, stop-loss 3 saved as -3")
        << false << QStringLiteral(R"({"code":"600519","name":"贵州茅台","cost_price":1500.5,"buy_date":"%1","strategy_tag":"倍量选股","target_sl":-3.0})");
    QTest::newRow("edit: take-profit 0 and an empty note are sent")
        << true << QStringLiteral(R"({"id":1,"cost_price":1500.5,"buy_date":"%1","strategy_tag":"倍量选股","target_tp":0.0,"target_sl":-3.0,"notes":""})");
}

void TestTrackingEditDialog::linesAsSaved()
{
    QFETCH(bool, edit);
    TrackingEditParams p;
    QString date = today();
    if (edit) {
        p.position = demoPosition();
        // The expected body names id 1, so a different first position should fail here and not in
        // the long text comparison below.
        QCOMPARE(p.position->id, std::int64_t(1));
        date = p.position->buyDate;
    } else {
        p.code = QStringLiteral("600519");
        p.name = QStringLiteral("贵州茅台");
        p.presetPrice = 1500.5;
    }
    int savedCalls = 0;
    p.onSaved = [&] { ++savedCalls; };
    TrackingEditDialog* d = open(p);
    // The dialog is deleted once the save has succeeded, and the guard turning null is how the
    // test sees that. From then on d dangles and must not be used.
    QPointer<TrackingEditDialog> guard(d);
    d->costField()->setText(QStringLiteral("1500.50"));
    d->takeProfitField()->clear();
    // Typed without a sign: a stop-loss is a loss, so 3 has to be sent as -3.0.
    d->stopLossField()->setText(QStringLiteral("3"));
    // Blanks alone count as no note, so the edit body carries "" and the add body no notes key.
    d->notesField()->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(d->categoryChip(QStringLiteral("倍量选股")), Qt::LeftButton);
    QCOMPARE(d->strategyTag(), QStringLiteral("倍量选股"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Checked right after the click with no event loop in between, so the saving state must be set
    // within the click itself and not when the request is answered.
    QVERIFY(d->isSaving());
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_finished, std::optional<bool>(true));
    QCOMPARE(savedCalls, 1);
    const QString path = edit ? QStringLiteral("app/portfolio/update") : QStringLiteral("app/portfolio/create");
    QCOMPARE(bodies(path).size(), 1);
    QFETCH(QString, body);
    QCOMPARE(json::dump(bodies(path).first()), body.arg(date));
    // One save raises the revision exactly once from the 0 that init() restored.
    QCOMPARE(PortfolioService::instance().revision().value(), 1);
}

void TestTrackingEditDialog::emptyCostFetchesTheBarFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("saves");
    QTest::newRow("the latest close comes and the save goes on") << QStringLiteral("600519") << true;
    QTest::newRow("no price comes") << QStringLiteral("999998") << false;
}

// Saving with an empty cost has to fetch the close first and continue only if a price arrives. The
// test lets the opening fetch finish, empties the field again and clears the record, so what is
// counted afterwards stems from the save.
void TestTrackingEditDialog::emptyCostFetchesTheBarFirst()
{
    QFETCH(QString, code);
    QFETCH(bool, saves);
    TrackingEditParams p;
    p.code = code;
    p.name = QStringLiteral("测试");
    TrackingEditDialog* d = open(p);
    QPointer<TrackingEditDialog> guard(d);
    QSignalSpy answers(d, &TrackingEditDialog::latestBarAnswered);
    QTRY_COMPARE(answers.size(), 1);
    d->costField()->clear();
    m_served.clear();
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // If this press were handled, a second bar request or a second create would break the exact
    // counts below.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton); // a second press while it waits does nothing
    if (saves) {
        QTRY_VERIFY(guard.isNull());
        // Exactly two requests in this order: the bar, then the create that carries its close.
        QCOMPARE(m_served.size(), 2);
        QCOMPARE(m_served.at(0).first, QStringLiteral("app/day/his"));
        QCOMPARE(m_served.at(1).first, QStringLiteral("app/portfolio/create"));
        QCOMPARE(m_served.at(1).second["cost_price"].get<double>(), latestClose(code));
    } else {
        QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("请输入有效的建仓成本价")));
        QCOMPARE(served(QStringLiteral("app/day/his")), 1);
        QCOMPARE(served(QStringLiteral("app/portfolio/create")), 0);
        // The dialog must survive the failed attempt and leave the saving state, so the user can
        // type a price and try again. The guard is tested first because d may be used only while
        // it is not null.
        QVERIFY(!guard.isNull() && !d->isSaving());
    }
}

// --- The stock ----------------------------------------------------------------------------------

void TestTrackingEditDialog::refusedStocks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("industry");
    QTest::addColumn<QString>("toast"); // empty: taken
    const QString index = QStringLiteral("指数标的暂不支持加入模拟持仓，请选择股票或 ETF");
    const QString bShare = QStringLiteral("暂不支持 B 股标的，请选择沪深北 A 股或 ETF");
    QTest::newRow("an index code") << "000300.SH" << "沪深300" << "指数" << index;
    QTest::newRow("上证指数 by its name") << "000001" << "上证指数" << "" << index;
    QTest::newRow("a core index of the library") << "399999" << "某核心指数" << "核心指数" << index;
    QTest::newRow("Shanghai B share") << "900901" << "云赛B股" << "电子" << bShare;
    QTest::newRow("Shenzhen B share") << "200002" << "万科B" << "房地产" << bShare;
    QTest::newRow("Beijing A share") << "920001" << "北交样本" << "机械" << QString();
    QTest::newRow("an ETF") << "510300" << "沪深300ETF" << "ETF" << QString();
}

void TestTrackingEditDialog::refusedStocks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, industry);
    QFETCH(QString, toast);
    TrackingEditParams p;
    p.code = QStringLiteral("600519");
    p.name = QStringLiteral("贵州茅台");
    p.presetPrice = 1500;
    TrackingEditDialog* d = open(p);
    // The refusal or acceptance is checked without waiting, so chooseStock() has to decide
    // synchronously. A refused stock leaves code and cost as they were and fetches nothing.
    d->chooseStock(stock(code, name, industry));
    if (!toast.isEmpty()) {
        QCOMPARE(m_fx.presenter->toasts(), QStringList{toast});
        QCOMPARE(d->code(), QStringLiteral("600519"));
        QCOMPARE(d->costField()->text(), QStringLiteral("1500.00"));
        QCOMPARE(served(QStringLiteral("app/day/his")), 0);
    } else {
        QVERIFY(m_fx.presenter->toasts().isEmpty());
        QCOMPARE(d->code(), code);
        QCOMPARE(d->name(), name);
        // Read before the event loop runs again, so the answer for the new stock cannot have
        // filled the field yet. The old 1500.00 must not stay, or it could be saved as the new
        // stock's cost.
        QCOMPARE(d->costField()->text(), QString()); // cleared until the new close comes
        QTRY_COMPARE(served(QStringLiteral("app/day/his")), 1);
    }
}

// The real search: "000001" puts the core index first, which is refused; "600519" is taken.
void TestTrackingEditDialog::stocksFromTheSearchDialog()
{
    TrackingEditDialog* d = open({});
    QVERIFY(d->code().isEmpty());
    QCOMPARE(d->costField()->placeholderText(), QStringLiteral("选定标的后自动带出"));
    // Saving without a stock says so and opens the search.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts().value(0), QStringLiteral("请先选择要跟踪的股票或 ETF"));
    StockSearchDialog* search = nullptr;
    // The assignment sits inside the polled condition, so search is set on the attempt that finds
    // the dialog; the extra parentheses mark it as intended.
    QTRY_VERIFY((search = test::shownDialog<StockSearchDialog>()));
    QTest::keyClicks(search->field(), QStringLiteral("000001"));
    QTest::keyClick(search->field(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_fx.presenter->toasts().size() == 2, 20000);
    QCOMPARE(m_fx.presenter->toasts().value(1), QStringLiteral("指数标的暂不支持加入模拟持仓，请选择股票或 ETF"));
    QVERIFY(d->code().isEmpty());

    // The refused choice closes the search as well. Waiting for that keeps the next shownDialog()
    // from returning the old dialog in place of the newly opened one.
    QTRY_VERIFY(!test::shownDialog<StockSearchDialog>());
    QTest::mouseClick(d->stockBox(), Qt::LeftButton);
    QTRY_VERIFY((search = test::shownDialog<StockSearchDialog>()));
    QTest::keyClicks(search->field(), QStringLiteral("600519"));
    QTest::keyClick(search->field(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(d->code(), QStringLiteral("600519"), 20000);
    QCOMPARE(d->name(), QStringLiteral("贵州茅台"));
    QCOMPARE(d->costField()->placeholderText(), QStringLiteral("自动获取或手动输入"));
    QTRY_COMPARE(d->costField()->text(), formatPrice(latestClose(QStringLiteral("600519")), QStringLiteral("600519")));
}

// Each answer must be matched with the stock chosen at the time it arrives. The fault is added
// before open(), since the dialog asks for the close as soon as it starts with a code and no
// price.
void TestTrackingEditDialog::answerForAReplacedStockIsDropped()
{
    // The first stock's close comes late; meanwhile another stock is chosen and its close lands.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, QStringLiteral("app/day/his"));
    TrackingEditParams p;
    p.code = QStringLiteral("600519");
    p.name = QStringLiteral("贵州茅台");
    TrackingEditDialog* d = open(p);
    QSignalSpy answers(d, &TrackingEditDialog::latestBarAnswered);
    // The second stock is chosen only after the first request has reached the server, so the delay
    // falls on the first stock's request and not on the second's.
    QTRY_COMPARE(served(QStringLiteral("app/day/his")), 1);
    d->chooseStock(stock(QStringLiteral("000001"), QStringLiteral("平安银行"), QStringLiteral("银行")));
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 8000);
    // The answers arrive in reverse: 000001 first, reported as used, then the late one for 600519,
    // reported as dropped. The cost must still be that of 000001 after both.
    QCOMPARE(answers.at(0).first().toBool(), true);
    QCOMPARE(answers.at(1).first().toBool(), false);
    QCOMPARE(d->costField()->text(), formatPrice(latestClose(QStringLiteral("000001")), QStringLiteral("000001")));
}

// Five records are created, but one category results: "自定义" and "B1" map to default labels, the
// blank name falls back to "自选跟踪", and "我的突破" occurs twice but is added once. With the five
// defaults that makes six chips.
void TestTrackingEditDialog::categoriesFromTheUsersStrategies()
{
    const qint64 demo = m_fx.server->users().ensureDemo().id;
    QVERIFY(m_fx.server->strategies().seed(demo, QStringLiteral("none")));
    for (const char* name : {"自定义", "我的突破", "我的突破", "B1", "  "}) {
        Json record = dev::DevStrategies::starterStrategies().first();
        record["name"] = name;
        m_fx.server->strategies().create(demo, record);
    }
    TrackingEditParams p;
    p.code = QStringLiteral("600519");
    p.presetPrice = 10;
    TrackingEditDialog* d = open(p);
    QSignalSpy changed(d, &TrackingEditDialog::categoriesChanged);
    QTRY_COMPARE(changed.size(), 1);
    // "自定义" and "B1" are categories already; a blank name is "自选跟踪"; the new name once.
    QCOMPARE(d->categories(), defaultTrackingCategories() + QStringList{QStringLiteral("我的突破")});
    QCOMPARE(d->categoryChips().size(), 6);
    // The dialog grew with its chips: in a window this tall nothing scrolls.
    auto* scroll = d->findChild<QAbstractScrollArea*>(QStringLiteral("trackingEditScroll"));
    // Polled because the dialog may still be laying out after the chips were added. The form fits
    // when it is no taller than the viewport.
    QTRY_VERIFY(d->findChild<QWidget*>(QStringLiteral("trackingEditForm"))->height() <= scroll->viewport()->height());
    QVERIFY(d->categoryChip(QStringLiteral("自选跟踪"))->isChecked());
    QTest::mouseClick(d->categoryChip(QStringLiteral("我的突破")), Qt::LeftButton);
    QCOMPARE(d->strategyTag(), QStringLiteral("我的突破"));
    // Tapping the chosen chip again changes nothing.
    QTest::mouseClick(d->categoryChip(QStringLiteral("我的突破")), Qt::LeftButton);
    QVERIFY(d->categoryChip(QStringLiteral("我的突破"))->isChecked());
    QVERIFY(!d->categoryChip(QStringLiteral("自选跟踪"))->isChecked());
}

// When editing, the cost is what the user recorded, so a new date must leave it alone. When
// adding, the cost follows the chosen day's close.
void TestTrackingEditDialog::datePickerRefetchesOnlyWhenAdding()
{
    // Edit mode: the real picker, from 2020-01-01 to today, changes the date and not the cost.
    TrackingEditParams edit;
    edit.position = demoPosition();
    TrackingEditDialog* d = open(edit);
    QTRY_COMPARE(served(QStringLiteral("strategy/list")), 1);
    const QString cost = d->costField()->text();
    QTest::mouseClick(d->dateField(), Qt::LeftButton);
    DatePickerDialog* picker = nullptr;
    QTRY_VERIFY((picker = test::shownDialog<DatePickerDialog>()));
    QCOMPARE(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    QCOMPARE(picker->calendar()->maximumDate(), QDate::currentDate());
    const QDate buy = QDate::fromString(edit.position->buyDate, Qt::ISODate);
    QCOMPARE(picker->calendar()->selectedDate(), buy);
    // The day grid is a child that QCalendarWidget creates itself, reachable by its object name.
    // The keys are sent to it, Left moving the selection back one day and Return accepting it.
    auto* view = picker->calendar()->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_COMPARE(d->dateField()->text(), buy.addDays(-1).toString(Qt::ISODate));
    QTest::qWait(150);
    QCOMPARE(served(QStringLiteral("app/day/his")), 0);
    QCOMPARE(d->costField()->text(), cost);
    d->dismiss();

    // Add mode with a stock: the new day's close.
    TrackingEditParams add;
    add.code = QStringLiteral("600519");
    // The preset keeps the opening from fetching a bar, so the first request seen belongs to the
    // chosen date. It also gives a known starting text, "1.00", whose change shows that the close
    // has arrived.
    add.presetPrice = 1;
    TrackingEditDialog* a = open(add);
    a->chooseDate(QDate(2024, 3, 9)); // a Saturday: the Friday's close
    QTRY_COMPARE(served(QStringLiteral("app/day/his")), 1);
    // The chosen Saturday is sent as it is; finding the last trading day before it is left to the
    // server.
    QCOMPARE(json::dump(bodies(QStringLiteral("app/day/his")).first()),
             QStringLiteral(R"({"code":"600519","end":"2024-03-09","limit":1})"));
    QTRY_VERIFY(a->costField()->text() != QStringLiteral("1.00"));
    // The same date again fetches nothing.
    a->chooseDate(QDate(2024, 3, 9));
    QTest::qWait(150);
    QCOMPARE(served(QStringLiteral("app/day/his")), 1);
}

void TestTrackingEditDialog::closedWithoutSavingYieldsFalse()
{
    TrackingEditParams p;
    p.code = QStringLiteral("600519");
    p.presetPrice = 10;
    TrackingEditDialog* d = open(p);
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    // Compared with an optional holding false, so it fails while the callback has not run: an
    // unset optional is not equal to it.
    QTRY_COMPARE(m_finished, std::optional<bool>(false));
    QCOMPARE(served(QStringLiteral("app/portfolio/create")), 0);
}

// Captures the dialog in add and edit mode under both themes, then empty and saving under the
// light one. Each capture waits for the fetched content first, as a picture taken earlier would
// show missing chips or an empty cost.
void TestTrackingEditDialog::screenshots()
{
    for (const bool dark : {false, true}) {
        test::setTestTheme(dark);
        TrackingEditParams add;
        add.code = QStringLiteral("510300");
        add.name = QStringLiteral("沪深300ETF");
        add.strategySource = QStringLiteral("bl");
        TrackingEditDialog* a = open(add);
        QTRY_VERIFY(!a->costField()->text().isEmpty());
        QTRY_VERIFY(a->categories().size() > 5);
        QTest::qWait(300);
        test::saveScreenshot(a, dark ? QStringLiteral("tracking_edit_dialog_add_dark") : QStringLiteral("tracking_edit_dialog_add_light"));
        a->dismiss();
        // The dismissed dialog has to be gone before the next one opens, so it neither shows in
        // the next picture nor is taken for the new one.
        QTRY_VERIFY(!test::shownDialog<TrackingEditDialog>());

        TrackingEditParams edit;
        edit.position = demoPosition();
        TrackingEditDialog* e = open(edit);
        QTRY_VERIFY(e->categories().size() > 5);
        QTest::qWait(300);
        test::saveScreenshot(e, dark ? QStringLiteral("tracking_edit_dialog_edit_dark") : QStringLiteral("tracking_edit_dialog_edit_light"));
        e->dismiss();
        QTRY_VERIFY(!test::shownDialog<TrackingEditDialog>());
    }
    // Empty, and saving.
    test::setTestTheme(false);
    TrackingEditDialog* empty = open({});
    QTRY_VERIFY(empty->categories().size() > 5);
    QTest::qWait(300);
    test::saveScreenshot(empty, QStringLiteral("tracking_edit_dialog_empty_light"));
    empty->dismiss();
    // The delayed create keeps the dialog in its saving state long enough to check the disabled
    // button and capture the spinner. With a normal answer it could close before the picture is
    // taken.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, QStringLiteral("app/portfolio/create"));
    TrackingEditParams p;
    p.code = QStringLiteral("600519");
    p.name = QStringLiteral("贵州茅台");
    p.presetPrice = 1500;
    TrackingEditDialog* saving = open(p);
    // Waits until the opening transition is complete, so the click lands on the button at its
    // final place and the picture shows the dialog fully open.
    QTRY_COMPARE(saving->transitionProgress(), 1.0);
    QTest::mouseClick(saving->saveButton(), Qt::LeftButton);
    QVERIFY(saving->isSaving());
    QVERIFY(!saving->saveButton()->isEnabled());
    QTRY_VERIFY(saving->savingSpinner()->isVisible());
    test::saveScreenshot(saving, QStringLiteral("tracking_edit_dialog_saving_light"));
}

// Provides main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestTrackingEditDialog)
#include "tst_tracking_edit_dialog.moc"
