// The my-strategies panel against the development server: loads and their order, the rows of
// odd records, the row buttons and menu, pin, delete with its confirmation, strategies that went
// elsewhere and list faults.
#include "base/navigation_request_bus.h"
#include "chart_screen_fixture.h"
#include "net/api_client.h"
#include "stocks/stock_data_service.h"
#include "store/session.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "ui_test_helpers.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// One request reported by the development server. Paths are kept as the server reports them,
// without a leading slash, and the counting helpers compare them whole.
struct Served {
    QString method;
    QString path;
};

} // namespace

// Each test gets a fresh fixture from init(), seeds the server, and then calls makePanel(), whose
// load starts at once; so the seed has to come first. The panel's callbacks write into the member
// lists, and the server's signal fills the list of requests. cleanup() takes the panel down before
// the window and the server.
class TstMyStrategiesPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answersInReverseOrder();
    void variedRows_data();
    void variedRows();
    void tapsButtonsAndHighlight();
    void rowToolTipsShowMarkupAsWritten();
    void pinFromMenuAndButton();
    void deleteSelected();
    void deleteCancelledOrRefused_data();
    void deleteCancelledOrRefused();
    void deleteEndsAfterThePanelHasGone();
    void deletedElsewhere();
    void listFaultsReportNothing_data();
    void listFaultsReportNothing();
    void screenshots();

private:
    MyStrategiesPanel* makePanel(std::optional<std::int64_t> selected = std::nullopt);
    void seed(const QString& set);
    int shownRowOf(const QString& name) const;
    QPoint rowCentre(int row) const;
    QMenu* openMenu(int row);
    QStringList menuTexts(QMenu* menu) const;
    void triggerMenu(int row, const QString& text);
    int listRequests() const;
    int saves() const;
    bool waitLoaded();

    test::ChartScreenFixture m_fx;
    qint64 m_userId = 0;
    // Null while no panel exists. A test that deletes the panel itself must clear this too, as
    // both cleanup() and the onRemoved callback look at it.
    MyStrategiesPanel* m_panel = nullptr;
    QList<Served> m_served;
    QList<StrategyRecord> m_removed;
    // The strategy's id with the edit flag as it was passed: empty for a tap on the row, true for
    // the edit button.
    QList<QPair<std::int64_t, std::optional<bool>>> m_selected;
    int m_creates = 0;
};

void TstMyStrategiesPanel::init()
{
    // When a check fails in init(), Qt Test skips the test function, so the tests need not ask
    // whether the fixture is there.
    QVERIFY(m_fx.setUp(QSize(420, 760)));
    m_userId = m_fx.server->users().ensureDemo().id;
    // The token must be set before a panel is made, since the panel asks for the user's list as
    // soon as it is built.
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString& method, const QString& path, const nlohmann::ordered_json&) { m_served.append({method, path}); });
    // One test object runs through all functions and data rows, so the records of the run before
    // are still in these members.
    m_served.clear();
    m_removed.clear();
    m_selected.clear();
    m_creates = 0;
    m_panel = nullptr;
}

void TstMyStrategiesPanel::cleanup()
{
    // The window owns its central widget and would destroy it in tearDown(), leaving this pointer
    // dangling. Deleting the panel first also takes it out of the window. Deleting null does
    // nothing, which covers tests that made no panel.
    delete m_panel;
    m_panel = nullptr;
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
}

void TstMyStrategiesPanel::seed(const QString& set)
{
    // Seeding replaces the user's strategies. In these tests "starter" gives three, "one" a single
    // one, "varied" nine and "none" an empty list. A failed check here leaves only this helper:
    // the test is marked as failed but runs on.
    QVERIFY(m_fx.server->strategies().seed(m_userId, set));
}

MyStrategiesPanel* TstMyStrategiesPanel::makePanel(std::optional<std::int64_t> selected)
{
    MyStrategiesPanelConfig c;
    c.selectedStrategyId = selected;
    // The callbacks capture the test object and not the panel, so they can still be called when
    // the panel has been deleted.
    c.onSelect = [this](const StrategyRecord& s, std::optional<bool> edit) { m_selected.append({s.sid, edit}); };
    c.onCreate = [this]() { ++m_creates; };
    // As the workbench does: the strategy it showed is gone, so nothing is selected any more.
    c.onRemoved = [this](const StrategyRecord& s) {
        m_removed.append(s);
        // The panel may be gone by now: deleteEndsAfterThePanelHasGone deletes it and clears the
        // pointer before the answer arrives. An empty selection is unequal to any id, so it needs
        // no check of its own.
        if (m_panel && m_panel->config().selectedStrategyId == s.sid) {
            MyStrategiesPanelConfig next = m_panel->config();
            next.selectedStrategyId.reset();
            m_panel->setConfig(next);
        }
    };
    m_panel = new MyStrategiesPanel(c);
    m_fx.window->setCentralWidget(m_panel);
    m_panel->show();
    // A central widget is owned by the window; the test deletes it first.
    return m_panel;
}

