// The stock menu's backtest action against the development server, with the shell's stand-in for
// the editor page: no strategy (the offer, declined and accepted, also when the list fails), one
// strategy (its backtest at once), several (the chooser with every strategy; a choice opens it,
// closing opens nothing), and a page that closes while the list loads.
#include "chart_screen_fixture.h"
#include "platform/facilities.h"
#include "platform/haptics.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "store/session.h"
#include "strategy/ui/apply_strategy_sheet.h"
#include "strategy/ui/backtest_stock_with_strategy.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/page_navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace tavo;

namespace {

// Runs backtestStockWithStrategy() against a development server and checks which of three ways it
// takes: a confirm dialog, a sheet of strategies or a page pushed at once. A test seeds the user's
// strategies, calls the action from m_page, waits for a dialog with waitConfirm() or waitSheet(),
// and reads the result from m_pushed, which the navigator installed in initTestCase() fills.
// Seeding and server faults must come before the action, since it loads the list itself. init()
// and cleanup() run around every data row, so each starts with its own window, haptics counter and
// empty page list.
class CountingHaptics : public Haptics {
public:
    void lightImpact() override { ++light; }
    int light = 0;
};

// The expected dialog and page texts in noStrategy() spell out both values, so a change here must
// be made there too.
const QString kCode = QStringLiteral("600519");
const QString kName = QStringLiteral("贵州茅台");

} // namespace

class TstBacktestStockWithStrategy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noStrategy_data();
    void noStrategy();
    void oneStrategy();
    void severalStrategies_data();
    void severalStrategies();
    void sheetClosedOpensNothing();
    void pageGoneDuringTheLoad();

private:
    // Fetches the list through the same service class, giving the tests the records to compare
    // with what the action opens.
    QList<StrategyRecord> listed() const;
    StrategyEditorPagePlaceholder* openedPage() const;
    ConfirmDialog* waitConfirm() const;
    ApplyStrategySheet* waitSheet() const;

    test::ChartScreenFixture m_fx;
    std::shared_ptr<CountingHaptics> m_haptics;
    QObject m_navigatorOwner;
    // Holds one entry for each push, not for each open page. A page that has been deleted leaves a
    // null pointer behind, so the size still counts pushes and cleanup() can delete every entry
    // without freeing a page twice.
    QList<QPointer<QWidget>> m_pushed;
    // The user the session token is issued for; tests must seed strategies under this id.
    qint64 m_userId = 0;
    // Belongs to the window as its central widget and is made anew by init(). A test that deletes
    // it sets it to null.
    QWidget* m_page = nullptr;
};

void TstBacktestStockWithStrategy::initTestCase()
{
    // Makes the opened editor a StrategyEditorPagePlaceholder, the type openedPage() casts to and
    // whose config the tests read.
    installStrategyScreenPlaceholders();
    // The pages the action pushes, as the root widget's navigator would take them.
    PageNavigator::install(&m_navigatorOwner, {[this](QWidget* page) {
                                                   // The window is looked up when a page is pushed, not
                                                   // when the navigator is installed, so one
                                                   // installation serves the window that init() sets up
                                                   // for each row. setParent() hides a widget, which is
                                                   // why show() has to follow it.
                                                   page->setParent(m_fx.window.get(), Qt::Widget);
                                                   page->setGeometry(m_fx.window->rect());
                                                   page->show();
                                                   m_pushed << page;
                                               },
                                               [](QWidget* page) { delete page; }, {}});
}

void TstBacktestStockWithStrategy::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 720)));
    m_userId = m_fx.server->users().ensureDemo().id;
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    // A new counter for each row lets the tests compare with exact numbers. The test keeps its own
    // shared pointer so it can read the count after handing the object to Facilities.
    m_haptics = std::make_shared<CountingHaptics>();
    Facilities::set<Haptics>(m_haptics);
    m_pushed.clear();
    // The screen the action starts from: a page inside the window.
    m_page = new QWidget(m_fx.window.get());
    m_fx.window->setCentralWidget(m_page);
    m_page->show();
}

void TstBacktestStockWithStrategy::cleanup()
{
    // The pages are children of the window, so they are deleted while it still stands, before
    // tearDown().
    for (const QPointer<QWidget>& p : std::as_const(m_pushed))
        delete p.data();
    m_pushed.clear();
    m_fx.tearDown();
    Facilities::remove<Haptics>();
    // These resets, the removed haptics and the cleared token concern state held outside this
    // object, which would otherwise outlive the row that set it.
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
}

