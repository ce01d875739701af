// The real start-up against the development server: the demo account signs in on the login page
// and lands on the main shell with its pinned strategy and the status bar's sentiment; its strategy
// tab lists, pins and screens. Under a real X server (xvfb-run with QT_QPA_PLATFORM=xcb) it also
// saves the whole screen.
#include "shell/ui/app_sidebar.h"
#include "shell/ui/app_status_bar.h"
#include "shell/ui/main_shell.h"
#include "shell/ui/top_tab_switcher.h"
#include "store/preferences_store.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "support/demo_app.h"
#include "support/ui_test_helpers.h"
#include "theme/theme_controller.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QtTest>

using namespace tavo;

class TstShellDemoSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demoSignInShowsTheShell_data();
    void demoSignInShowsTheShell();
    void strategyTabPinsAndScreens();
    void cleanup();

private:
    // The real start-up on a fresh development server, then the demo account signs in on the
    // login page; the shell once its pinned strategies are in, or null.
    MainShell* signInDemo(bool dark);

    std::unique_ptr<test::DemoApp> m_app;
};

void TstShellDemoSession::cleanup()
{
    m_app.reset();
}

void TstShellDemoSession::demoSignInShowsTheShell_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

MainShell* TstShellDemoSession::signInDemo(bool dark)
{
    m_app = std::make_unique<test::DemoApp>();
    if (!m_app->listening())
        return nullptr;
    PreferencesStore::openDefault()->setString(QStringLiteral("theme_mode"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
    return m_app->startAndSignIn();
}

void TstShellDemoSession::demoSignInShowsTheShell()
{
    QFETCH(bool, dark);
    MainShell* shell = signInDemo(dark);
    QVERIFY(shell);
    QCOMPARE(shell->pinnedStrategies().first().name, QStringLiteral("均线金叉"));
    auto* bar = shell->findChild<AppStatusBar*>();
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->samples().size() == 4, 20000);
    QCOMPARE(shell->sidebar()->tile(4)->entry().label, QStringLiteral("均线金叉"));
    // Start-up installed the sentences: the hint reads the stored buy tree, not its formula.
    QVERIFY(shell->sidebar()->tile(4)->entry().hint);
    QCOMPARE(shell->sidebar()->tile(4)->entry().hint->split(QLatin1Char('\n')).value(1), QStringLiteral("MA5 向上穿过(金叉) MA20"));
    QTest::qWait(400);
    const QString name = QStringLiteral("demo_session_shell_%1").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    test::saveScreenshot(m_app->window(), name);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(test::screenshotDir() + QStringLiteral("/screen_") + name + QStringLiteral(".png"));
    ThemeController::instance().setThemeMode(ThemeMode::System);
}

// The strategy tab lists the account's strategies in the my-strategies panel; pinning one there
// puts it into the sidebar's custom-screening group, and a row's button opens that page on it.
void TstShellDemoSession::strategyTabPinsAndScreens()
{
    MainShell* shell = signInDemo(false);
    QVERIFY(shell);
    QCOMPARE(shell->pinnedStrategies().size(), 1);
    TopTabSwitcher* tabs = shell->tabSwitcher();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(2).center());
    QCOMPARE(shell->topTab(), 2);
    QVERIFY(shell->workbenchPage());
    auto* panel = shell->workbenchPage()->findChild<MyStrategiesPanel*>();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->state()->loading(), 10000);
    QCOMPARE(panel->state()->strategies().size(), 3);
    QCOMPARE(panel->countChip()->text(), QStringLiteral("共 3 个"));

    // A tap highlights the row and stays highlighted as the chosen strategy.
    SelectableList* list = panel->list();
    QWidget* vp = list->rowsView()->viewport();
    const double extent = list->rowExtent();
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(40, int(1.5 * extent)));
    QCOMPARE(panel->config().selectedStrategyId, std::optional<std::int64_t>(panel->state()->strategies().at(1).sid));

    // The pin button of the second row (not pinned): the sidebar gains it.
    const StrategyRecord second = panel->state()->strategies().at(1);
    QVERIFY(!second.isPinnedToHome());
    QTest::mouseClick(vp, Qt::LeftButton, {}, list->rowZones(1).first().rect.center().toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(shell->pinnedStrategies().size(), 2, 10000);
    QCOMPARE(shell->pinnedStrategies().last().sid, second.sid);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->state()->loading() && panel->state()->strategies().at(1).isPinnedToHome(), 10000);
    QCOMPARE(list->highlightRect().isNull(), false);
    QCOMPARE(panel->state()->selection()->selectedIndex(), 1);
    test::saveScreenshot(m_app->window(), QStringLiteral("demo_session_strategy_tab"));

    // 去全市场选股 on that row: the custom screening page of the home tab.
    QTest::mouseClick(vp, Qt::LeftButton, {}, list->rowZones(1).at(1).rect.center().toPoint());
    QTRY_COMPARE(shell->topTab(), 0);
    QCOMPARE(shell->pageSlot(), 4);
}

QTEST_MAIN(TstShellDemoSession)
#include "tst_shell_demo_session.moc"