bool TstMyStrategiesPanel::waitLoaded()
{
    // This returns at once when no load is running, so it proves something only after a load has
    // begun. Tests that trigger a load later therefore check loading() or the number of requests
    // first.
    return QTest::qWaitFor([this]() { return !m_panel->state()->loading(); }, 8000);
}

int TstMyStrategiesPanel::saves() const
{
    // The path is compared whole, so requests for "strategy/list" or for a single strategy are not
    // counted. Requests are counted as the server reports them, not as the client sends them.
    return int(std::count_if(m_served.cbegin(), m_served.cend(),
                             [](const Served& s) { return s.method == QLatin1String("PUT") && s.path == QLatin1String("strategy"); }));
}

int TstMyStrategiesPanel::listRequests() const
{
    return int(std::count_if(m_served.cbegin(), m_served.cend(),
                             [](const Served& s) { return s.method == QLatin1String("GET") && s.path == QLatin1String("strategy/list"); }));
}

int TstMyStrategiesPanel::shownRowOf(const QString& name) const
{
    // Rows are counted as shown, after the filter. sourceIndex() leads back to the entry in the
    // unfiltered list, which is what badgeTexts() and strategies() need.
    SelectableList* list = m_panel->list();
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->sourceIndex(row).data().toString() == name)
            return row;
    return -1;
}

QPoint TstMyStrategiesPanel::rowCentre(int row) const
{
    // The point lies 40 pixels from the left edge, clear of the row's buttons. With the standard
    // extent of 38 + 26 = 64, row 1 gives y = 64 + 32 = 96. Scrolling is not taken into account,
    // so the row must be in view with the list at its top.
    const double extent = m_panel->list()->rowExtent();
    return QPoint(40, int(row * extent + extent / 2));
}

QMenu* TstMyStrategiesPanel::openMenu(int row)
{
    QWidget* vp = m_panel->list()->rowsView()->viewport();
    const QPoint at = rowCentre(row);
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    // sendEvent() delivers before it returns, so the menu is already open when the active popup is
    // read. The result is null when no popup, or one of another kind, is open.
    QApplication::sendEvent(vp, &open);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList TstMyStrategiesPanel::menuTexts(QMenu* menu) const
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}

void TstMyStrategiesPanel::triggerMenu(int row, const QString& text)
{
    QMenu* menu = openMenu(row);
    QVERIFY(menu);
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            chosen = a;
    // On failure the message lists the entries that were there. The check ends only this helper,
    // and the calling test goes on.
    QVERIFY2(chosen, qPrintable(menuTexts(menu).join(QLatin1Char(','))));
    menu->close();
    chosen->trigger();
}

// Two loads whose answers come back in reverse order: the older answer never shows and never ends
// the loading of the newer one.
void TstMyStrategiesPanel::answersInReverseOrder()
{
    seed(QStringLiteral("starter"));
    makePanel();
    // Checked before the event loop has run, so the load starts with the panel and not with a
    // later event.
    QVERIFY(m_panel->state()->loading());
    QVERIFY(waitLoaded());
    QCOMPARE(m_panel->state()->strategies().size(), 3);
    QCOMPARE(m_panel->countChip()->text(), QStringLiteral("共 3 个"));

    // A: slow, answers with one strategy. B: at once, with nine.
    seed(QStringLiteral("one"));
    // The arguments are the number of requests hit, the delay in milliseconds and the path: just
    // the next list request waits 1.2 s.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1200, QStringLiteral("strategy/list"));
    m_panel->state()->loadStrategies();
    // The server must have taken request A before anything changes. Otherwise the delay could fall
    // on B, or A could answer from the next set.
    QTRY_COMPARE(listRequests(), 2);
    QVERIFY(m_panel->headerSpinner()->isVisible()); // loading over a list that is not empty
    seed(QStringLiteral("varied"));
    m_panel->state()->loadStrategies();
    // B is answered while A is still held back, so the end of loading here belongs to B.
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->state()->loading(), 5000);
    QCOMPARE(m_panel->state()->strategies().size(), 9);
    QVERIFY(!m_panel->headerSpinner()->isVisible());

    // C: slow again; A's late answer comes while C runs and changes nothing, loading included.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 4000, QStringLiteral("strategy/list"));
    seed(QStringLiteral("none"));
    m_panel->state()->loadStrategies();
    // Two seconds lie between the two delays: A's 1.2 s are over, and C's 4 s are not.
    QTest::qWait(2000);
    // If A's late answer were accepted, loading would have ended here and the list would have
    // shrunk from nine to one.
    QVERIFY(m_panel->state()->loading());
    QCOMPARE(m_panel->state()->strategies().size(), 9);
    QCOMPARE(m_panel->countChip()->text(), QStringLiteral("共 9 个"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->state()->loading(), 8000);
    QCOMPARE(m_panel->state()->strategies().size(), 0);
    // An empty list is replaced as the panel's body by a plain label, and the list widget is no
    // longer shown there.
    QCOMPARE(m_panel->body()->objectName(), QStringLiteral("myStrategiesEmpty"));
    QCOMPARE(qobject_cast<QLabel*>(m_panel->body())->text(), QStringLiteral("暂无策略，点击上方新建"));
    // The first load, A, B and C: each load takes the next number, including the one whose answer
    // was thrown away.
    QCOMPARE(m_panel->state()->requestSeq(), 4);
}