QList<StrategyRecord> TstBacktestStockWithStrategy::listed() const
{
    // The reply arrives through the event loop, so qWaitFor() keeps it running for up to 8
    // seconds. On a timeout the list stays empty, and the size check that follows in the calling
    // test fails.
    QList<StrategyRecord> out;
    bool done = false;
    StrategyService().fetchStrategies(m_fx.window.get(), [&](QList<StrategyRecord> list) {
        out = std::move(list);
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 8000))
        qWarning("the strategy list did not arrive");
    return out;
}

StrategyEditorPagePlaceholder* TstBacktestStockWithStrategy::openedPage() const
{
    // Null when nothing was pushed, when the last page is already deleted, or when it is of
    // another type.
    return m_pushed.isEmpty() ? nullptr : qobject_cast<StrategyEditorPagePlaceholder*>(m_pushed.last().data());
}

ConfirmDialog* TstBacktestStockWithStrategy::waitConfirm() const
{
    // Waits in two steps: up to 8 seconds for the dialog, as the list must load first, then up to
    // 3 seconds for its opening transition to reach 1.0, so that callers click on a dialog at
    // rest. Null if either step runs out.
    if (!QTest::qWaitFor([] { return test::shownDialog<ConfirmDialog>() != nullptr; }, 8000))
        return nullptr;
    ConfirmDialog* d = test::shownDialog<ConfirmDialog>();
    return QTest::qWaitFor([d] { return d->transitionProgress() == 1.0; }, 3000) ? d : nullptr;
}

ApplyStrategySheet* TstBacktestStockWithStrategy::waitSheet() const
{
    if (!QTest::qWaitFor([] { return test::shownDialog<AdaptiveSheetDialog>() != nullptr; }, 8000))
        return nullptr;
    AdaptiveSheetDialog* d = test::shownDialog<AdaptiveSheetDialog>();
    // The sheet is looked up inside the dialog that frames it, so null can also mean that the
    // dialog holds some other content.
    return QTest::qWaitFor([d] { return d->transitionProgress() == 1.0; }, 3000) ? d->findChild<ApplyStrategySheet*>() : nullptr;
}

void TstBacktestStockWithStrategy::noStrategy_data()
{
    QTest::addColumn<bool>("listFails");
    QTest::addColumn<bool>("accept");
    QTest::newRow("declined") << false << false;
    QTest::newRow("accepted") << false << true;
    // A failed list reads as no strategy: the user is offered to build one.
    QTest::newRow("list fails, accepted") << true << true;
}

