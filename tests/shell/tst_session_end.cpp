// The end of a session through the real start-up against the development server: the demo account
// signs in, opens dialogs, and the session ends (the settings' "退出登录", a 401 the client cannot
// recover from). Every dialog, sheet, menu and pushed page of the signed-in app has gone by the
// time the login page is the home page. The login page keeps the account, and unsaved edits of
// a strategy come back after the next sign-in.
#include "account/auth_service.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/login_page.h"
#include "shell/ui/app_root.h"
#include "shell/ui/main_shell.h"
#include "shell/ui/settings_page.h"
#include "shell/ui/settings_row.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "strategy/editor/kept_strategy_edit.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/condition_templates.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/strategy_workbench_page_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "support/demo_app.h"
#include "support/ui_test_helpers.h"
#include "theme/theme_controller.h"
#include "tools/devserver/dev_server.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/entrance_cascade.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/page_navigator.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

using namespace tavo;

class TstSessionEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everythingOfTheSessionGoes_data();
    void everythingOfTheSessionGoes();
    void unsavedEditsComeBack_data();
    void unsavedEditsComeBack();

private:
    AppRoot* root() const { return m_app->root(); }
    QList<BarrierDialog*> shownDialogs() const;

    std::unique_ptr<test::DemoApp> m_app;
};

void TstSessionEnd::init()
{
    m_app = std::make_unique<test::DemoApp>();
    QVERIFY(m_app->listening());
}

void TstSessionEnd::cleanup()
{
    BarrierDialog::closeAllNow();
    QTest::qWait(20);
    m_app.reset();
    KeptStrategyEdits::drop();
}

QList<BarrierDialog*> TstSessionEnd::shownDialogs() const
{
    QList<BarrierDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BarrierDialog*>(w); d && d->isVisible())
            out.append(d);
    return out;
}

void TstSessionEnd::everythingOfTheSessionGoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("logout in the settings") << QStringLiteral("logout");
    QTest::newRow("401 without a remembered password") << QStringLiteral("401");
}

void TstSessionEnd::everythingOfTheSessionGoes()
{
    QFETCH(QString, how);
    MainShell* shell = m_app->startAndSignIn();
    QVERIFY(shell);
    QVERIFY(!AuthService::token().isEmpty());

    // What a signed-in user may have open: a pushed page, the settings, a stock's chart.
    QPointer<QLabel> pushed = new QLabel(QStringLiteral("个股详情"));
    PageNavigator::push(pushed);
    QTRY_VERIFY(pushed->isVisible());
    shell->openSettings();
    QPointer<BarrierDialog> settings;
    QTRY_VERIFY((settings = test::shownDialog<BarrierDialog>()) && settings->findChild<SettingsPage*>());
    QTRY_COMPARE(settings->transitionProgress(), 1.0);
    SettingsPage* page = settings->findChild<SettingsPage*>();

    if (how == QLatin1String("logout")) {
        SettingsRow* logout = page->row(QStringLiteral("退出登录"));
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton, {}, logout->rect().center());
        QPointer<ConfirmDialog> confirm;
        QTRY_VERIFY((confirm = test::shownDialog<ConfirmDialog>()));
        QTRY_COMPARE(confirm->transitionProgress(), 1.0);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    } else {
        // The chart's K-line request meets a 401; no password is remembered, so no sign-in follows.
        m_app->server().addFault(dev::DevServer::Fault::Unauthorized, 1, 0, QStringLiteral("app/day/his"));
        QPointer<StockKlineDialog> chart = showStockKlineDialog(shell, QStringLiteral("000001"), QStringLiteral("平安银行"),
                                                               {{QStringLiteral("000001"), QStringLiteral("平安银行")}});
        QVERIFY(QTest::qWaitForWindowExposed(chart));
    }

    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(root()->homePage()), 15000);
    QVERIFY(AuthService::token().isEmpty());
    // Gone at once, not after a closing transition.
    QCOMPARE(shownDialogs(), QList<BarrierDialog*>());
    QVERIFY(settings.isNull() || !settings->isVisible());
    QVERIFY(pushed.isNull() || !pushed->isVisible());
    QTRY_VERIFY(settings.isNull());
    QVERIFY(!QApplication::activePopupWidget());
    test::saveScreenshot(m_app->window(), QStringLiteral("session_end_") + how);
}

void TstSessionEnd::unsavedEditsComeBack_data()
{
    QTest::addColumn<bool>("stored"); // a stored strategy, else a new one
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("restore"); // the answer to the offer
    QTest::newRow("stored, edited, restored") << true << true << true;
    QTest::newRow("new, edited, restored") << false << true << true;
    QTest::newRow("stored, edited, discarded") << true << true << false;
    QTest::newRow("stored, untouched: nothing offered") << true << false << false;
}

