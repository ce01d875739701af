// The real start-up against the development server in traditional characters: the demo account
// signs in and walks the screening pages, the strategy editors with their explanation and the
// backtest views with results; no text any of them paints may keep a simplified-only character.
#include "backtest/backtest_view_state.h"
#include "backtest/ui/backtest_view.h"
#include "screening/ui/custom_strategy_screening_page.h"
#include "screening/ui/screening_page.h"
#include "shell/ui/main_shell.h"
#include "store/preferences_store.h"
#include "strategy/conditions/ui/condition_tab_bar.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/strategy_editor_page.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/strategy_workbench_page_state.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "support/demo_app.h"
#include "support/ui_test_helpers.h"
#include "support/visible_text.h"
#include "text/language_controller.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

using namespace tavo;

class TstTraditionalScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableKnowsTheSimplifiedOnlyCharacters();
    void screensShowNoSimplifiedOnlyCharacter();
    void cleanup();

private:
    MainShell* signInDemo();
    // The texts with simplified-only characters of the main window and every shown dialog,
    // under a heading of the screen.
    void look(const QString& screen);

    std::unique_ptr<test::DemoApp> m_app;
    QStringList m_found;
};

void TstTraditionalScreens::cleanup()
{
    m_app.reset();
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
}

// The list the walk checks against: characters only the simplified script writes, not those
// that a traditional word keeps (干 of 若干, 台 of 台灣 stay as they are).
void TstTraditionalScreens::tableKnowsTheSimplifiedOnlyCharacters()
{
    const QSet<char16_t>& units = test::simplifiedOnlyUnits();
    QVERIFY(units.size() > 2000);
    for (const char16_t c : {u'线', u'贵', u'证', u'砖', u'设', u'过', u'条'})
        QVERIFY2(units.contains(c), qPrintable(QString(QChar(c))));
    for (const char16_t c : {u'線', u'金', u'叉', u'干', u'台', u'M'})
        QVERIFY2(!units.contains(c), qPrintable(QString(QChar(c))));
}

MainShell* TstTraditionalScreens::signInDemo()
{
    m_app = std::make_unique<test::DemoApp>();
    if (!m_app->listening())
        return nullptr;
    PreferencesStore::openDefault()->setString(QStringLiteral("app_language_preference"), QStringLiteral("traditional"));
    MainShell* shell = m_app->startAndSignIn();
    return shell && LanguageController::instance().isTraditional() ? shell : nullptr;
}

void TstTraditionalScreens::look(const QString& screen)
{
    QTest::qWait(300);
    QStringList found = test::textsWithSimplifiedOnlyUnits(m_app->window());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != m_app->window() && w->isVisible())
            found += test::textsWithSimplifiedOnlyUnits(w);
    for (const QString& f : std::as_const(found))
        m_found << screen + QStringLiteral(" | ") + f;
    test::saveScreenshot(m_app->window(), QStringLiteral("traditional_") + screen);
}

static QWidget* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

static void closeDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    QTest::qWait(400);
}

template <class T>
static T* shownChild(QWidget* root)
{
    for (T* w : root->findChildren<T*>())
        if (w->isVisible())
            return w;
    return nullptr;
}

