// The sign-in screens driven as a user drives them, against the development server on a real
// socket: the login page's checks and password sign-in, registration by phone and by e-mail
// with the code countdown, the WeChat button with its QR dialog and code exchange, the hidden
// Apple button, the sign-in field, and the real root switching to the main shell.
#include "account/auth_service.h"
#include "account_bench.h"
#include "account/wechat_settings.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/forgot_password_dialog.h"
#include "widgets/ui/icon_button.h"
#include "account/ui/login_page.h"
#include "account/ui/register_page.h"
#include "account/ui/sign_in_buttons.h"
#include "account/ui/sign_in_controls.h"
#include "account/ui/wechat_qr_login_dialog.h"
#include "widgets/ui/entrance_cascade.h"
#include "config/site_settings.h"
#include "net/api_client.h"
#include "platform/apple_sign_in.h"
#include "platform/facilities.h"
#include "platform/secret_store.h"
#include "recording_presenter.h"
#include "session_fixture.h"
#include "shell/ui/app_root.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "store/user_data.h"
#include "test_env.h"
#include "test_server.h"
#include "text/language_controller.h"
#include "theme/theme_controller.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_wechat.h"
#include "ui_test_helpers.h"
#include "widgets/ui/page_navigator.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/shake_on_error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QVariantAnimation>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {
// Drives the sign-in screens with synthetic clicks and keys and judges them by what comes out:
// toasts, home resets, stored secrets and the development server's own records. Before each test
// or data row, init sets up the bench and installs a navigator and update hooks that write into
// the fixture's members. The tests then open a page, fill it through typeInto and wait on the
// bench for the outcome, since answers arrive through the event loop. rootSignsInToShell clears
// the recording navigator and runs a real AppRoot instead.
class FakeAppleSignIn : public AppleSignIn {
public:
    bool isAvailable() const override { return true; }
    // Answers from the event loop and not inside the call, so the button is seen waiting for its
    // result as with a real request. The error is read when the timer fires, not when the call is
    // made, and the object has to live until then.
    void signIn(Done done) override
    {
        ++calls;
        QTimer::singleShot(0, [done, this] { done(std::nullopt, error); });
    }
    // Tests may replace this between clicks. The code "canceled" leads to the cancel toast, while
    // "failed" leads to a toast that carries the message.
    AppleSignInError error{QStringLiteral("canceled"), QStringLiteral("The user canceled.")};
    int calls = 0;
};

// Returns the first visible top-level widget of the type, or null. Since hidden windows are passed
// over, the same call serves to wait until a dialog is gone. It suits types that have one window
// open at a time, because the order of topLevelWidgets is not fixed.
template <class T>
T* findTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}
} // namespace

// QtTest runs the private slots in the order they are declared, with init and cleanup around each
// data row, so no test may count on state that an earlier one left in the members below.
class TstSignInPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void loginInputChecks_data();
    void loginInputChecks();
    void passwordSignIn_data();
    void passwordSignIn();
    void enterInThePasswordSubmits_data();
    void enterInThePasswordSubmits();
    void prefilledFromStoredAccount_data();
    void prefilledFromStoredAccount();
    void prefilledAfterTheSessionEnded_data();
    void prefilledAfterTheSessionEnded();
    void loginPageControls();
    void rememberOffWithoutSecretService();
    void registrationChecks_data();
    void registrationChecks();
    void registerByPhone();
    void registerByEmailWithCountdown();
    void wechatQrSignIn();
    void wechatQrClosedAndBrokenImage();
    void wechatQrDestroyedWhileOpen();
    void appleCancelled();
    void authFieldFollowsFocus();
    void authFieldDestroyedWithTheFocus();
    void rootSignsInToShell();
    void screenshots();

private:
    LoginPage* showLogin();
    void typeInto(AuthTextField* field, const QString& text);
    std::optional<RememberedLogin> remembered();

    AccountBench m_bench;
    // Pages pushed and not yet popped, oldest first. The host owns them, and the guarded pointers
    // turn null if one is deleted by another way.
    QList<QPointer<QWidget>> m_pushed;
    // Counts how often the pages asked to go back to the home page. A finished sign-in or
    // registration brings it to 1 and a refused one leaves it at 0, so most waits and checks for
    // the outcome rest on it.
    int m_homeResets = 0;
    // Handed to LoginPage by address, so it has to outlive the hooks; cleanup clears them after
    // each test.
    ValueNotifier<bool> m_updateAvailable{false};
    int m_interactiveChecks = 0;
};

void TstSignInPages::initTestCase()
{
    m_bench.setUpCase();
}

void TstSignInPages::cleanupTestCase()
{
    m_bench.tearDownCase();
}

void TstSignInPages::init()
{
    // The lines below need the bench's server and host, so a set-up that did not succeed ends
    // here.
    if (!m_bench.setUp())
        return;
    // Built from the address of the server just started, so it has to follow setUp. It keeps the
    // QR requests on the development server.
    WechatSettings::install(WechatSettings::forDevelopmentServer(m_bench.dev->baseUrl()));
    m_pushed.clear();
    m_homeResets = 0;
    m_interactiveChecks = 0;
    m_updateAvailable.setValue(false);
    // Stands in for the shell's navigation with three callbacks: push, pop and go home. Push has
    // to call show after setParent, because changing the parent hides a widget.
    PageNavigator::install(m_bench.host.get(), {[this](QWidget* page) {
                                                     page->setParent(m_bench.host.get());
                                                     page->setGeometry(m_bench.host->rect());
                                                     page->show();
                                                     m_pushed << page;
                                                 },
                                                 [this](QWidget* page) {
                                                     // The page leaves the list at once but is deleted
                                                     // later: a pop starts in the click handler of the
                                                     // page's own back button, which must not be
                                                     // destroyed while its signal is still running.
                                                     m_pushed.removeAll(page);
                                                     page->deleteLater();
                                                 },
                                                 [this] { ++m_homeResets; }});
    // The first hook does nothing, the second counts the checks a user starts from the version
    // button, and the notifier drives the update badge.
    LoginPage::setUpdateHooks({[] {}, [this](QWidget*) { ++m_interactiveChecks; }, &m_updateAvailable});
}