void TstBacktestStockWithStrategy::noStrategy()
{
    QFETCH(bool, listFails);
    QFETCH(bool, accept);
    // For the failing list the user is given strategies on purpose. The starter set has three, as
    // sheetClosedOpensNothing() shows, so a list that loaded would bring up the sheet. Seeing the
    // offer therefore proves that it comes from the failure.
    QVERIFY(m_fx.server->strategies().seed(m_userId, listFails ? QStringLiteral("starter") : QStringLiteral("none")));
    if (listFails)
        m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/list"));
    backtestStockWithStrategy(m_page, kCode, kName);
    // Read right after the call, before any waiting, so the tap feedback must not depend on the
    // list's reply.
    QCOMPARE(m_haptics->light, 1);
    ConfirmDialog* confirm = waitConfirm();
    QVERIFY(confirm);
    QVERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    // The label holds rich text, so it is reduced to plain text and the comparison does not depend
    // on the markup.
    QCOMPARE(QTextDocumentFragment::fromHtml(confirm->contentLabel()->text()).toPlainText(),
             QStringLiteral("当前暂无自定义策略，是否新建一个策略并套用对「贵州茅台(600519)」进行回测？"));
    QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("新建策略"));
    QCOMPARE(confirm->cancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(confirm->findChildren<QLabel*>().size() > 0);
    // The title is searched for among all the dialog's labels, so its place in the layout may
    // change.
    bool titled = false;
    for (QLabel* l : confirm->findChildren<QLabel*>())
        titled = titled || l->text() == QStringLiteral("暂无量化策略");
    QVERIFY(titled);
    if (!listFails && !accept)
        test::saveScreenshot(confirm, QStringLiteral("backtest_stock_no_strategy"));
    QTest::mouseClick(accept ? confirm->confirmButton() : confirm->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
    if (!accept) {
        // That something does not happen can't be polled for, so a late push gets 300 ms to show
        // up.
        QTest::qWait(300);
        QVERIFY(m_pushed.isEmpty());
        return;
    }
    QTRY_COMPARE(m_pushed.size(), 1);
    StrategyEditorPagePlaceholder* page = openedPage();
    QVERIFY(page);
    const StrategyEditorPageConfig& c = page->config();
    // The new strategy must equal what newBacktestStrategy() returns; the checks after it pin the
    // fields, so a change to that function can't pass unnoticed.
    QCOMPARE(c.strategy, newBacktestStrategy());
    QCOMPARE(c.strategy.name, QStringLiteral("新建回测策略"));
    QCOMPARE(c.strategy.sid, 0);
    QCOMPARE(c.strategy.userId, 0);
    QVERIFY(!c.strategy.uiMeta);
    QCOMPARE(c.strategy.timeLevel, QStringLiteral("1d"));
    QCOMPARE(c.strategy.type, 1);
    // The reverse of an existing strategy: a new one opens for editing and runs no backtest yet,
    // while a stored one runs at once without editing.
    QVERIFY(c.startEditing);
    QCOMPARE(c.stockCode, std::optional<QString>(kCode));
    QCOMPARE(c.stockName, std::optional<QString>(kName));
    QVERIFY(!c.autoRunBacktest);
    QVERIFY(!c.openedFromScreening);
    QVERIFY(page->detailText().startsWith(QStringLiteral("新建回测策略\n编辑策略\n回测股票：贵州茅台 600519")));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_stock_new_strategy_page"));
    // Its back arrow closes it.
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    // The entry stays in m_pushed after the page is deleted, so last() remains valid and turns
    // null.
    QTRY_VERIFY(m_pushed.last().isNull());
}

void TstBacktestStockWithStrategy::oneStrategy()
{
    QVERIFY(m_fx.server->strategies().seed(m_userId, QStringLiteral("one")));
    // Fetched before the action so that the pushed config can be compared with the whole stored
    // record.
    const QList<StrategyRecord> mine = listed();
    QCOMPARE(mine.size(), 1);
    backtestStockWithStrategy(m_page, kCode, kName);
    QTRY_COMPARE(m_pushed.size(), 1);
    QVERIFY(!test::shownDialog<ConfirmDialog>());
    QVERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    const StrategyEditorPageConfig& c = openedPage()->config();
    QCOMPARE(c.strategy, mine.first());
    QVERIFY(!c.startEditing);
    QVERIFY(c.autoRunBacktest);
    QCOMPARE(c.stockCode, std::optional<QString>(kCode));
    QCOMPARE(c.stockName, std::optional<QString>(kName));
    // Still 1 after the page has opened: the direct way adds no second impact to that of the tap.
    QCOMPARE(m_haptics->light, 1);
}

void TstBacktestStockWithStrategy::severalStrategies_data()
{
    // An index into both the sheet's rows and the fetched list. Row 3 is the one with the official
    // badge, and 8 is the last of the nine.
    QTest::addColumn<int>("choice");
    QTest::newRow("first") << 0;
    QTest::newRow("official") << 3;
    QTest::newRow("without a name") << 8;
}

void TstBacktestStockWithStrategy::severalStrategies()
{
    QFETCH(int, choice);
    QVERIFY(m_fx.server->strategies().seed(m_userId, QStringLiteral("varied")));
    const QList<StrategyRecord> mine = listed();
    QCOMPARE(mine.size(), 9);
    backtestStockWithStrategy(m_page, kCode, kName);
    ApplyStrategySheet* sheet = waitSheet();
    QVERIFY(sheet);
    QVERIFY(!test::shownDialog<ConfirmDialog>());
    QVERIFY(m_pushed.isEmpty());
    // Every strategy, in the list's order; one without a name reads 未命名策略.
    QCOMPARE(sheet->strategies(), mine);
    QCOMPARE(sheet->rows().size(), mine.size());
    for (int i = 0; i < mine.size(); ++i)
        QCOMPARE(sheet->rows().at(i)->nameShown(), mine.at(i).name.isEmpty() ? QStringLiteral("未命名策略") : mine.at(i).name);
    // The server's varied set: an official strategy, a radar at 7 minutes, a damaged buy tree.
    QCOMPARE(sheet->rows().at(3)->officialBadgeText(), QStringLiteral("官方"));
    QCOMPARE(sheet->rows().at(0)->officialBadgeText(), QString());
    QCOMPARE(sheet->rows().at(4)->radarBadgeText(), QStringLiteral("雷达·15m"));
    QCOMPARE(sheet->rows().at(6)->ruleShown(), QStringLiteral("Close > MA20"));
    QVERIFY(sheet->rows().at(0)->ruleLineShown());
    // At most 65 % of the window high.
    AdaptiveSheetDialog* dialog = test::shownDialog<AdaptiveSheetDialog>();
    // For a window 720 high the limit is 468, and the added 0.5 allows for rounding.
    QVERIFY(dialog->frame()->sheetLayout().maxHeight <= m_fx.window->height() * 0.65 + 0.5);
    bool titled = false;
    for (QLabel* l : sheet->findChildren<QLabel*>())
        titled = titled || l->text() == QStringLiteral("选择套用策略");
    QVERIFY(titled);
    // Taken for one row only, as the sheet looks the same before each choice.
    if (choice == 0)
        test::saveScreenshot(test::shownDialog<AdaptiveSheetDialog>(), QStringLiteral("backtest_stock_apply_sheet"));
    // The action itself has already counted, so the choice is judged by the increase, with no
    // exact number fixed.
    const int hapticsBefore = m_haptics->light;
    // A QPointer because the row can be deleted along with the closing sheet, and it is tested
    // again after the first click.
    QPointer<QAbstractButton> row = sheet->rows().at(choice);
    QTest::mouseClick(row, Qt::LeftButton);
    // A second tap while the sheet closes opens nothing more.
    if (test::shownDialog<AdaptiveSheetDialog>() == nullptr && row)
        QTest::mouseClick(row, Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QTRY_COMPARE(m_pushed.size(), 1);
    // The first push has been seen by now; the extra 200 ms give a second one time to appear
    // before the size is checked again.
    QTest::qWait(200);
    QCOMPARE(m_pushed.size(), 1);
    QVERIFY(m_haptics->light > hapticsBefore);
    const StrategyEditorPageConfig& c = openedPage()->config();
    QCOMPARE(c.strategy, mine.at(choice));
    QVERIFY(!c.startEditing);
    QVERIFY(c.autoRunBacktest);
    QCOMPARE(c.stockCode, std::optional<QString>(kCode));
    QCOMPARE(c.stockName, std::optional<QString>(kName));
}

void TstBacktestStockWithStrategy::sheetClosedOpensNothing()
{
    QVERIFY(m_fx.server->strategies().seed(m_userId, QStringLiteral("starter")));
    backtestStockWithStrategy(m_page, kCode, kName);
    ApplyStrategySheet* sheet = waitSheet();
    QVERIFY(sheet);
    // With three strategies the action has to ask, so an empty m_pushed afterwards is due to the
    // closing and not to a lack of choices.
    QCOMPARE(sheet->rows().size(), 3);
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QTest::qWait(300);
    QVERIFY(m_pushed.isEmpty());
}

void TstBacktestStockWithStrategy::pageGoneDuringTheLoad()
{
    // With no strategies, an action that carried on after its page was gone would show the confirm
    // dialog, which the checks below would catch.
    QVERIFY(m_fx.server->strategies().seed(m_userId, QStringLiteral("none")));
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 600, QStringLiteral("strategy/list"));
    backtestStockWithStrategy(m_page, kCode, kName);
    // Lets the request start, so the page is deleted while the slowed reply is still pending. The
    // longer wait further down leaves time for that reply to arrive.
    QTest::qWait(100);
    delete m_page;
    m_page = nullptr;
    QTest::qWait(1500);
    // Together these three checks rule out each of the action's outcomes: the offer, the chooser
    // and an opened page.
    QVERIFY(!test::shownDialog<ConfirmDialog>());
    QVERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QVERIFY(m_pushed.isEmpty());
}

QTEST_MAIN(TstBacktestStockWithStrategy)
#include "tst_backtest_stock_with_strategy.moc"