void TstMyStrategiesPanel::variedRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("buttons"); // zone tooltips of the buttons, left to right
    QTest::addColumn<QStringList>("badges");
    QTest::addColumn<QStringList>("menu");

    const QString pin = QStringLiteral("加到首页"), unpin = QStringLiteral("从首页移除"), screen = QStringLiteral("去全市场选股"),
                  edit = QStringLiteral("编辑策略条件");
    // The menu says 编辑策略 where the button's tooltip says 编辑策略条件, so the two columns cannot share
    // that text.
    const QStringList fullMenu = {screen, QStringLiteral("编辑策略"), pin, QStringLiteral("删除策略")};
    // For a pinned strategy the button and the menu entry both offer the way back, and the badge
    // 首页 shows.
    QTest::newRow("pinned starter") << "均线金叉" << QStringList{unpin, screen, edit} << QStringList{"首页"}
                                    << QStringList{screen, "编辑策略", unpin, "删除策略"};
    QTest::newRow("plain") << "放量突破" << QStringList{pin, screen, edit} << QStringList{} << fullMenu;
    QTest::newRow("official") << "官方精选·均线多头" << QStringList{unpin, screen, edit} << QStringList{"首页"}
                              << QStringList{screen, "编辑策略", unpin, "删除策略"};
    // Interval 7 is none of 5, 15, 30, 60: read as 15.
    QTest::newRow("radar 7") << "盘中雷达·放量" << QStringList{pin, screen, edit} << QStringList{"15m"} << fullMenu;
    // A blank buy rule: no pin, no screening, no home badge although uiMeta says pinned; the
    // radar badge still shows.
    QTest::newRow("blank buy rule") << "空条件草稿" << QStringList{edit} << QStringList{"30m"}
                                    << QStringList{"编辑策略", "删除策略"};
    // The buy rule's text is what counts for the buttons; a condition tree that cannot be read
    // takes none of them away.
    QTest::newRow("damaged tree") << "条件树损坏" << QStringList{pin, screen, edit} << QStringList{} << fullMenu;
    // A pin mark stored as text does not count as pinned: there is no badge, and the button still
    // offers 加到首页.
    QTest::newRow("pin as text") << "文字置顶标记" << QStringList{pin, screen, edit} << QStringList{} << fullMenu;
    QTest::newRow("empty name") << "未命名策略" << QStringList{pin, screen, edit} << QStringList{} << fullMenu;
}