void TstSignInPages::cleanup()
{
    m_bench.tearDown();
    LoginPage::setUpdateHooks({});
    WechatSettings::reset();
    // Removed here and not at the end of appleCancelled, because a failed check returns from the
    // test early while cleanup still runs.
    Facilities::remove<AppleSignIn>();
}

std::optional<RememberedLogin> TstSignInPages::remembered()
{
    return rememberedLoginNow();
}

// The host owns the page, so tests need not delete it. Stored accounts and passwords must be in
// place before the call, as the page fills its fields from them.
LoginPage* TstSignInPages::showLogin()
{
    auto* page = new LoginPage(m_bench.host.get());
    page->setGeometry(m_bench.host->rect());
    page->show();
    return page;
}

// Clears the field first, so an empty text also empties a field the page had filled in. The keys
// go to the edit directly and pass through its normal input handling, which setText would bypass.
void TstSignInPages::typeInto(AuthTextField* field, const QString& text)
{
    field->edit()->clear();
    field->edit()->setFocus();
    // Key by key, as typed; characters beyond ASCII go as text events.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(field->edit(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field->edit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// --- Login page ----------------------------------------------------------------------------------------

void TstSignInPages::loginInputChecks_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast");
    QTest::newRow("both empty") << "" << "" << "请输入账号和密码";
    QTest::newRow("blank password") << "13800138000" << "   " << "请输入账号和密码";
    QTest::newRow("blank account") << "   " << "tavo1234" << "请输入账号和密码";
    // An "@" in the account selects the e-mail wording. Without one, as in the rows that follow,
    // the toast names both the mobile number and the e-mail.
    QTest::newRow("mail without top level") << "demo@tavo" << "x" << "请输入正确的邮箱格式";
    QTest::newRow("mail with one-letter top level") << "demo@tavo.d" << "x" << "请输入正确的邮箱格式";
    QTest::newRow("starts with 2") << "23800138000" << "x" << "请输入正确的手机号或邮箱";
    QTest::newRow("starts with 12") << "12800138000" << "x" << "请输入正确的手机号或邮箱";
    QTest::newRow("ten digits") << "1380013800" << "x" << "请输入正确的手机号或邮箱";
    // Eleven digits that reach the field as text events. They are digits to Unicode, so this row
    // holds the page to ASCII ones.
    QTest::newRow("full-width digits") << "１３８００１３８０００" << "x" << "请输入正确的手机号或邮箱";
    // Accepted by the page; the server refuses the wrong password with its own toast.
    QTest::newRow("capital top level accepted") << "Demo@Tavo.DEV" << "wrong-pass" << "[1001] 账号或密码错误";
    // The blanks are taken off before the check, otherwise the page would refuse the number itself
    // and the server's toast would not appear.
    QTest::newRow("mobile with blanks accepted") << "  13800138000 " << "wrong-pass" << "[1001] 账号或密码错误";
}

void TstSignInPages::loginInputChecks()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    LoginPage* page = showLogin();
    typeInto(page->accountField(), account);
    typeInto(page->passwordField(), password);
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // Covers both kinds of refusal: the page's own toast is there right away, the server's comes
    // with the reply. Waiting for the submission to end as well keeps the busy check below from
    // running too early.
    QVERIFY(m_bench.waitFor([&] { return !m_bench.presenter->toasts().isEmpty() && !page->isSubmitting(); }));
    // Compares the whole list, so a second toast for the same click fails the row too.
    QCOMPARE(m_bench.presenter->toasts(), QStringList{toast});
    QVERIFY(!page->submitButton()->isBusy());
    QCOMPARE(m_homeResets, 0);
    QVERIFY(AuthService::token().isEmpty());
}

void TstSignInPages::passwordSignIn_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remember") << true;
    QTest::newRow("without remember") << false;
}

void TstSignInPages::passwordSignIn()
{
    QFETCH(bool, remember);
    // A password remembered earlier: signing in without the box makes the app forget it.
    m_bench.env->secrets().values.clear();
    bool written = false;
    // The store reports back through a callback. The page opens only after that, so that it finds
    // the old password when it reads the store.
    AuthService::rememberLogin(QStringLiteral("13800138000"), QStringLiteral("old-pass"), [&](bool) { written = true; });
    QTRY_VERIFY(written);
    LoginPage* page = showLogin();
    // The password is filled in although no account is stored, and it arrives after the page is
    // built. Waiting for it keeps a late fill from mixing with the typing below.
    QTRY_COMPARE(page->passwordField()->text(), QStringLiteral("old-pass"));
    QVERIFY(!page->rememberMe()); // no stored account yet
    typeInto(page->accountField(), QStringLiteral(" 13800138000 "));
    typeInto(page->passwordField(), QStringLiteral("tavo1234"));
    // The point lies 10 pixels inside the right edge at half height, on the text and away from the
    // box at the left.
    if (remember)
        // A click on the label ticks it too.
        QTest::mouseClick(page->rememberBox(), Qt::LeftButton, {}, QPoint(page->rememberBox()->width() - 10, page->rememberBox()->height() / 2));
    QCOMPARE(page->rememberMe(), remember);
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // Checked with no wait in between: the click handler itself has to enter the busy state, or a
    // quick second click could send the form again.
    QVERIFY(page->isSubmitting());
    QVERIFY(page->submitButton()->isBusy());
    QVERIFY(m_bench.waitFor([&] { return m_homeResets == 1; }));
    QVERIFY(!page->isSubmitting());
    QVERIFY(!AuthService::token().isEmpty());
    QVERIFY(m_bench.presenter->toasts().isEmpty());
    // The session survives a restart whatever the box said.
    QCOMPARE(m_bench.env->secrets().values.value(AuthService::kTokenKey), AuthService::token());
    // The account was typed with blanks on both sides and has to come back without them. In the
    // other row the old password written above must be gone, not merely left unchanged.
    const auto r = remembered();
    if (remember) {
        QVERIFY(r);
        QCOMPARE(r->account, QStringLiteral("13800138000"));
        QCOMPARE(r->password, QStringLiteral("tavo1234"));
    } else {
        QVERIFY(!r);
    }
    // The user's details may come in after the home reset, hence the wait.
    QTRY_VERIFY(AuthService::currentUser().has_value());
    QCOMPARE(AuthService::currentUser()->phone, QStringLiteral("13800138000"));
}