void TstSessionEnd::unsavedEditsComeBack()
{
    QFETCH(bool, stored);
    QFETCH(bool, edited);
    QFETCH(bool, restore);
    const qint64 userId = m_app->server().users().ensureDemo().id;
    MainShell* shell = m_app->startAndSignIn();
    QVERIFY(shell);
    shell->setTopTab(2);
    auto* workbench = qobject_cast<StrategyWorkbenchPage*>(shell->workbenchPage());
    QVERIFY(workbench);
    QTRY_VERIFY_WITH_TIMEOUT(workbench->panel()->state()->strategies().size() == 3, 10000);
    const StrategyRecord first = workbench->panel()->state()->strategies().first();
    if (stored) {
        workbench->state()->select(first, false);
        workbench->state()->editSelected();
    } else {
        QTest::mouseClick(workbench->panel()->createButton(), Qt::LeftButton);
    }
    StrategyEditorView* editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<StrategyEditorView*>(workbench->paneView())));
    const QString name = QStringLiteral("会话结束前的修改");
    if (edited) {
        QLineEdit* field = editor->topBar()->controls().name;
        field->setFocus();
        field->selectAll();
        // Typed as an input method commits it.
        QInputMethodEvent typed;
        typed.setCommitString(name);
        QApplication::sendEvent(field, &typed);
        editor->state()->appendRow(*editor->state()->trees.buy, buildMaCrossCondition());
    }
    const int buyRows = int(editor->state()->trees.buy->children.size());
    QCOMPARE(editor->state()->hasUnsavedChanges(), edited);

    // The server no longer knows the token; no password is remembered: the save ends the session.
    m_app->server().addFault(dev::DevServer::Fault::Unauthorized, 1, 0, QStringLiteral("strategy"));
    editor->topBar()->controls().saveButtons->saveOnly()->click();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(root()->homePage()), 15000);
    // The login page keeps the account whose session ended.
    auto* login = qobject_cast<LoginPage*>(root()->homePage());
    QCOMPARE(login->accountField()->text(), dev::DevUsers::demoPhone());
    if (edited && restore) {
        QTRY_VERIFY_WITH_TIMEOUT(login->entrance()->isFinished(), 5000);
        test::saveScreenshot(m_app->window(), QStringLiteral("session_end_login_keeps_account"));
    }

    shell = m_app->signInAgain();
    QVERIFY(shell);
    if (!edited) {
        QTest::qWait(300);
        QVERIFY(!test::shownDialog<ConfirmDialog>());
        QCOMPARE(shell->topTab(), 0);
        return;
    }
    QPointer<ConfirmDialog> offer;
    QTRY_VERIFY((offer = test::shownDialog<ConfirmDialog>()));
    QVERIFY2(offer->contentLabel()->text().contains(name), qPrintable(offer->contentLabel()->text()));
    QTRY_COMPARE(offer->transitionProgress(), 1.0);
    if (restore)
        test::saveScreenshot(offer, QStringLiteral("session_end_offer_kept_edits"));
    QTest::mouseClick(restore ? offer->confirmButton() : offer->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
    if (!restore) {
        QCOMPARE(shell->topTab(), 0);
        QTRY_VERIFY(!KeptStrategyEdits::pendingFor(*AuthService::currentUser()));
        return;
    }
    // The workbench's editor holds the edits again, still unsaved; a save stores them.
    QTRY_COMPARE(shell->topTab(), 2);
    workbench = qobject_cast<StrategyWorkbenchPage*>(shell->workbenchPage());
    QTRY_VERIFY((editor = qobject_cast<StrategyEditorView*>(workbench->paneView())));
    QCOMPARE(editor->state()->strategyId, stored ? first.sid : 0);
    QCOMPARE(editor->state()->name, name);
    QCOMPARE(editor->topBar()->controls().name->text(), name);
    QCOMPARE(int(editor->state()->trees.buy->children.size()), buyRows);
    QVERIFY(editor->state()->hasUnsavedChanges());
    QTest::qWait(200);
    test::saveScreenshot(m_app->window(), QStringLiteral("session_end_edits_restored"));
    editor->topBar()->controls().saveButtons->saveOnly()->click();
    const auto storedNames = [this, userId] {
        QStringList names;
        for (const auto& r : m_app->server().strategies().list(userId, true))
            names << QString::fromStdString(r.value("name", std::string()));
        return names;
    };
    QTRY_VERIFY_WITH_TIMEOUT(storedNames().contains(name), 10000);
    QCOMPARE(storedNames().size(), stored ? 3 : 4);
    // The editor shown afterwards (a new one made for a first save) has nothing left unsaved.
    QTRY_VERIFY((editor = qobject_cast<StrategyEditorView*>(workbench->paneView())) && !editor->state()->hasUnsavedChanges());
}


QTEST_MAIN(TstSessionEnd)
#include "tst_session_end.moc"