void TstMyStrategiesPanel::variedRows()
{
    QFETCH(QString, name);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, badges);
    QFETCH(QStringList, menu);

    seed(QStringLiteral("varied"));
    makePanel();
    QVERIFY(waitLoaded());
    // Each data row loads the whole set and then looks at one strategy, so an odd neighbour that
    // broke the list would show here too.
    QCOMPARE(m_panel->list()->rowCount(), 9);
    const int row = shownRowOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    // The badges are asked for by position in the unfiltered list, the zones below by shown row.
    const int source = m_panel->list()->sourceIndex(row).row();
    QCOMPARE(m_panel->badgeTexts(source), badges);

    // The row's zones: its buttons, then the subtitle with the whole summary after 450 ms.
    const QList<SelectableList::RowZone> zones = m_panel->list()->rowZones(row);
    // The subtitle's zone comes last, after as many buttons as the row has; a blank buy rule
    // leaves one button and so two zones.
    QCOMPARE(zones.size(), buttons.size() + 1);
    QStringList tips;
    for (int i = 0; i < buttons.size(); ++i) {
        tips << zones[i].toolTip;
        QCOMPARE(zones[i].toolTipWaitMs, 350);
        QVERIFY(zones[i].action);
    }
    QCOMPARE(tips, buttons);
    const SelectableList::RowZone subtitle = zones.last();
    QCOMPARE(subtitle.toolTipWaitMs, 450);
    QVERIFY(!subtitle.action);
    QVERIFY(!subtitle.toolTip.isEmpty());
    // The zone and the model have to give the same summary, so a change to one of them alone fails
    // here.
    QCOMPARE(subtitle.toolTip, m_panel->list()->sourceIndex(row).data(Qt::ToolTipRole).toString());

    QMenu* opened = openMenu(row);
    QVERIFY(opened);
    QCOMPARE(menuTexts(opened), menu);
    opened->close();
}