// The toast column also says how far the form gets. Empty means a sign-in, a text starting with
// "[" is the server's answer, and anything else is the page's own refusal.
void TstSignInPages::enterInThePasswordSubmits_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast"); // empty: signs in
    QTest::newRow("empty password") << "13800138000" << "" << "请输入账号和密码";
    QTest::newRow("bad mobile") << "23800138000" << "tavo1234" << "请输入正确的手机号或邮箱";
    QTest::newRow("refused by the server") << "13800138000" << "wrong-pass" << "[1001] 账号或密码错误";
    QTest::newRow("signs in") << "13800138000" << "tavo1234" << "";
}

// Enter in the account field goes on to the password; Enter there sends the form as the button
// does: the same checks, one request however often it is pressed.
void TstSignInPages::enterInThePasswordSubmits()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    int logins = 0;
    // Counts what the server really served, so a repeated request shows up even when the page
    // hides its effect.
    connect(m_bench.dev.get(), &dev::DevServer::requestServed, this, [&logins](const QString&, const QString& path) {
        logins += path.contains(QLatin1String("app/user/login"));
    });
    LoginPage* page = showLogin();
    typeInto(page->accountField(), account);
    QTest::keyClick(page->accountField()->edit(), Qt::Key_Return);
    // Asks the window for its focus widget and not the application, which has none while the
    // window is inactive.
    QTRY_COMPARE(page->window()->focusWidget(), page->passwordField()->edit());
    QVERIFY(!page->isSubmitting());
    typeInto(page->passwordField(), password);
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    // Return and Enter are separate key codes, the main key and the one on the keypad, so the two
    // presses cover both.
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Enter); // again while the first runs
    if (toast.isEmpty()) {
        QVERIFY(m_bench.waitFor([&] { return m_homeResets == 1; }));
        QVERIFY(!AuthService::token().isEmpty());
        QVERIFY(m_bench.presenter->toasts().isEmpty());
    } else {
        QVERIFY(m_bench.waitFor([&] { return !m_bench.presenter->toasts().isEmpty() && !page->isSubmitting(); }));
        // Only the first toast is compared, because a form the page refuses itself may answer both
        // key presses.
        QCOMPARE(m_bench.presenter->toasts().value(0), toast);
        QCOMPARE(m_homeResets, 0);
    }
    // Gives a wrongly sent second request time to reach the server before the count is read.
    QTest::qWait(50);
    // For "[1001] 账号或密码错误" and for the empty text one request is expected; for "请输入账号和密码" the form
    // never leaves the page and the count stays 0.
    const bool sent = toast.isEmpty() || toast.startsWith(QLatin1Char('['));
    QCOMPARE(logins, sent ? 1 : 0);
    // The receiver is the fixture, which outlives this method, so the connection would not end by
    // itself when the captured counter goes out of scope.
    disconnect(m_bench.dev.get(), &dev::DevServer::requestServed, this, nullptr);
}

void TstSignInPages::prefilledFromStoredAccount_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("account");
    // Both are stored here and the phone wins. The next row shows the e-mail stepping in only when
    // the phone is empty.
    QTest::newRow("phone first") << "13800138000" << "demo@tavo.dev" << "13800138000";
    QTest::newRow("e-mail when no phone") << "" << "demo@tavo.dev" << "demo@tavo.dev";
    QTest::newRow("nothing stored") << "" << "" << "";
}

void TstSignInPages::prefilledFromStoredAccount()
{
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, account);
    UserInfo user;
    user.phone = phone;
    user.email = email;
    // The row without an account stores neither user nor password, so the page has nothing to
    // start from and the box has to be unticked.
    if (!account.isEmpty()) {
        AuthService::setCurrentUser(user);
        bool written = false;
        AuthService::rememberLogin(account, QStringLiteral("secret-1"), [&](bool) { written = true; });
        QTRY_VERIFY(written);
    }
    LoginPage* page = showLogin();
    // The account and the box are compared at once, the password with a wait: the first two are
    // set while the page is built, the password comes from the secret store afterwards.
    QCOMPARE(page->accountField()->text(), account);
    QCOMPARE(page->rememberMe(), !account.isEmpty());
    QTRY_COMPARE(page->passwordField()->text(), account.isEmpty() ? QString() : QStringLiteral("secret-1"));
    // Masked until the eye shows it.
    QVERIFY(page->passwordField()->isObscured());
}

void TstSignInPages::prefilledAfterTheSessionEnded_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("deleted"); // the account was deleted (or the server no longer knows it)
    QTest::addColumn<QString>("account");
    QTest::newRow("signed out: its phone") << "13800138000" << "demo@tavo.dev" << false << "13800138000";
    QTest::newRow("signed out, no phone: its e-mail") << "" << "demo@tavo.dev" << false << "demo@tavo.dev";
    QTest::newRow("account deleted: empty") << "13800138000" << "" << true << "";
}

