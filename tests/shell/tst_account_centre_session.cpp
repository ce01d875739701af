// The account centre and the account deletion through the real start-up against the development
// server: the top bar's user button and a "profile" request open the centre with the server's
// wording, its links reach the shell's dialogs, and a deletion goes only after the typed phrase,
// ending on the login page, while a refused one keeps the session.
#include "account/auth_service.h"
#include "account/ui/account_centre.h"
#include "account/ui/account_dialogs.h"
#include "account/ui/login_page.h"
#include "base/navigation_request_bus.h"
#include "recording_presenter.h"
#include "shell/ui/account_button.h"
#include "shell/ui/app_root.h"
#include "shell/ui/legal_document_dialog.h"
#include "shell/ui/main_shell.h"
#include "support/demo_app.h"
#include "support/ui_test_helpers.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"
#include "widgets/ui/confirm_dialog.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

class TstAccountCentreSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shellOpensTheCentre();
    void deleteAccount_data();
    void deleteAccount();

private:
    std::unique_ptr<DemoApp> m_app;
};

void TstAccountCentreSession::init()
{
    m_app = std::make_unique<DemoApp>();
    QVERIFY(m_app->listening());
}

void TstAccountCentreSession::cleanup()
{
    BarrierDialog::closeAllNow();
    QTest::qWait(20);
    RecordingPresenter::uninstall();
    m_app.reset();
}

void TstAccountCentreSession::shellOpensTheCentre()
{
    MainShell* shell = m_app->startAndSignIn();
    QVERIFY(shell);
    auto* button = shell->findChild<AccountButton*>();
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("个人中心"));
    // The demo account's picture reaches the top bar too.
    QTRY_VERIFY_WITH_TIMEOUT(button->hasAvatarImage(), 10000);
    QTest::mouseClick(button, Qt::LeftButton);
    AccountCenter* centre = nullptr;
    QTRY_VERIFY((centre = shownDialog<AccountCenter>()));
    QCOMPARE(centre->displayNameLabel()->text(), QStringLiteral("演示用户"));
    // The server's text overrides reach the centre's wording.
    QCOMPARE(centre->feedbackEntry()->accessibleName(), QStringLiteral("意见反馈与工单"));
    QTRY_COMPARE(centre->transitionProgress(), 1.0);
    saveScreenshot(centre, QStringLiteral("account-centre-in-the-shell")); // with the server's wording

    // Its links open the shell's own dialogs above it.
    QTest::mouseClick(centre->riskNoticeLink(), Qt::LeftButton);
    LegalDocumentDialog* legal = nullptr;
    QTRY_VERIFY((legal = shownDialog<LegalDocumentDialog>()));
    QCOMPARE(legal->currentTab(), 1);
    QCOMPARE(legal->barrier()->accessibleName(), QStringLiteral("DismissLegal"));
    legal->closeNow();
    // "意见与工单反馈": the support centre opens above the centre, which stays.
    auto openAbove = [centre] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<BarrierDialog*>(w); d && d != centre && d->isVisible() && !d->isClosing())
                return true;
        return false;
    };
    QTest::mouseClick(centre->feedbackEntry(), Qt::LeftButton);
    QTRY_VERIFY(openAbove());
    QVERIFY(!centre->isClosing());
    BarrierDialog::closeAllNow();
    QTRY_VERIFY(!shownDialog<AccountCenter>());

    // A "profile" request opens it too.
    NavigationRequestBus::instance().post(NavigationRequest::make(QStringLiteral("profile")));
    QTRY_VERIFY(shownDialog<AccountCenter>());
}

void TstAccountCentreSession::deleteAccount_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the phrase typed") << QStringLiteral("typed");
    QTest::newRow("refused by the server") << QStringLiteral("refused");
    QTest::newRow("cancelled") << QStringLiteral("cancelled");
}

void TstAccountCentreSession::deleteAccount()
{
    QFETCH(QString, how);
    MainShell* shell = m_app->startAndSignIn();
    QVERIFY(shell);
    auto presenter = RecordingPresenter::install();
    const qint64 demo = m_app->server().users().findByAccount(dev::DevUsers::demoPhone())->id;
    confirmDeleteAccount(shell);
    ConfirmDialog* confirm = nullptr;
    QTRY_VERIFY((confirm = shownDialog<ConfirmDialog>()));
    QVERIFY(confirm->requiresPhrase());
    QVERIFY(!confirm->isConfirmEnabled());
    // Nothing but the exact phrase enables it.
    confirm->phraseField()->setText(QStringLiteral("确认"));
    QVERIFY(!confirm->isConfirmEnabled());
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QVERIFY(!confirm->isClosing());
    if (how == QLatin1String("cancelled")) {
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog<ConfirmDialog>());
        QTest::qWait(200);
        QVERIFY(m_app->server().users().findById(demo));
        QVERIFY(qobject_cast<MainShell*>(m_app->root()->homePage()));
        return;
    }
    if (how == QLatin1String("refused"))
        m_app->server().addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/user/delete"));
    confirm->phraseField()->setText(QStringLiteral(" 确认删除 "));
    QVERIFY(confirm->isConfirmEnabled());
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    if (how == QLatin1String("refused")) {
        QTRY_COMPARE(presenter->toasts(), QStringList{QStringLiteral("[500] 服务暂时不可用")});
        QTest::qWait(700);
        QVERIFY(!AuthService::token().isEmpty());
        QVERIFY(qobject_cast<MainShell*>(m_app->root()->homePage()));
        QVERIFY(m_app->server().users().findById(demo));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(m_app->root()->homePage()), 15000);
    QVERIFY(AuthService::token().isEmpty());
    QVERIFY(!AuthService::currentUser());
    QVERIFY(!m_app->server().users().findById(demo));
    QVERIFY(!m_app->server().users().findByAccount(dev::DevUsers::demoPhone()));
}

QTEST_MAIN(TstAccountCentreSession)
#include "tst_account_centre_session.moc"