// A tap chooses the row; the row's buttons act without choosing it; the highlight follows the
// workbench's selection, through the filter.
void TstMyStrategiesPanel::tapsButtonsAndHighlight()
{
    seed(QStringLiteral("starter"));
    makePanel();
    QVERIFY(waitLoaded());
    // A copy, so the ids compared below stay the same whatever the panel loads later.
    const QList<StrategyRecord> all = m_panel->state()->strategies();
    SelectableList* list = m_panel->list();
    QWidget* vp = list->rowsView()->viewport();
    SelectableListController* selection = m_panel->state()->selection();

    QTest::mouseClick(vp, Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(selection->selectedIndex(), 1);
    QCOMPARE(m_selected.size(), 1);
    QCOMPARE(m_selected.last().first, all[1].sid);
    // The empty flag differs from false: a tap says nothing about editing.
    QCOMPARE(m_selected.last().second, std::optional<bool>());

    // 编辑策略条件 on row 2: the editor, and the highlight stays on row 1.
    const SelectableList::RowZone edit = list->rowZones(2).at(2);
    QTest::mouseClick(vp, Qt::LeftButton, {}, edit.rect.center().toPoint());
    QCOMPARE(m_selected.size(), 2);
    QCOMPARE(m_selected.last().first, all[2].sid);
    QCOMPARE(m_selected.last().second, std::optional<bool>(true));
    // The button reported strategy 2 to the host, but the highlight waits for the host's answer
    // through setConfig().
    QCOMPARE(selection->selectedIndex(), 1);
    // Pressed on the button, released outside it: nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, edit.rect.center().toPoint());
    // Let go at the same height, so still on row 2 but off the button. Neither the button's action
    // nor a choice of the row may follow.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(20, int(edit.rect.center().y())));
    QCOMPARE(m_selected.size(), 2);

    // 去全市场选股: the custom screening page is asked for, with the strategy.
    QSignalSpy requested(&NavigationRequestBus::instance(), &NavigationRequestBus::requested);
    // Zone 1 is the screening button, between the pin and the edit button.
    QTest::mouseClick(vp, Qt::LeftButton, {}, list->rowZones(0).at(1).rect.center().toPoint());
    QTRY_COMPARE(requested.size(), 1);
    const auto request = requested.first().first().value<NavigationRequest>();
    QCOMPARE(request.target, std::optional<QString>(QStringLiteral("custom_strategy")));
    QCOMPARE(request.sid, std::optional<std::int64_t>(all[0].sid));
    QCOMPARE(selection->selectedIndex(), 1);

    // A button's tooltip waits 350 ms, the summary's 450 ms.
    auto* tip = vp->findChild<DelayedToolTip*>();
    QVERIFY(tip);
    QTest::mouseMove(vp, edit.rect.center().toPoint());
    // Only the waiting state and the text are checked, so the test does not have to sit through
    // the delay.
    QVERIFY(tip->isPending());
    QCOMPARE(tip->currentText(), QStringLiteral("编辑策略条件"));
    const SelectableList::RowZone summary = list->rowZones(2).last();
    // Moving to another zone of the same row must replace the waiting text, not leave the
    // button's.
    QTest::mouseMove(vp, summary.rect.center().toPoint());
    QVERIFY(tip->isPending());
    QCOMPARE(tip->currentText(), summary.toolTip);

    // The workbench selects a strategy: the highlight moves without the from-outside flag.
    MyStrategiesPanelConfig c = m_panel->config();
    c.selectedStrategyId = all[2].sid;
    // The host changes the panel through a complete configuration. This copy is kept and altered
    // again below, so its callbacks stay in place.
    m_panel->setConfig(c);
    QCOMPARE(selection->selectedIndex(), 2);
    QVERIFY(!selection->selectedFromOutside());
    // Filtered (the query's case does not matter), the strategy's shown row is highlighted.
    list->filterField()->setText(QStringLiteral("macd"));
    QCOMPARE(list->rowCount(), 1);
    // The selection already is strategy 2, and setting it again would be no change. Going to
    // strategy 0 and back makes the panel look for the row anew under the filter.
    c.selectedStrategyId = all[0].sid;
    m_panel->setConfig(c);
    c.selectedStrategyId = all[2].sid;
    m_panel->setConfig(c);
    // The highlight is a shown row: strategy 2 is the one row left, so its index is 0, while the
    // source index below is still 2.
    QCOMPARE(selection->selectedIndex(), 0);
    QCOMPARE(list->sourceIndex(0).row(), 2);

    QTest::mouseClick(m_panel->createButton(), Qt::LeftButton);
    QCOMPARE(m_creates, 1);

    // A new reload token from the host: one more load.
    const int lists = listRequests();
    c.reloadToken += 1;
    m_panel->setConfig(c);
    // The load has to begin inside setConfig(), before events run; otherwise waitLoaded() below
    // could return too early.
    QVERIFY(m_panel->state()->loading());
    QTRY_COMPARE(listRequests(), lists + 1);
    QVERIFY(waitLoaded());
}

void TstMyStrategiesPanel::rowToolTipsShowMarkupAsWritten()
{
    // A strategy whose rule text from the server reads as markup: the row's summary under the
    // pointer shows it as written.
    const QString rule = test::markupName() + QStringLiteral(" > 1");
    // The record is made directly on the server, so the markup reaches the panel as list data
    // does, without passing through an editor.
    m_fx.server->strategies().create(m_userId, Json{{"name", test::markupName().toStdString()}, {"buyExpr", rule.toStdString()},
                                                    {"sellExpr", ""}, {"type", 1}});
    makePanel();
    QVERIFY(waitLoaded());
    SelectableList* list = m_panel->list();
    QCOMPARE(list->rowCount(), 1);
    const SelectableList::RowZone summary = list->rowZones(0).last();
    // First the stored text must hold the markup unchanged; then the text brought up by the
    // pointer must equal it. Escaping in the wrong place would break one of the two.
    QVERIFY(summary.toolTip.contains(test::markupName()));
    const QString shown = test::hoverToolTip(list->rowsView()->viewport(), summary.rect.center().toPoint());
    QCOMPARE(shown, summary.toolTip);
}

void TstMyStrategiesPanel::pinFromMenuAndButton()
{
    seed(QStringLiteral("starter"));
    makePanel();
    QVERIFY(waitLoaded());
    // Taken after the first load has ended, so the differences below count only the reloads that
    // pinning causes.
    const int lists = listRequests();

    // 加到首页 from the menu of 放量突破 (not pinned): saved, announced, reloaded twice.
    const int row = shownRowOf(QStringLiteral("放量突破"));
    triggerMenu(row, QStringLiteral("加到首页"));
    QCOMPARE(saves(), 0); // the entry waits until the menu has gone
    QTRY_COMPARE(saves(), 1);
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("已添加到首页「自定义选股」")));
    // Both reloads must have reached the server before waitLoaded() is called; after the first
    // alone, a pause between the two could pass for the end.
    QTRY_COMPARE(listRequests(), lists + 2);
    QVERIFY(waitLoaded());
    const int source = m_panel->list()->sourceIndex(row).row();
    QVERIFY(m_panel->state()->strategies().at(source).isPinnedToHome());
    QCOMPARE(m_panel->badgeTexts(source), QStringList{QStringLiteral("首页")});
    QCOMPARE(m_panel->list()->rowZones(row).first().toolTip, QStringLiteral("从首页移除"));

    // The pin button takes it off again and does not choose the row.
    const int before = m_panel->state()->selection()->selectedIndex();
    QTest::mouseClick(m_panel->list()->rowsView()->viewport(), Qt::LeftButton, {},
                      m_panel->list()->rowZones(row).first().rect.center().toPoint());
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("已从首页「自定义选股」移除")));
    // Two saves with two reloads each make four since the count was taken.
    QTRY_COMPARE(listRequests(), lists + 4);
    QVERIFY(waitLoaded());
    QVERIFY(!m_panel->state()->strategies().at(source).isPinnedToHome());
    QCOMPARE(m_panel->state()->selection()->selectedIndex(), before);
    // Neither the menu entry nor the button may reach onSelect, so the list of choices is still
    // empty.
    QVERIFY(m_selected.isEmpty());

    // A save that fails: no toast of success, no reload of its own.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy"));
    // The first pin left its message of success among the toasts; without clearing them the check
    // below would find it.
    m_fx.presenter->clear();
    const int afterUnpin = listRequests();
    // The strategy is unpinned at this point, so a save that went through would announce 已添加到首页,
    // the very text that must be absent.
    m_panel->togglePin(m_panel->state()->strategies().at(source));
    QTRY_VERIFY(!m_fx.presenter->toasts().isEmpty());
    // Nothing signals that a reload did not happen, so the test allows time for one to show up
    // before it counts.
    QTest::qWait(300);
    QVERIFY(!m_fx.presenter->toasts().contains(QStringLiteral("已添加到首页「自定义选股」")));
    QCOMPARE(listRequests(), afterUnpin);
}