void TstSignInPages::prefilledAfterTheSessionEnded()
{
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(bool, deleted);
    QFETCH(QString, account);
    UserInfo user;
    user.id = 7;
    user.phone = phone;
    user.email = email;
    AuthService::setToken(QStringLiteral("t"));
    AuthService::setCurrentUser(user);
    // Attached after the user is set, so it records only what ending the session announces.
    QSignalSpy ending(&Session::ending(), &ChangeNotifier::changed);
    if (deleted)
        AuthService::logoutDeletedAccount();
    else
        AuthService::logout();
    QVERIFY(!AuthService::currentUser());
    // Only an account that stays announces the end to what it keeps for the next sign-in.
    QCOMPARE(ending.size(), deleted ? 0 : 1);
    // The current user is gone by now, so an account shown here can only come from what the logout
    // kept for the next sign-in. The phone is again preferred to the e-mail.
    LoginPage* page = showLogin();
    QCOMPARE(page->accountField()->text(), account);
    QCOMPARE(page->rememberMe(), !account.isEmpty());
    QCOMPARE(page->passwordField()->text(), QString()); // a logout forgets the password
}

// Swaps the bench's secret store for one made for the session token alone. The page has to notice
// that passwords cannot be kept and turn the box off with an explanation.
void TstSignInPages::rememberOffWithoutSecretService()
{
    // What start-up registers where no Secret Service runs.
    Facilities::set<SecretStore>(
        std::make_shared<TokenFileSecretStore>(m_bench.env->root() + QStringLiteral("/state/session_token"), AuthService::kTokenKey));
    UserInfo user;
    // With a working store a stored account ticks the box, as prefilledFromStoredAccount shows, so
    // the unticked box below is due to the store and not to a missing account.
    user.phone = QStringLiteral("13800000000");
    AuthService::setCurrentUser(user);
    LoginPage* page = showLogin();
    QVERIFY(!page->rememberBox()->isEnabled());
    QVERIFY(!page->rememberMe());
    QCOMPARE(page->rememberBox()->toolTip(), QStringLiteral("未检测到系统密钥服务，无法安全保存密码，因此不能记住密码"));
    // Puts the bench's own store back in place of the token file.
    m_bench.env->reinstallSecrets();
}

namespace {
// The width of what a button draws across its middle row (against the colour of its corner).
int inkWidth(QWidget* w)
{
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The corner serves as background, so the measured shape must not reach it. That holds for
    // buttons with rounded corners or a margin.
    const QColor bg = img.pixelColor(0, 0);
    const int y = img.height() / 2;
    int left = -1, right = -1;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        const int d = std::max({std::abs(c.red() - bg.red()), std::abs(c.green() - bg.green()),
                                std::abs(c.blue() - bg.blue()), std::abs(c.alpha() - bg.alpha())});
        // The largest of the four channel differences has to exceed 40 of 255, which passes over
        // faint shading and soft edge pixels. Alpha counts too, so an opaque shape on a
        // transparent corner is found even if the colours agree.
        if (d > 40) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    // Both ends count: ink from column 10 to column 49 gives 40. A row without ink gives 0.
    return left < 0 ? 0 : right - left + 1;
}
} // namespace

void TstSignInPages::loginPageControls()
{
    LoginPage* page = showLogin();
    // The items fade and slide in one after another, then paint as usual.
    QVERIFY(page->entrance()->isRunning());
    // The entrance animates its items through graphics effects, so one has to be present while it
    // runs and, as checked further down, none after it ends.
    QVERIFY(page->submitButton()->graphicsEffect());
    QTRY_VERIFY_WITH_TIMEOUT(page->entrance()->isFinished(), 5000);
    for (QWidget* item : {static_cast<QWidget*>(page->accountField()), static_cast<QWidget*>(page->submitButton()),
                          static_cast<QWidget*>(page->wechatButton()), static_cast<QWidget*>(page->versionButton())})
        QVERIFY(!item->graphicsEffect());
    // Buttons shrink a little while pressed, the eye icon more.
    for (auto [button, scale] : {std::pair<QWidget*, double>{page->submitButton(), 0.96},
                                 std::pair<QWidget*, double>{page->wechatButton(), 0.96},
                                 std::pair<QWidget*, double>{page->eyeButton(), 0.82}}) {
        // Puts the pointer over the button before the first measurement, so that hover styling is
        // in both pictures and only the press differs.
        QTest::mouseMove(button);
        const int idle = inkWidth(button);
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(static_cast<QAbstractButton*>(button)->isDown());
        const int pressed = inkWidth(button);
        QTest::mouseRelease(button, Qt::LeftButton);
        // Two pixels of play cover rounding. A button 200 wide at rest should measure 192 when
        // pressed at 0.96, and 190 to 194 pass; an icon 20 wide at 0.82 should measure 16.4, and
        // 15 to 18 pass.
        QVERIFY2(std::abs(pressed - idle * scale) <= 2, qPrintable(QStringLiteral("%1 -> %2").arg(idle).arg(pressed)));
    }
    // Press and release in the loop above add up to a click on the eye, which can leave the
    // password shown. This starts the toggle checks from the hidden state.
    if (page->showPassword())
        QTest::mouseClick(page->eyeButton(), Qt::LeftButton);
    QTest::mouseClick(page->eyeButton(), Qt::LeftButton);
    QVERIFY(page->showPassword());
    QVERIFY(!page->passwordField()->isObscured());
    QTest::mouseClick(page->eyeButton(), Qt::LeftButton);
    QVERIFY(page->passwordField()->isObscured());
    // With the fixed availability only the WeChat button is offered.
    QVERIFY(page->wechatButton());
    QVERIFY(!page->appleButton());
    QCOMPARE(page->wechatButton()->label(), QStringLiteral("微信一键登录"));
    // The version badge follows the notifier while the page stays open.
    QVERIFY(page->versionText().startsWith(QLatin1Char('v')));
    QVERIFY(!page->updateBadgeShown());
    // The badge is checked on the next line without a wait, so the page has to react within the
    // notifier's own call.
    m_updateAvailable.setValue(true);
    QVERIFY(page->updateBadgeShown());
    m_updateAvailable.setValue(false);
    QVERIFY(!page->updateBadgeShown());
    QTest::mouseClick(page->versionButton(), Qt::LeftButton);
    QCOMPARE(m_interactiveChecks, 1);
    // "立即注册" pushes the registration page; "忘记密码？" opens the recovery frame.
    QTest::mouseClick(page->registerLink(), Qt::LeftButton);
    QCOMPARE(m_pushed.size(), 1);
    QVERIFY(qobject_cast<RegisterPage*>(m_pushed.first().data()));
    auto* reg = static_cast<RegisterPage*>(m_pushed.first().data());
    QTest::mouseClick(reg->backButton(), Qt::LeftButton);
    // Empty right after the click, because the pop callback takes the page off the list at once.
    // The page itself is only marked for deletion, so reg must not be used after this.
    QVERIFY(m_pushed.isEmpty());
    QTest::mouseClick(page->forgotLink(), Qt::LeftButton);
    auto* forgot = findTopLevel<ForgotPasswordDialog>();
    QVERIFY(forgot);
    QTest::mouseClick(forgot->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!findTopLevel<ForgotPasswordDialog>());
}

