// The end of a session through the real start-up against the development server: the demo account
// signs in, opens dialogs, and the session ends (the settings' "退出登录", a 401 the client cannot
// recover from). Every dialog, sheet, menu and pushed page of the signed-in app has gone by the
// time the login page is the home page.
#include "account/auth_service.h"
#include "account/ui/login_page.h"
#include "shell/ui/app_root.h"
#include "shell/ui/main_shell.h"
#include "shell/ui/settings_page.h"
#include "shell/ui/settings_row.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "support/demo_app.h"
#include "support/ui_test_helpers.h"
#include "theme/theme_controller.h"
#include "tools/devserver/dev_server.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/page_navigator.h"

#include <QLabel>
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

QTEST_MAIN(TstSessionEnd)
#include "tst_session_end.moc"