void TstMyStrategiesPanel::deleteSelected()
{
    seed(QStringLiteral("starter"));
    // The server's order is the order of the rows: entry 1 here is the row opened in the menu
    // below, as the check of the selected index confirms.
    const std::int64_t sid = m_fx.server->strategies().list(m_userId, false).at(1)["sid"].get<std::int64_t>();
    const QString key = MyStrategiesPanelState::backtestConfigKey(sid);
    QCOMPARE(key, QStringLiteral("strategy_backtest_config_%1").arg(sid));
    // A stored backtest set-up gives the delete something to clear away.
    QVERIFY(StockDataService::instance().putConfigValue(key, QStringLiteral("{\"capital\":100000}")).ok());
    makePanel(sid);
    QVERIFY(waitLoaded());
    QCOMPARE(m_panel->state()->selection()->selectedIndex(), 1);

    triggerMenu(1, QStringLiteral("删除策略"));
    ConfirmDialog* dialog = nullptr;
    // The assignment sits inside the condition on purpose: it is tried again until the dialog
    // appears. The extra parentheses keep it a single macro argument.
    QTRY_VERIFY((dialog = test::shownDialog<ConfirmDialog>()));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("删除"));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("取消"));
    // The label holds rich text, so the name and the quotes around it are stored escaped, and the
    // expected text has to be escaped alike.
    QVERIFY(dialog->contentLabel()->text().contains(QStringLiteral("确定要删除策略 \"放量突破\" 吗？此操作无法恢复。").toHtmlEscaped()));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

    QTRY_COMPARE(m_removed.size(), 1);
    QCOMPARE(m_removed.first().sid, sid);
    QCOMPARE(m_removed.first().name, QStringLiteral("放量突破"));
    const auto stored = StockDataService::instance().getConfigValue(key);
    QVERIFY(stored.ok());
    // The outer result says that the reading worked, the inner optional that nothing is stored.
    // Both are needed, since a failed read would not prove the removal.
    QVERIFY(!stored.value());
    // The size is part of the wait, because loading may also be over for a moment before the new
    // list has come in.
    QTRY_VERIFY(!m_panel->state()->loading() && m_panel->state()->strategies().size() == 2);
    for (const StrategyRecord& s : m_panel->state()->strategies())
        QVERIFY(s.sid != sid);
    QTest::qWait(200); // both reloads are in
    // The reloads bring lists without the strategy that had been selected. It must not be reported
    // a second time; onRemoved has cleared the selection meanwhile.
    QCOMPARE(m_removed.size(), 1);
}

void TstMyStrategiesPanel::deleteCancelledOrRefused_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("server refuses") << true;
}