// --- Registration ----------------------------------------------------------------------------------

void TstSignInPages::registrationChecks_data()
{
    QTest::addColumn<bool>("emailTab");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("byEnter"); // Enter in the last field instead of the button
    // The agreement comes first, whatever else is missing.
    QTest::newRow("agreement first") << false << false << "" << "" << "" << "" << "请阅读并同意用户协议和隐私政策" << false;
    QTest::newRow("short password") << false << true << "13912345678" << "" << "abc12" << "abc12" << "密码长度至少为 6 位" << false;
    // Nine characters as typed but five without the blanks. The confirmation equals the trimmed
    // text, so only the length can be at fault.
    QTest::newRow("blanks do not count") << false << true << "13912345678" << "" << "  abc12  " << "abc12" << "密码长度至少为 6 位" << false;
    QTest::newRow("mismatch") << false << true << "13912345678" << "" << "abcdef" << "abcdeg" << "两次输入的密码不一致" << false;
    QTest::newRow("no phone") << false << true << "" << "" << "abcdef" << "abcdef" << "请输入手机号" << false;
    QTest::newRow("bad phone") << false << true << "1391234567" << "" << "abcdef" << "abcdef" << "请输入正确的手机号" << false;
    QTest::newRow("no e-mail") << true << true << "" << "" << "abcdef" << "abcdef" << "请输入注册邮箱地址" << false;
    // A code is given, so the address is the only thing left to refuse. The next row turns this
    // round with a good address and a blank code.
    QTest::newRow("bad e-mail") << true << true << "a@b" << "1" << "abcdef" << "abcdef" << "请输入正确的邮箱格式" << false;
    QTest::newRow("no code") << true << true << "new@tavo.dev" << "  " << "abcdef" << "abcdef" << "请输入邮箱验证码" << false;
    QTest::newRow("Enter: agreement first") << false << false << "" << "" << "" << "" << "请阅读并同意用户协议和隐私政策" << true;
    QTest::newRow("Enter: mismatch") << false << true << "13912345678" << "" << "abcdef" << "abcdeg" << "两次输入的密码不一致" << true;
    // Any code goes to the server, which decides.
    QTest::newRow("any code goes out") << true << true << "new@tavo.dev" << "12" << "abcdef" << "abcdef"
                                       << "验证码错误或已过期" << false;
}

void TstSignInPages::registrationChecks()
{
    QFETCH(bool, emailTab);
    QFETCH(bool, agree);
    QFETCH(QString, account);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, toast);
    QFETCH(bool, byEnter);
    auto* page = new RegisterPage(m_bench.host.get());
    page->setGeometry(m_bench.host->rect());
    page->show();
    if (emailTab) {
        // Segment 1 is the e-mail tab. The click at its centre goes through the tab control
        // itself, which setTab would skip.
        const QRectF half = page->tabs()->segmentRect(1);
        QTest::mouseClick(page->tabs(), Qt::LeftButton, {}, half.center().toPoint());
        QCOMPARE(page->tab(), 1);
        typeInto(page->emailField(), account);
        typeInto(page->codeField(), code);
    } else {
        // The phone tab has no code to fill in, so the code column is not used here.
        typeInto(page->phoneField(), account);
    }
    typeInto(page->passwordField(), password);
    typeInto(page->confirmField(), confirmation);
    if (agree)
        page->agreementBox()->setChecked(true);
    if (byEnter)
        QTest::keyClick(page->confirmField()->edit(), Qt::Key_Return);
    else
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // Looked at before any wait, because the shake ends by itself. It has to run exactly when the
    // agreement is missing and stay still for the other refusals.
    QCOMPARE(page->agreementShake()->isShaking(), !agree);
    QVERIFY(m_bench.waitFor([&] { return !m_bench.presenter->toasts().isEmpty() && !page->isSubmitting(); }));
    QCOMPARE(m_bench.presenter->toasts().value(0), toast);
    QCOMPARE(m_homeResets, 0);
}

// Registers on the phone tab with untidy input and then looks into the server's user list, so the
// checks cover what was really sent and not only what the page shows.
void TstSignInPages::registerByPhone()
{
    auto* page = new RegisterPage(m_bench.host.get());
    page->show();
    typeInto(page->phoneField(), QStringLiteral(" 13912345678 "));
    // Six letters with blanks around them count as six; the confirmation matches without them.
    typeInto(page->passwordField(), QStringLiteral("  abcdef "));
    typeInto(page->confirmField(), QStringLiteral("abcdef"));
    // An e-mail typed on the other tab is not sent.
    page->setTab(1);
    typeInto(page->emailField(), QStringLiteral("other@tavo.dev"));
    page->setTab(0);
    page->agreementBox()->setChecked(true);
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QVERIFY(page->submitButton()->isBusy());
    QVERIFY(m_bench.waitFor([&] { return m_homeResets == 1; }));
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("注册成功，已自动登录")});
    // Found under the number without blanks, which shows that the trimmed form was sent. The
    // password check below does the same for the six letters.
    dev::DevUser* user = m_bench.dev->users().findByAccount(QStringLiteral("13912345678"));
    QVERIFY(user);
    QVERIFY(user->email.isEmpty());
    QVERIFY(m_bench.dev->users().checkPassword(*user, QStringLiteral("abcdef")));
    QVERIFY(!AuthService::token().isEmpty());
    // The form has no remember box: registering stores the login in any case, with the trimmed
    // account.
    QCOMPARE(remembered()->account, QStringLiteral("13912345678"));
}