void TstTraditionalScreens::screensShowNoSimplifiedOnlyCharacter()
{
    MainShell* shell = signInDemo();
    QVERIFY(shell);
    m_app->window()->resize(1440, 900);

    // The built-in screening page with its hits and the first hit's chart.
    QTRY_VERIFY_WITH_TIMEOUT(shownChild<ScreeningPage>(m_app->window()), 10000);
    ScreeningPage* screening = shownChild<ScreeningPage>(m_app->window());
    QTRY_VERIFY_WITH_TIMEOUT(screening->shownCount() > 0 && screening->loader().hasCandles(), 20000);
    look(QStringLiteral("screening"));

    // The custom screening page of the pinned strategy.
    const StrategyRecord pinned = shell->pinnedStrategies().first();
    shell->selectPinnedStrategy(pinned.sid);
    QTRY_VERIFY_WITH_TIMEOUT(shownChild<ScreeningPage>(m_app->window()) && shownChild<ScreeningPage>(m_app->window()) != screening, 10000);
    screening = shownChild<ScreeningPage>(m_app->window());
    QTRY_VERIFY_WITH_TIMEOUT(screening->shownCount() > 0 && screening->loader().hasCandles(), 20000);
    look(QStringLiteral("custom_screening"));

    // The workbench's backtest view, run on two stocks, a ranking row chosen.
    shell->setTopTab(2);
    auto* workbench = qobject_cast<StrategyWorkbenchPage*>(shell->workbenchPage());
    QVERIFY(workbench);
    workbench->state()->handleBacktestRequest(pinned.sid, QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BacktestView*>(workbench->paneView()), 10000);
    auto* backtest = qobject_cast<BacktestView*>(workbench->paneView());
    QTRY_VERIFY_WITH_TIMEOUT(!backtest->state().running() && !backtest->state().results().isEmpty(), 20000);
    // Its stock search, on the letters of a name.
    backtest->promptAddStock();
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 5000);
    QLineEdit* search = shownChild<QLineEdit>(shownDialog());
    QVERIFY(search);
    search->setText(QStringLiteral("gzmt"));
    QTest::qWait(500);
    look(QStringLiteral("stock_search"));
    closeDialogs();
    backtest->addStock(QStringLiteral("000001"));
    backtest->state().runBacktest();
    QTRY_VERIFY_WITH_TIMEOUT(!backtest->state().running() && backtest->state().results().size() == 2, 20000);
    look(QStringLiteral("workbench_backtest"));

    // The canvas editor and its explanation.
    workbench->state()->editSelected();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<StrategyEditorView*>(workbench->paneView()), 10000);
    auto* canvas = qobject_cast<StrategyEditorView*>(workbench->paneView());
    look(QStringLiteral("canvas_editor"));
    canvas->showExplanation();
    look(QStringLiteral("canvas_explanation"));
    closeDialogs();

    // The editor page: the form editor, then its backtest view on a stock.
    StrategyEditorPageConfig form;
    form.strategy = pinned;
    StrategyScreenHooks::instance().openEditorPage(form);
    QTRY_VERIFY_WITH_TIMEOUT(shownChild<FormStrategyEditor>(m_app->window()), 10000);
    FormStrategyEditor* editor = shownChild<FormStrategyEditor>(m_app->window());
    look(QStringLiteral("form_editor"));
    editor->showExplanation();
    look(QStringLiteral("form_explanation"));
    closeDialogs();
    // The add-condition dialog on its templates.
    editor->addCondition(editor->state()->trees.buy, RuleSet::Buy);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog() && shownDialog()->findChild<ConditionTabBar*>(), 5000);
    auto* tabs = shownDialog()->findChild<ConditionTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    look(QStringLiteral("add_condition_templates"));
    closeDialogs();
    auto* page = shownChild<StrategyEditorPage>(m_app->window());
    QVERIFY(page);
    page->leave();

    StrategyEditorPageConfig run;
    run.strategy = pinned;
    run.startEditing = false;
    run.stockCode = QStringLiteral("000001");
    run.stockName = QStringLiteral("平安银行");
    run.autoRunBacktest = true;
    StrategyScreenHooks::instance().openEditorPage(run);
    QTRY_VERIFY_WITH_TIMEOUT(shownChild<StrategyEditorPage>(m_app->window()) && qobject_cast<BacktestView*>(shownChild<StrategyEditorPage>(m_app->window())->body()), 10000);
    backtest = qobject_cast<BacktestView*>(shownChild<StrategyEditorPage>(m_app->window())->body());
    QTRY_VERIFY_WITH_TIMEOUT(!backtest->state().running() && !backtest->state().results().isEmpty(), 20000);
    look(QStringLiteral("editor_backtest"));
    shownChild<StrategyEditorPage>(m_app->window())->leave();

    // The desktop screening page of the user's strategies.
    StrategyScreenHooks::instance().openCustomStrategyScreeningPage(pinned.sid);
    QTRY_VERIFY_WITH_TIMEOUT(shownChild<CustomStrategyScreeningPage>(m_app->window()), 10000);
    auto* desktop = shownChild<CustomStrategyScreeningPage>(m_app->window());
    QTRY_VERIFY_WITH_TIMEOUT(!desktop->isRunning() && !desktop->shownHits().isEmpty(), 20000);
    look(QStringLiteral("strategy_screening"));

    for (const QString& f : std::as_const(m_found))
        qWarning().noquote() << f;
    QVERIFY2(m_found.isEmpty(), qPrintable(QStringLiteral("\n") + m_found.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstTraditionalScreens)
#include "tst_traditional_screens.moc"