void TstMyStrategiesPanel::deleteCancelledOrRefused()
{
    QFETCH(bool, confirm);
    seed(QStringLiteral("starter"));
    const std::int64_t sid = m_fx.server->strategies().list(m_userId, false).at(0)["sid"].get<std::int64_t>();
    const QString key = MyStrategiesPanelState::backtestConfigKey(sid);
    QVERIFY(StockDataService::instance().putConfigValue(key, QStringLiteral("{}")).ok());
    // The fault is tied to this strategy's own path, so the list still loads. In the cancelled row
    // no request goes there and the fault is left unused.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/%1").arg(sid));
    makePanel(sid);
    QVERIFY(waitLoaded());
    const int lists = listRequests();

    m_panel->confirmDelete(m_panel->state()->strategies().at(0));
    ConfirmDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<ConfirmDialog>()));
    // One body serves both rows, because both must leave everything as it was; they differ in the
    // button and in the toast.
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    if (confirm)
        QTRY_VERIFY(!m_fx.presenter->toasts().isEmpty()); // the client reports the failure
    QTest::qWait(300);
    // This holds for the refused row too: a request answered by this fault is not reported as
    // served, unlike one that is merely slow.
    for (const Served& s : m_served)
        QVERIFY(s.method != QLatin1String("DELETE"));
    QVERIFY(m_removed.isEmpty());
    QCOMPARE(listRequests(), lists);
    QCOMPARE(m_panel->state()->strategies().size(), 3);
    // The set-up may go only after the server has agreed to the delete. Removing it earlier would
    // lose it here.
    QCOMPARE(StockDataService::instance().getConfigValue(key).value(), std::optional<QString>(QStringLiteral("{}")));
    QCOMPARE(m_fx.server->strategies().list(m_userId, false).size(), 3);
}

// The server answers a confirmed delete after the panel has closed: the stored set-up still goes
// and the host still hears of it.
void TstMyStrategiesPanel::deleteEndsAfterThePanelHasGone()
{
    seed(QStringLiteral("starter"));
    const std::int64_t sid = m_fx.server->strategies().list(m_userId, false).at(0)["sid"].get<std::int64_t>();
    const QString key = MyStrategiesPanelState::backtestConfigKey(sid);
    QVERIFY(StockDataService::instance().putConfigValue(key, QStringLiteral("{}")).ok());
    makePanel(sid);
    QVERIFY(waitLoaded());
    // The delay of 800 ms leaves time to delete the panel between the request and its answer.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 800, QStringLiteral("strategy/%1").arg(sid));
    m_panel->confirmDelete(m_panel->state()->strategies().at(0));
    ConfirmDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<ConfirmDialog>()));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The server has the request; its answer is held back while the panel goes.
    QTRY_COMPARE(int(std::count_if(m_served.cbegin(), m_served.cend(), [](const Served& s) { return s.method == QLatin1String("DELETE"); })), 1);
    // The host is told when the answer is in, not when the request goes out.
    QVERIFY(m_removed.isEmpty());
    delete m_panel;
    // onRemoved runs later and checks this pointer; left as it was, it would lead to the deleted
    // panel.
    m_panel = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(m_removed.size(), 1, 5000);
    QCOMPARE(m_removed.first().sid, sid);
    QVERIFY(!StockDataService::instance().getConfigValue(key).value());
    QCOMPARE(m_fx.server->strategies().list(m_userId, false).size(), 2);
}

// The strategy shown in the workbench was deleted somewhere else: the reload the change brings
// reports it with a record that carries only its id.
void TstMyStrategiesPanel::deletedElsewhere()
{
    seed(QStringLiteral("starter"));
    const std::int64_t sid = m_fx.server->strategies().list(m_userId, false).at(2)["sid"].get<std::int64_t>();
    makePanel(sid);
    QVERIFY(waitLoaded());
    // The first load contains the strategy, so its later absence is a change and not the starting
    // state.
    QVERIFY(m_removed.isEmpty());

    // Deleted through the service and not through the panel, so there is no dialog, and the panel
    // learns of it from the announced change alone.
    StrategyService().deleteStrategy(sid, nullptr, {});
    QTRY_COMPARE(m_removed.size(), 1);
    // The panel compares ids with the new list and has no deleted record at hand, so the host gets
    // a placeholder. It must not rely on the name or the rules in it.
    QCOMPARE(m_removed.first(), MyStrategiesPanelState::placeholderFor(sid));
    const StrategyRecord& gone = m_removed.first();
    QCOMPARE(gone.sid, sid);
    QVERIFY(gone.name.isEmpty() && gone.buyExpr.isEmpty() && !gone.uiMeta && gone.userId == 0);
    QCOMPARE(gone.timeLevel, QStringLiteral("1d"));
    QCOMPARE(gone.type, 1);
    QCOMPARE(m_panel->state()->strategies().size(), 2);
}