void TstSignInPages::registerByEmailWithCountdown()
{
    auto* page = new RegisterPage(m_bench.host.get());
    page->show();
    page->setTab(1);
    QCOMPARE(page->codeButtonText(), QStringLiteral("获取验证码"));
    // The code button checks the address before anything is sent.
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("请输入注册邮箱地址")});
    // The later checks compare the whole toast list, so earlier toasts have to be cleared away
    // first.
    m_bench.presenter->clear();
    const QString email = QStringLiteral("fresh@tavo.dev");
    typeInto(page->emailField(), email);
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QVERIFY(page->isSendingCode());
    QVERIFY(!page->codeButtonEnabled());
    QVERIFY(m_bench.waitFor([&] { return page->countdownSeconds() > 0; }));
    // The exact value can be compared because the countdown follows the bench's clock, which this
    // test moves by hand.
    QCOMPARE(page->countdownSeconds(), 60);
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("验证码已发送，若未收到请检查垃圾箱")});
    QCOMPARE(page->codeButtonText(), QStringLiteral("60s"));
    QVERIFY(page->countdownNote()->isVisibleTo(page));
    // Read from the server's records in place of a mailbox. It is used to register below and,
    // before that, to show that no other code took its place.
    const QString firstCode = m_bench.dev->users().lastEmailCode(email);
    QVERIFY(!firstCode.isEmpty());
    m_bench.clock->advance(1000);
    QCOMPARE(page->codeButtonText(), QStringLiteral("59s"));
    // A second click during the countdown does nothing.
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QVERIFY(!page->isSendingCode());
    // Switching tabs keeps it running.
    page->setTab(0);
    // 60 less the first second and these nine leaves 50, although the phone tab was showing while
    // they passed.
    m_bench.clock->advance(9000);
    page->setTab(1);
    QCOMPARE(page->codeButtonText(), QStringLiteral("50s"));
    // Goes to the last second, 50 less 49, before the final step. This shows that the button stays
    // locked down to 1 and opens again only at 0.
    m_bench.clock->advance(49000);
    QCOMPARE(page->countdownSeconds(), 1);
    m_bench.clock->advance(1000);
    QCOMPARE(page->countdownSeconds(), 0);
    QCOMPARE(page->codeButtonText(), QStringLiteral("获取验证码"));
    QVERIFY(page->codeButtonEnabled());
    QCOMPARE(m_bench.dev->users().lastEmailCode(email), firstCode);

    typeInto(page->codeField(), firstCode);
    typeInto(page->passwordField(), QStringLiteral("secret66"));
    typeInto(page->confirmField(), QStringLiteral("secret66"));
    page->agreementBox()->setChecked(true);
    // Drops the toast about the sent code, so the comparison below sees only the result of
    // registering.
    m_bench.presenter->clear();
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return m_homeResets == 1; }));
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("注册成功，已自动登录")});
    dev::DevUser* user = m_bench.dev->users().findByAccount(email);
    QVERIFY(user);
    QVERIFY(user->phone.isEmpty());
    QCOMPARE(remembered()->account, email);
}

// --- WeChat and Apple -------------------------------------------------------------------------------

void TstSignInPages::wechatQrSignIn()
{
    LoginPage* page = showLogin();
    WechatLoginButton* button = page->wechatButton();
    QTest::mouseClick(button, Qt::LeftButton);
    // Looked up right after the click, so opening the dialog must not block the click handler
    // until the dialog is closed.
    WechatQrLoginDialog* dialog = findTopLevel<WechatQrLoginDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->login().status(), WechatQrStatus::Ready);
    QTRY_VERIFY(dialog->hasImage());
    QCOMPARE(dialog->statusText(), QStringLiteral("请使用微信【扫一扫】完成登录"));
    QCOMPARE(dialog->closeButton()->toolTip(), QStringLiteral("关闭 (Esc)"));
    // The server holds the dialog's poll open until something happens. Waiting for it makes sure
    // the event has a request to answer.
    QTRY_COMPARE(m_bench.dev->wechat().waitingPolls(), 1);
    m_bench.dev->wechat().trigger(QString(), dev::DevWechat::Event::Scanned);
    QTRY_COMPARE(dialog->statusLabel()->text(), QStringLiteral("已扫码，请在手机微信上确认登录"));
    QCOMPARE(dialog->statusLabel()->textFormat(), Qt::PlainText);
    // The first poll was used up by the scan, so the dialog has to ask again before the
    // confirmation can reach it.
    QTRY_COMPARE(m_bench.dev->wechat().waitingPolls(), 1);
    m_bench.dev->wechat().trigger(QString(), dev::DevWechat::Event::Confirmed);
    QTRY_COMPARE(dialog->login().status(), WechatQrStatus::Success);
    // The dialog deletes itself, so from here on only the guarded pointer may be asked about it.
    QPointer<WechatQrLoginDialog> guard(dialog);
    // After a success the dialog stays up for a moment measured by the bench's clock. Without this
    // step it would not close.
    m_bench.clock->advance(300);
    QTRY_VERIFY(!guard);
    // The exchange runs with the busy label; clicks are ignored meanwhile.
    QVERIFY(button->isBusy());
    QCOMPARE(button->label(), QStringLiteral("跳转中..."));
    // A busy button has to swallow the click; a second dialog would start another sign-in beside
    // the running exchange.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!findTopLevel<WechatQrLoginDialog>());
    QVERIFY(m_bench.waitFor([&] { return m_homeResets == 1; }));
    QVERIFY(!AuthService::token().isEmpty());
    QCOMPARE(m_bench.env->secrets().values.value(AuthService::kTokenKey), AuthService::token());
    // The toast may follow the home reset, so it is waited for. Only its presence is checked, not
    // that it stands alone.
    QTRY_VERIFY(m_bench.presenter->toasts().contains(QStringLiteral("登录成功")));
    QVERIFY(AuthService::currentUser());
    QCOMPARE(AuthService::currentUser()->phone, dev::DevUsers::demoPhone());
    // These logins leave the remembered password alone.
    QVERIFY(!remembered());
}