void TstMyStrategiesPanel::listFaultsReportNothing_data()
{
    QTest::addColumn<qlonglong>("selected"); // -1: the first strategy's id
    QTest::addColumn<QString>("fault");
    // Id 0 stands for a strategy that has not been saved. The LL suffix keeps the value's type
    // equal to the column's, which Qt Test requires.
    QTest::newRow("new strategy, error envelope") << 0LL << "error-envelope";
    QTest::newRow("saved strategy, error envelope") << -1LL << "error-envelope";
    QTest::newRow("saved strategy, one bad record") << -1LL << "wrong-type";
    QTest::newRow("saved strategy, not an object") << -1LL << "non-object";
    // Not a fault: a strategy not saved yet is never in the list and never reported gone.
    QTest::newRow("new strategy, good answer") << 0LL << "";
}

void TstMyStrategiesPanel::listFaultsReportNothing()
{
    QFETCH(qlonglong, selected);
    QFETCH(QString, fault);
    seed(QStringLiteral("starter"));
    const std::int64_t first = m_fx.server->strategies().list(m_userId, false).at(0)["sid"].get<std::int64_t>();
    QCOMPARE(first, 1001);
    // The real id is known only after seeding, so the table holds -1 and it is replaced here.
    makePanel(selected < 0 ? first : selected);
    QVERIFY(waitLoaded());
    QCOMPARE(m_panel->state()->strategies().size(), 3);

    // Seeding gives new ids: a good answer now lacks the selected one, and a wrong-type fault
    // has a record to spoil.
    seed(QStringLiteral("one"));
    // The optional is read without a check, so the names in the table must be ones that
    // faultFromName() knows. An empty name leaves the answer good.
    if (!fault.isEmpty())
        m_fx.server->addFault(*dev::DevServer::faultFromName(fault), 1, 0, QStringLiteral("strategy/list"));
    m_fx.presenter->clear();
    // A change without an id still makes the panel reload. It stands for news from elsewhere, so
    // no row is singled out.
    StrategyChangeBus::instance().post({StrategyChangeType::Updated, std::nullopt, false});
    QVERIFY(m_panel->state()->loading());
    QVERIFY(waitLoaded());
    // A missing strategy counts as deleted only when a good answer lacks it. A failed load says
    // nothing about what exists, and reporting it gone would close it in the workbench.
    QVERIFY(m_removed.isEmpty());
    if (fault.isEmpty()) {
        QCOMPARE(m_panel->state()->strategies().size(), 1);
    } else {
        // The previous list stays; the client's toast has told of the failure.
        QCOMPARE(m_panel->state()->strategies().size(), 3);
        QCOMPARE(m_panel->body(), static_cast<QWidget*>(m_panel->list()));
        // Exactly one toast: the client has reported the failure, and the panel must not add its
        // own.
        QCOMPARE(m_fx.presenter->toasts().size(), 1);
    }
}

void TstMyStrategiesPanel::screenshots()
{
    seed(QStringLiteral("varied"));
    const std::int64_t sid = m_fx.server->strategies().list(m_userId, false).at(1)["sid"].get<std::int64_t>();
    makePanel(sid);
    // Narrower than the fixture's 420 pixels, so the pictures also show how long names and badges
    // share a tight row.
    m_fx.window->resize(300, 760);
    QVERIFY(waitLoaded());
    // The pointer rests on a button so that the hovered look is in the picture as well.
    QTest::mouseMove(m_panel->list()->rowsView()->viewport(), m_panel->list()->rowZones(0).first().rect.center().toPoint());
    m_panel->list()->update();
    // Painting and layout wait for the event loop; without this the picture could still show the
    // state before the change.
    QApplication::processEvents();
    test::saveScreenshot(m_panel, QStringLiteral("my_strategies_panel_light"));
    test::setTestTheme(true);
    QApplication::processEvents();
    test::saveScreenshot(m_panel, QStringLiteral("my_strategies_panel_dark"));
    test::setTestTheme(false, ThemeScheme::Standard, 1.2);
    QApplication::processEvents(); // the layout follows the larger texts
    // The row grows with the text: 64 × 1.2 = 76.8. This is the one measured value here; the
    // pictures themselves are not compared with anything.
    QCOMPARE(m_panel->list()->rowExtent(), (38 + 26) * 1.2);
    test::saveScreenshot(m_panel, QStringLiteral("my_strategies_panel_large_text"));
    // The theme is shared by the process, so it is put back before the last picture and for
    // whatever runs next.
    test::setTestTheme(false);

    seed(QStringLiteral("none"));
    m_panel->state()->loadStrategies();
    QVERIFY(waitLoaded());
    test::saveScreenshot(m_panel, QStringLiteral("my_strategies_panel_empty"));
}

QTEST_MAIN(TstMyStrategiesPanel)
#include "tst_my_strategies_panel.moc"