void TstSignInPages::wechatQrClosedAndBrokenImage()
{
    // An open platform whose QR images do not load.
    TestServer broken;
    QVERIFY(broken.start());
    // Hands out a valid code id, so the sign-in itself gets as far as Ready. No route is set up
    // for the picture, so loading it has to fail.
    broken.route("GET", QStringLiteral("connect/qrconnect"),
                 HttpResponse::text(200, "<xml><uuid><![CDATA[u-9]]></uuid></xml>"));
    // Takes the poll and leaves it unanswered, so no scan, expiry or error changes the status
    // during the test.
    broken.routeAsync("GET", QStringLiteral("old/connect/l/qrconnect"), [](const HttpRequest&, dev::HttpServer::Respond) {});
    const QString base = broken.baseUrl();
    WechatSettings::install(WechatSettings{base, base + "new", base + "old", QStringLiteral("wx0123456789abcdef")});
    LoginPage* page = showLogin();
    QTest::mouseClick(page->wechatButton(), Qt::LeftButton);
    WechatQrLoginDialog* dialog = findTopLevel<WechatQrLoginDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->imageFailed());
    // A missing picture is reported apart from the state of the sign-in, which goes on waiting for
    // a scan.
    QCOMPARE(dialog->login().status(), WechatQrStatus::Ready);
    // Escape closes it with no result: the button stays idle and nothing is exchanged.
    QPointer<WechatQrLoginDialog> guard(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!guard);
    QVERIFY(!page->wechatButton()->isBusy());
    // Leaves time for an exchange started by mistake to show itself before the counts are read.
    QTest::qWait(50);
    QCOMPARE(m_homeResets, 0);
    QVERIFY(m_bench.presenter->overlayEvents().isEmpty());
}

// The dialog goes at once while it polls and animates (its window closes under it): the base
// reports the close from its destructor. The button is idle again and nothing is exchanged;
// under the sanitizers a handler that runs on the half-destroyed dialog fails this suite.
void TstSignInPages::wechatQrDestroyedWhileOpen()
{
    LoginPage* page = showLogin();
    QTest::mouseClick(page->wechatButton(), Qt::LeftButton);
    WechatQrLoginDialog* dialog = findTopLevel<WechatQrLoginDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->login().status(), WechatQrStatus::Ready);
    // Makes sure that a poll is open at the moment of the deletion, which is the case under test.
    QTRY_COMPARE(m_bench.dev->wechat().waitingPolls(), 1);
    delete dialog;
    QVERIFY(!findTopLevel<WechatQrLoginDialog>());
    // No events are processed between the deletion and this check, so the button has to hear of
    // the close from within the destructor.
    QVERIFY(!page->wechatButton()->isBusy());
    // Confirms a code whose dialog no longer exists. The late answer must neither reach a handler
    // nor sign anyone in.
    m_bench.dev->wechat().trigger(QString(), dev::DevWechat::Event::Confirmed);
    QTest::qWait(100);
    QCOMPARE(m_homeResets, 0);
    QVERIFY(AuthService::token().isEmpty());
}

void TstSignInPages::appleCancelled()
{
    // The test keeps its own share of the fake, to read the call count and change the error while
    // it is registered.
    auto apple = std::make_shared<FakeAppleSignIn>();
    Facilities::set<AppleSignIn>(apple);
    // Built directly, since the login page does not offer this button with the availability used
    // here. It is a local with a parent, so it goes at the end of the test, before the host.
    AppleSignInButton button(240, m_bench.host.get());
    button.show();
    QCOMPARE(button.label(), QStringLiteral("通过 Apple 登录"));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_COMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("用户取消登录")});
    QCOMPARE(apple->calls, 1);
    QVERIFY(!button.isBusy());
    QVERIFY(m_bench.presenter->overlayEvents().isEmpty());
    // Any other refusal names its reason.
    m_bench.presenter->clear();
    // Takes effect on the next click, because the fake reads its error only when it answers.
    apple->error = AppleSignInError{QStringLiteral("failed"), QStringLiteral("no network")};
    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_COMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("授权失败: no network")});
}

void TstSignInPages::authFieldFollowsFocus()
{
    AuthTextField field({QStringLiteral("密码"), QStringLiteral("请输入密码"), "lock_outline", true, AuthTextField::Keyboard::Text, nullptr},
                        m_bench.host.get());
    // Gives the focus somewhere to go when it leaves the field.
    QLineEdit other(m_bench.host.get());
    field.show();
    other.show();
    m_bench.host->activateWindow();
    // Widgets get focus events only in an active window. Without this wait the field would never
    // learn that it has the focus.
    QVERIFY(QTest::qWaitForWindowActive(m_bench.host.get()));
    const QColor idleBorder = field.borderColor();
    field.edit()->setFocus();
    QTRY_VERIFY(field.hasInputFocus());
    // Colours are compared only once the transition has reached its end value; halfway they would
    // be a blend of the idle and the focused ones.
    QTRY_COMPARE(field.focusProgress(), 1.0);
    const ThemeTokens& t = ThemeTokens::current();
    QCOMPARE(field.borderColor().rgba(), withOpacity(t.primary, 0.8).rgba());
    QCOMPARE(field.iconColor().rgb(), t.primary.rgb());
    other.setFocus();
    QTRY_COMPARE(field.focusProgress(), 0.0);
    QCOMPARE(field.borderColor().rgba(), idleBorder.rgba());
    // Obscured fields show "•" for every character.
    QTest::keyClicks(field.edit(), QStringLiteral("abc"));
    // QLineEdit takes its mask character from the style unless told otherwise, so this pins the
    // bullet whatever style the test runs under.
    QCOMPARE(field.edit()->displayText(), QString(3, QChar(0x2022)));
}

// The edit, deleted with the field while it has the focus, still reports its focus-out: the
// field's focus handler must not run any more (it would restart the transition of a half-destroyed
// field).
void TstSignInPages::authFieldDestroyedWithTheFocus()
{
    auto* field = new AuthTextField({QStringLiteral("密码"), QStringLiteral("请输入密码"), "lock_outline", true,
                                     AuthTextField::Keyboard::Text, nullptr},
                                    m_bench.host.get());
    field->show();
    m_bench.host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_bench.host.get()));
    field->edit()->setFocus();
    // The transition has to be over before the counter is attached, or its ordinary start would
    // count as a restart.
    QTRY_COMPARE(field->focusProgress(), 1.0);
    auto* anim = field->findChild<QVariantAnimation*>();
    QVERIFY(anim);
    int restarts = 0;
    // The animation is the connection's own context, so the counting lasts just as long as it
    // does, through most of the field's destruction. The counter is a local and can still be read
    // afterwards.
    QObject::connect(anim, &QAbstractAnimation::stateChanged, anim, [&restarts](QAbstractAnimation::State now) {
        if (now == QAbstractAnimation::Running)
            ++restarts;
    });
    delete field;
    QCOMPARE(restarts, 0);
}

// --- Through the real root -----------------------------------------------------------------------

void TstSignInPages::rootSignsInToShell()
{
    // Drops the callbacks that init installed, so pages opened here are moved by the root and
    // m_pushed and m_homeResets stay unused.
    PageNavigator::install(nullptr, {});
    QMainWindow window;
    auto* root = new AppRoot(ThemeController::instance(), LanguageController::instance());
    window.setCentralWidget(root);
    window.resize(1280, 860);
    window.show();
    // With no session the root has to start on the login page; anything else makes the cast null
    // and ends the test.
    auto* page = qobject_cast<LoginPage*>(root->homePage());
    QVERIFY(page);
    // "立即注册" goes over the login page in the same window, and back.
    QTest::mouseClick(page->registerLink(), Qt::LeftButton);
    // Searched for within the window, as the recording list is out of use in this test.
    auto* reg = window.findChild<RegisterPage*>();
    QVERIFY(reg);
    QTRY_VERIFY(reg->isVisible());
    QVERIFY(!page->isVisible());
    QTest::mouseClick(reg->backButton(), Qt::LeftButton);
    QTRY_VERIFY(page->isVisible());

    typeInto(page->accountField(), dev::DevUsers::demoEmail());
    typeInto(page->passwordField(), dev::DevUsers::demoPassword());
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Tab);
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // Success shows as the home page no longer being a LoginPage. The root swaps it, so page must
    // not be used after this point.
    QVERIFY(m_bench.waitFor([&] { return !qobject_cast<LoginPage*>(root->homePage()); }));
    QVERIFY(!AuthService::token().isEmpty());
    QTRY_VERIFY(root->homePage()->isVisible());
}

// Saves pictures of the pages and of the dialog's states in both themes. It compares no pixels; it
// fails only when a state is not reached in time.
void TstSignInPages::screenshots()
{
    for (bool dark : {false, true}) {
        // Set before the widgets are made, so they are built in the theme they are pictured in.
        setTestTheme(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LoginPage* page = showLogin();
        page->resize(1200, 860);
        // A picture taken earlier would show items still faded or out of place.
        QTRY_VERIFY_WITH_TIMEOUT(page->entrance()->isFinished(), 5000);
        saveScreenshot(page, QStringLiteral("login-page-") + mode);
        auto* reg = new RegisterPage(m_bench.host.get());
        reg->setGeometry(m_bench.host->rect());
        reg->setTab(1);
        reg->show();
        QTest::qWait(30);
        saveScreenshot(reg, QStringLiteral("register-page-") + mode);
        // The registration page now covers the login page, but a synthetic click goes straight to
        // the widget it names.
        QTest::mouseClick(page->wechatButton(), Qt::LeftButton);
        WechatQrLoginDialog* dialog = findTopLevel<WechatQrLoginDialog>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->hasImage());
        // Lets running animations settle before the picture is taken.
        QTest::qWait(300);
        saveScreenshot(dialog, QStringLiteral("wechat-qr-dialog-") + mode);
        QTRY_COMPARE(m_bench.dev->wechat().waitingPolls(), 1);
        m_bench.dev->wechat().trigger(QString(), dev::DevWechat::Event::Scanned);
        QTRY_COMPARE(dialog->login().status(), WechatQrStatus::Scanned);
        QTest::qWait(300);
        saveScreenshot(dialog, QStringLiteral("wechat-qr-dialog-scanned-") + mode);
        // The scan used up the earlier poll, so the expiry has to wait for the next one.
        QTRY_COMPARE(m_bench.dev->wechat().waitingPolls(), 1);
        m_bench.dev->wechat().trigger(QString(), dev::DevWechat::Event::Expired);
        QTRY_COMPARE(dialog->login().status(), WechatQrStatus::Expired);
        QTest::qWait(300);
        saveScreenshot(dialog, QStringLiteral("wechat-qr-dialog-expired-") + mode);
        // All three go before the next round. Otherwise findTopLevel could return the old dialog
        // in the dark pass.
        delete dialog;
        delete reg;
        delete page;
    }
    // The theme is shared by the whole program, so it is set back to light after the dark pass.
    setTestTheme(false);
}

QTEST_MAIN(TstSignInPages)
#include "tst_sign_in_pages.moc"
