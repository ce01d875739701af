// The account centre and the account dialogs driven as a user drives them, against the
// development server on a real socket: the centre following the record, binding a security
// e-mail, setting and changing the password with the one proof that is active, the way through
// binding to a first password, resetting a forgotten password without the session's token, and
// the support verification sheet's letter.
#include "account/auth_service.h"
#include "account_bench.h"
#include "account/ui/account_centre.h"
#include "account/ui/account_dialogs.h"
#include "account/ui/account_notice_box.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/code_send_button.h"
#include "account/ui/forgot_password_dialog.h"
#include "account/ui/password_dialog.h"
#include "account/ui/reset_password_dialog.h"
#include "account/ui/security_email_dialog.h"
#include "account/ui/sign_in_controls.h"
#include "account/ui/support_verification_sheet.h"
#include "account/ui/user_avatar.h"
#include "config/site_settings.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/url_launcher.h"
#include "recording_presenter.h"
#include "session_fixture.h"
#include "store/preferences_store.h"
#include "store/user_data.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"
#include "ui_test_helpers.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUrlQuery>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {
// A mail program that takes nothing (or everything), and remembers what it was asked to open.
class RecordingUrlLauncher : public UrlLauncher {
public:
    explicit RecordingUrlLauncher(bool opens) : m_opens(opens) {}
    // Says yes to any URL, so code that asks first is not stopped here and the outcome rests on
    // launch.
    bool canLaunch(const QUrl&) const override { return true; }
    bool launch(const QUrl& url) override
    {
        // Recorded before the answer is given, so a refused letter can be examined just like an
        // accepted one.
        launched << url;
        return m_opens;
    }
    QList<QUrl> launched;

private:
    bool m_opens;
};

// One request as the development server reported it; m_served keeps them in order of arrival.
struct Served {
    QString path;
    Json body;
};

// Lists the keys in the order the body yields them. The expected lists are not alphabetical
// ("email" before "code"), so comparing with them checks the order of the fields as well as their
// names, and one field too many fails the test.
QStringList keysOf(const Json& body)
{
    QStringList out;
    for (auto it = body.begin(); it != body.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// The key is looked up only after contains has found it. A missing key and a value that is not a
// string both come out as an empty string, so where absence itself matters the tests compare
// keysOf instead.
QString text(const Json& body, const char* key)
{
    return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>()) : QString();
}
} // namespace

// Each test signs in through signIn, opens a dialog over the bench's host window, works it with
// simulated clicks and keys, and then compares three sides: the toasts the presenter recorded, the
// requests the server reported, and the record AuthService holds. Requests travel over a real
// socket, so results are awaited with waitFor or the QTRY macros, while the countdown runs on the
// bench's clock and is moved by hand.
class TstAccountDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void centreFollowsTheRecord();
    void bindingFromTheCentreUpdatesItsCard();
    void securityEmailChecks_data();
    void securityEmailChecks();
    void codeCountdown();
    void passwordProofs_data();
    void passwordProofs();
    void passwordChecks_data();
    void passwordChecks();
    void bindFirstThenSetThePassword();
    void bindLinkOpensAboveThePasswordDialog();
    void resetWithoutTheSessionToken_data();
    void resetWithoutTheSessionToken();
    void resetChecks_data();
    void resetChecks();
    void supportLetter_data();
    void supportLetter();
    void screenshots();

private:
    // Signs in as the demo account, or as a new account with the given phone, e-mail and password
    // (empty: none), and waits for its record.
    void signIn(const QString& phone = QString(), const QString& email = QString(), const QString& password = QString());
    void typeInto(AuthTextField* field, const QString& text);
    QList<Served> servedOn(const QString& path) const;
    // Sends the code of a dialog's button and types what the server mailed into its field.
    void sendAndTypeCode(CodeSendButton* button, AuthTextField* field, const QString& email);

    // Gives the tests their server, toast recorder, clock and host window; init and cleanup set it
    // up and tear it down around each test row.
    AccountBench m_bench;
    // Cleared in init and again at the end of signIn, so what a test finds here was sent after
    // signing in.
    QList<Served> m_served;
    QHash<QString, QString> m_tokens; // path -> the bearer token it last came with
};

void TstAccountDialogs::initTestCase()
{
    m_bench.setUpCase();
}

void TstAccountDialogs::cleanupTestCase()
{
    m_bench.tearDownCase();
}

// Connects the two logs only once the bench is up, because both hang on the server object it
// holds. QtTest calls this before each data row too, so a row does not see the requests of the one
// before it.
void TstAccountDialogs::init()
{
    if (!m_bench.setUp())
        return;
    m_served.clear();
    m_tokens.clear();
    connect(m_bench.dev.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json& body) { m_served.append({path, body}); });
    connect(m_bench.dev.get(), &dev::DevServer::requestToken, this,
            [this](const QString& path, const QString& token) { m_tokens.insert(path, token); });
}

// The launcher and the clipboard belong to the whole process and would outlive a row. In
// supportLetter the first row copies an address, and the second then expects an empty clipboard.
void TstAccountDialogs::cleanup()
{
    m_bench.tearDown();
    Facilities::remove<UrlLauncher>();
    QGuiApplication::clipboard()->clear();
}

// The account and its token are made directly in the server's user store, so no sign-in form and
// no sign-in request are involved; the client then fetches the record as it would with a token of
// its own.
void TstAccountDialogs::signIn(const QString& phone, const QString& email, const QString& password)
{
    qint64 id = 0;
    // The demo account is taken only when phone and e-mail are both empty; a password given
    // without either is ignored.
    if (phone.isEmpty() && email.isEmpty())
        id = m_bench.dev->users().ensureDemo().id;
    else
        id = m_bench.dev->users().create(phone, email, password).id;
    AuthService::setToken(m_bench.dev->users().issueToken(id));
    AuthService::fetchUserInfo();
    // Comparing the id, not just waiting for a record, keeps the wait from ending on a record left
    // by an earlier sign-in.
    QVERIFY(m_bench.waitFor([id] { return AuthService::currentUser() && AuthService::currentUser()->id == id; }));
    // Cleared after the wait, so the fetch above is not counted. passwordChecks relies on this
    // when it expects no request at all.
    m_served.clear();
    m_bench.presenter->clear();
}

// Replaces what the field holds, so it can be called again on the same field, as when a second
// address is typed. Blanks are typed as given, which the trimming rows depend on.
void TstAccountDialogs::typeInto(AuthTextField* field, const QString& text)
{
    field->edit()->clear();
    // A field the form hides right now (the proof not in use) still holds what was typed earlier.
    if (!field->isVisible()) {
        // A hidden widget cannot hold the keyboard focus that typing needs, so the text is set
        // directly.
        field->setText(text);
        return;
    }
    field->edit()->setFocus();
    QTest::keyClicks(field->edit(), text);
}

// Returns copies in order of arrival, so last() is the newest request on that path. Since last()
// needs a non-empty list, the tests call it after waiting for the outcome of the request.
QList<Served> TstAccountDialogs::servedOn(const QString& path) const
{
    QList<Served> out;
    for (const Served& s : m_served)
        if (s.path == path)
            out << s;
    return out;
}

void TstAccountDialogs::sendAndTypeCode(CodeSendButton* button, AuthTextField* field, const QString& email)
{
    QTest::mouseClick(button, Qt::LeftButton);
    // This waits for the end of the send, not for its success: a refused send ends it as well, and
    // the check for an empty code below then catches that. It works because the click sets
    // isSending at once, which codeCountdown verifies.
    QVERIFY(m_bench.waitFor([button] { return !button->isSending(); }));
    const QString code = m_bench.dev->users().lastEmailCode(email);
    QVERIFY(!code.isEmpty());
    typeInto(field, code);
}

// --- Account centre ------------------------------------------------------------------------------------

void TstAccountDialogs::centreFollowsTheRecord()
{
    signIn();
    // Both are captured by reference in the links below, so they must stay alive as long as the
    // centre can call them.
    int supportOpened = 0;
    QList<int> documents;
    AccountCentreLinks links;
    links.openSupportCenter = [&](QWidget*) { ++supportOpened; };
    links.openLegalDocument = [&](QWidget*, int document) { documents << document; };
    AccountCenter* centre = showAccountCentreDialog(m_bench.host.get(), links);
    QCOMPARE(centre->displayNameLabel()->text(), QStringLiteral("演示用户"));
    QCOMPARE(centre->accountLineLabel()->text(), QStringLiteral("账号: 138 **** 8000"));
    QVERIFY(centre->accountLineLabel()->isVisibleTo(centre));
    QCOMPARE(centre->registrationLabel()->text(), QStringLiteral("注册于: 2024-03-18 09:30"));
    // The mask keeps the first and last letter of the local part with three stars between them,
    // whatever its length: "demo" becomes d***o, and "new.user" in the next test n***r.
    QCOMPARE(centre->securityEmailEntry()->text(), QStringLiteral("安全邮箱: d***o@tavo.dev"));
    QCOMPARE(centre->passwordEntry()->text(), QStringLiteral("修改密码"));
    QCOMPARE(centre->barrier()->accessibleName(), QStringLiteral("Dismiss"));
    QVERIFY(centre->infoFading());
    // Opening refreshes the record without waiting for it; its arrival plays the fade again.
    QVERIFY(m_bench.waitFor([&] { return !servedOn(QStringLiteral("app/user/info")).isEmpty(); }));
    // Opening plays the first fade and the arriving record the second. The request is awaited
    // separately, because the server reports it before the client has read the answer.
    QVERIFY(m_bench.waitFor([&] { return centre->infoFadeRuns() == 2; }));
    // The demo account's picture comes from the server, fetched without the session's token.
    QTRY_VERIFY(centre->avatar()->showsPicture());
    QVERIFY(centre->avatar()->avatarUrl().startsWith(m_bench.dev->baseUrl()));

    // A change of the record from anywhere rebuilds the card.
    UserInfo changed = *AuthService::currentUser();
    // Without a nickname the masked phone moves up into the place of the name, and the account
    // line that showed it is hidden.
    changed.nickname = QString();
    AuthService::setCurrentUser(changed);
    QTRY_COMPARE(centre->displayNameLabel()->text(), QStringLiteral("138 **** 8000"));
    QVERIFY(!centre->accountLineLabel()->isVisibleTo(centre));
    // Two runs so far plus one for the changed record; a card rebuilt twice for one change would
    // show 4 here.
    QCOMPARE(centre->infoFadeRuns(), 3);

    QTest::mouseClick(centre->feedbackEntry(), Qt::LeftButton);
    QCOMPARE(supportOpened, 1);
    QTest::mouseClick(centre->riskNoticeLink(), Qt::LeftButton);
    QTest::mouseClick(centre->disclaimerLink(), Qt::LeftButton);
    // The order of the two clicks ties each number to its link: risk notice 1, disclaimer 0.
    // Swapped links would give 0, 1.
    QCOMPARE(documents, (QList<int>{1, 0}));
    // A tap on the card keeps it; one outside closes it.
    QTest::mouseClick(centre->infoCard(), Qt::LeftButton);
    QVERIFY(!centre->isClosing());
    // QPointer turns null when its object is deleted, so the wait below proves that the centre is
    // destroyed after closing, not merely hidden.
    QPointer<AccountCenter> guard(centre);
    // Without a position the click would land in the middle of the barrier; (4, 4) is in its
    // corner, away from the card.
    QTest::mouseClick(centre->barrier(), Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(!guard);
}

void TstAccountDialogs::bindingFromTheCentreUpdatesItsCard()
{
    // Signed in by phone only: no e-mail, no password.
    signIn(QStringLiteral("13900139000"));
    AccountCenter* centre = showAccountCentreDialog(m_bench.host.get(), {});
    // Lets the refresh that opening starts reach the server before the test goes on to binding.
    QVERIFY(m_bench.waitFor([&] { return !servedOn(QStringLiteral("app/user/info")).isEmpty(); }));
    auto* entry = centre->securityEmailEntry();
    QCOMPARE(entry->text(), QStringLiteral("绑定安全邮箱"));
    QCOMPARE(centre->passwordEntry()->text(), QStringLiteral("设置密码"));
    QTest::mouseClick(entry, Qt::LeftButton);
    auto* dialog = shownDialog<SecurityEmailDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->header()->titleLabel()->text(), QStringLiteral("绑定安全邮箱"));
    QCOMPARE(dialog->notice()->text(), QStringLiteral("绑定安全邮箱后，可在忘记密码时极速找回"));
    QCOMPARE(dialog->emailField()->label(), QStringLiteral("安全邮箱"));
    QCOMPARE(dialog->submitButton()->label(), QStringLiteral("立即绑定安全邮箱"));
    // It opens above the centre, which stays.
    QVERIFY(!dialog->coverBarriers().isEmpty());
    const QString email = QStringLiteral("new.user@tavo.dev");
    typeInto(dialog->emailField(), email);
    sendAndTypeCode(dialog->codeButton(), dialog->codeField(), email);
    QCOMPARE(text(servedOn(QStringLiteral("app/user/email/send-code")).last().body, "purpose"), QStringLiteral("bind"));
    // Taken right before submitting, so that a higher count afterwards can be put down to the
    // binding and not to the opening or the refresh.
    const int fades = centre->infoFadeRuns();
    // Sending the code may have shown toasts of its own; the exact comparison below is about the
    // binding alone.
    m_bench.presenter->clear();
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    // Checked without waiting: the state has to be set within the click, before the server can
    // have answered.
    QVERIFY(dialog->isSubmitting());
    QVERIFY(m_bench.waitFor([&] { return dialog->isClosing(); }));
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("安全邮箱绑定成功")});
    const Json body = servedOn(QStringLiteral("app/user/email/bind")).last().body;
    // Exactly these two fields go out, so binding carries neither a purpose nor an account id in
    // its body.
    QCOMPARE(keysOf(body), (QStringList{"email", "code"}));
    QCOMPARE(text(body, "email"), email);
    // The centre shows it at once, without being opened again.
    QCOMPARE(entry->text(), QStringLiteral("安全邮箱: n***r@tavo.dev"));
    QVERIFY(centre->infoFadeRuns() > fades);
    QVERIFY(!centre->isClosing());
    // The client's record and the server's user are checked one after the other, so a card changed
    // only on the screen would not pass.
    QCOMPARE(AuthService::currentUser()->email, email);
    QCOMPARE(m_bench.dev->users().findByAccount(QStringLiteral("13900139000"))->email, email);

    // Opened again, it offers to replace the address; no proof of the old one is asked.
    QTRY_VERIFY(!shownDialog<SecurityEmailDialog>());
    QTest::mouseClick(entry, Qt::LeftButton);
    dialog = shownDialog<SecurityEmailDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->header()->titleLabel()->text(), QStringLiteral("更换安全邮箱"));
    QCOMPARE(dialog->notice()->text(), QStringLiteral("当前已绑定：n***r@tavo.dev"));
    QCOMPARE(dialog->emailField()->label(), QStringLiteral("新安全邮箱"));
    QCOMPARE(dialog->submitButton()->label(), QStringLiteral("确认更换邮箱"));
    const QString second = QStringLiteral("second@tavo.dev");
    typeInto(dialog->emailField(), second);
    sendAndTypeCode(dialog->codeButton(), dialog->codeField(), second);
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return dialog->isClosing(); }));
    // Same entry, same centre: the pointer taken at the start still holds after two bindings, so
    // the card updates its entry in place.
    QCOMPARE(entry->text(), QStringLiteral("安全邮箱: s***d@tavo.dev"));
}

// Rows with an empty sentTo are refused by the dialog and show one toast. Rows that reach the
// server show two, the message alone and the same message with its status code in front.
void TstAccountDialogs::securityEmailChecks_data()
{
    QTest::addColumn<bool>("send"); // the code button, else the submit button
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QString>("sentTo"); // the path it reached; empty: nothing sent
    // A single blank counts as no address, so the check runs on the trimmed text.
    QTest::newRow("code for nothing") << true << " " << "" << QStringList{"请输入安全邮箱地址"} << "";
    QTest::newRow("code for a domain without a dot") << true << "user@tavo" << "" << QStringList{"请输入正确的邮箱格式"} << "";
    QTest::newRow("bind without an address") << false << "" << "123456" << QStringList{"请输入安全邮箱地址"} << "";
    QTest::newRow("bind without a code") << false << "user@tavo.dev" << "  " << QStringList{"请输入邮箱收到的验证码"} << "";
    // The bind sends any text: the server judges it, and the input stays for a retry.
    QTest::newRow("bind with a domain without a dot") << false << "user@tavo" << "123456"
                                                      << QStringList{"邮箱格式不正确", "[400] 邮箱格式不正确"} << "app/user/email/bind";
    QTest::newRow("bind with a wrong code") << false << "user@tavo.dev" << "000000"
                                            << QStringList{"验证码错误或已过期", "[400] 验证码错误或已过期"} << "app/user/email/bind";
    // The code is as wrong as in the row above, yet the answer is 409 and not 400: the server
    // looks for another holder of the address before it judges the code.
    QTest::newRow("an address another account holds") << false << "demo@tavo.dev" << "000000"
                                                       << QStringList{"该邮箱已被其他账号绑定", "[409] 该邮箱已被其他账号绑定"}
                                                       << "app/user/email/bind";
}

void TstAccountDialogs::securityEmailChecks()
{
    QFETCH(bool, send);
    QFETCH(QString, email);
    QFETCH(QString, code);
    QFETCH(QStringList, toasts);
    QFETCH(QString, sentTo);
    // The last row needs the demo account to hold its address, and signing in with a phone below
    // does not create that account.
    m_bench.dev->users().ensureDemo();
    signIn(QStringLiteral("13900139000"));
    SecurityEmailDialog* dialog = showSecurityEmailDialog(m_bench.host.get());
    typeInto(dialog->emailField(), email);
    typeInto(dialog->codeField(), code);
    // The two buttons are of different classes; the cast gives both branches the common type
    // QAbstractButton*.
    QTest::mouseClick(send ? static_cast<QAbstractButton*>(dialog->codeButton()) : dialog->submitButton(), Qt::LeftButton);
    // True at once for rows the dialog refuses itself. For the others it waits until both toasts
    // have come and the submit has ended.
    QVERIFY(m_bench.waitFor([&] { return m_bench.presenter->toasts().size() >= toasts.size() && !dialog->isSubmitting(); }));
    QCOMPARE(m_bench.presenter->toasts(), toasts);
    QStringList paths;
    for (const Served& s : std::as_const(m_served))
        paths << s.path;
    // The list holds every path served since signing in, so an unexpected extra request fails the
    // row just as a missing one does.
    QCOMPARE(paths, sentTo.isEmpty() ? QStringList() : QStringList{sentTo});
    if (!sentTo.isEmpty())
        QCOMPARE(text(m_served.last().body, "email"), email.trimmed());
    QVERIFY(!dialog->isClosing());
    // The fields keep the text exactly as typed, blanks included, although the address is sent
    // trimmed.
    QCOMPARE(dialog->emailField()->text(), email);
    QCOMPARE(dialog->codeField()->text(), code);
    // None of these rows gets a code sent, so none may lock the code button.
    QVERIFY(!dialog->countdown()->isCounting());
    QVERIFY(AuthService::currentUser()->email.isEmpty());
}

// Follows the code button through a refused send, a full countdown and a dialog closed halfway.
// The bench's clock drives the seconds, so a minute passes without waiting.
void TstAccountDialogs::codeCountdown()
{
    signIn(QStringLiteral("13900139000"));
    SecurityEmailDialog* dialog = showSecurityEmailDialog(m_bench.host.get());
    typeInto(dialog->emailField(), QStringLiteral("count@tavo.dev"));
    CodeSendButton* button = dialog->codeButton();
    QCOMPARE(button->labelText(), QStringLiteral("获取验证码"));
    // A refused send starts no countdown: the button can be used again at once.
    m_bench.dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/user/email/send-code"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Between click and answer the button is sending and cannot be used, which keeps a second
    // click from asking for a second code.
    QVERIFY(button->isSending());
    QVERIFY(!button->isUsable());
    QVERIFY(m_bench.waitFor([&] { return !button->isSending(); }));
    // Compares only the first toast, as a refusal can be followed by a second one with the status
    // code.
    QCOMPARE(m_bench.presenter->toasts().first(), QStringLiteral("服务暂时不可用"));
    QVERIFY(!dialog->countdown()->isCounting());
    QVERIFY(button->isUsable());
    // A sent code: 60s, then a second a tick, then the button again.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return dialog->countdown()->isCounting(); }));
    QCOMPARE(button->labelText(), QStringLiteral("60s"));
    QVERIFY(!button->isUsable());
    // From 60, one second gives 59, the 58 seconds further down give 1, and one more ends the
    // countdown and brings back the button's text.
    m_bench.clock->advance(1000);
    QCOMPARE(button->labelText(), QStringLiteral("59s"));
    // Remembered so that the click during the countdown can be shown to add no request. The count
    // is compared again at the end, which also covers a send that would have been put off until
    // the button was free.
    const int sends = servedOn(QStringLiteral("app/user/email/send-code")).size();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isSending());
    m_bench.clock->advance(58000);
    QCOMPARE(button->labelText(), QStringLiteral("1s"));
    m_bench.clock->advance(1000);
    QCOMPARE(button->labelText(), QStringLiteral("获取验证码"));
    QVERIFY(button->isUsable());
    QCOMPARE(servedOn(QStringLiteral("app/user/email/send-code")).size(), sends);
    // Closed while counting: the timer goes with it, and the next dialog starts afresh.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return dialog->countdown()->isCounting(); }));
    QPointer<SecurityEmailDialog> guard(dialog);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!guard);
    // The bench's clock knows its waiting timers; a countdown that outlived its dialog would still
    // be listed.
    QCOMPARE(m_bench.clock->pendingTimers(), 0);
    dialog = showSecurityEmailDialog(m_bench.host.get());
    QCOMPARE(dialog->codeButton()->labelText(), QStringLiteral("获取验证码"));
    QVERIFY(dialog->emailField()->text().isEmpty());
}

// --- Password ----------------------------------------------------------------------------------------

void TstAccountDialogs::passwordProofs_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("toast");
    QTest::newRow("change with the old password") << "old" << QStringList{"oldPassword", "newPassword"} << "密码修改成功";
    QTest::newRow("change with an e-mail code") << "code" << QStringList{"newPassword", "emailCode"} << "密码修改成功";
    QTest::newRow("a first password alone") << "first" << QStringList{"newPassword"} << "密码设置成功！您可凭邮箱 f***t@tavo.dev 登录";
}

void TstAccountDialogs::passwordProofs()
{
    QFETCH(QString, how);
    QFETCH(QStringList, keys);
    QFETCH(QString, toast);
    // A first password needs an account with an e-mail but no password. The other two rows need
    // both, which the demo account has.
    if (how == QLatin1String("first"))
        signIn(QStringLiteral("13900139000"), QStringLiteral("first@tavo.dev"));
    else
        signIn();
    PasswordDialog* dialog = showPasswordDialog(m_bench.host.get());
    QVERIFY(!dialog->showsBindFirst());
    if (how == QLatin1String("first")) {
        QCOMPARE(dialog->header()->titleLabel()->text(), QStringLiteral("设置登录密码"));
        QVERIFY(dialog->settingNotice()->isVisibleTo(dialog));
        QCOMPARE(dialog->settingNotice()->text(),
                 QStringLiteral("当前将为安全邮箱（f***t@tavo.dev）设置登录密码。设置后可凭此邮箱与密码在各平台登录。"));
        QVERIFY(!dialog->oldPasswordField()->isVisibleTo(dialog));
        QCOMPARE(dialog->submitButton()->label(), QStringLiteral("确认设置密码"));
    } else {
        QCOMPARE(dialog->header()->titleLabel()->text(), QStringLiteral("修改登录密码"));
        QVERIFY(!dialog->settingNotice()->isVisibleTo(dialog));
        QCOMPARE(dialog->proofSwitch()->text(), QStringLiteral("忘记原密码？使用安全邮箱验证"));
        // Typed in the row for the e-mail code too, so that there is an old password which could
        // wrongly go along.
        typeInto(dialog->oldPasswordField(), QStringLiteral("tavo1234"));
    }
    if (how == QLatin1String("code")) {
        // The old password typed before the switch does not go along.
        QTest::mouseClick(dialog->proofSwitch(), Qt::LeftButton);
        QVERIFY(dialog->useEmailCode());
        QVERIFY(!dialog->oldPasswordField()->isVisibleTo(dialog));
        QVERIFY(dialog->codeField()->isVisibleTo(dialog));
        sendAndTypeCode(dialog->codeButton(), dialog->codeField(), dev::DevUsers::demoEmail());
        // The purpose sent along tells the server what the code is for: "change_pwd" here, "bind"
        // for a new address, "reset_pwd" for a forgotten password.
        QCOMPARE(text(servedOn(QStringLiteral("app/user/email/send-code")).last().body, "purpose"), QStringLiteral("change_pwd"));
        QCOMPARE(text(servedOn(QStringLiteral("app/user/email/send-code")).last().body, "email"), dev::DevUsers::demoEmail());
    }
    // Blanks around the new password but none around the confirmation: the two agree only because
    // both are trimmed, and the request must carry the trimmed form.
    typeInto(dialog->newPasswordField(), QStringLiteral("  fresh66 "));
    typeInto(dialog->confirmField(), QStringLiteral("fresh66"));
    m_bench.presenter->clear();
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return dialog->isClosing(); }));
    QCOMPARE(m_bench.presenter->toasts(), QStringList{toast});
    const Json body = servedOn(QStringLiteral("app/user/password")).last().body;
    QCOMPARE(keysOf(body), keys);
    QCOMPARE(text(body, "newPassword"), QStringLiteral("fresh66"));
    if (how == QLatin1String("old"))
        QCOMPARE(text(body, "oldPassword"), QStringLiteral("tavo1234"));
    // The server took it; the record says so, holds no password, and the new one is remembered.
    const QString phone = AuthService::currentUser()->phone;
    QVERIFY(m_bench.dev->users().checkPassword(*m_bench.dev->users().findByAccount(phone), QStringLiteral("fresh66")));
    QVERIFY(AuthService::currentUser()->hasPassword);
    QVERIFY(!AuthService::currentUser()->toJsonText().contains(QStringLiteral("fresh66")));
    const auto remembered = rememberedLoginNow();
    QVERIFY(remembered);
    // The login is remembered under the phone, even in the row for a first password, where the
    // toast speaks of signing in by e-mail.
    QCOMPARE(remembered->account, phone);
    QCOMPARE(remembered->password, QStringLiteral("fresh66"));
}

void TstAccountDialogs::passwordChecks_data()
{
    QTest::addColumn<bool>("useCode");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("toast"); // empty: accepted by the server
    // A blank old password counts as missing, and the dialog says so without asking the server.
    QTest::newRow("no old password") << false << " " << "" << "abcdef" << "abcdef" << "请输入当前原密码";
    QTest::newRow("no code") << true << "" << "" << "abcdef" << "abcdef" << "请输入邮箱收到的验证码";
    QTest::newRow("five characters") << false << "tavo1234" << "" << "abcde" << "abcde" << "新密码长度至少为 6 位";
    // Nine characters are typed, but five remain after trimming, one short of the six required.
    QTest::newRow("five after trimming") << false << "tavo1234" << "" << "  abcde  " << "abcde" << "新密码长度至少为 6 位";
    QTest::newRow("confirmation differs") << false << "tavo1234" << "" << "abcdef" << "abcdeg" << "两次输入的新密码不一致";
    // Exactly six characters, the shortest length accepted, with blanks around the confirmation
    // that must not make it differ.
    QTest::newRow("six characters") << false << "tavo1234" << "" << "abcdef" << " abcdef " << "";
    QTest::newRow("wrong old password") << false << "nope1234" << "" << "abcdef" << "abcdef" << "原密码错误";
}

void TstAccountDialogs::passwordChecks()
{
    QFETCH(bool, useCode);
    QFETCH(QString, oldPassword);
    QFETCH(QString, code);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, toast);
    signIn();
    PasswordDialog* dialog = showPasswordDialog(m_bench.host.get());
    // Sets the proof directly instead of clicking the switch, which passwordProofs covers. One of
    // the two proof fields filled next is therefore hidden, and typeInto sets its text.
    dialog->setUseEmailCode(useCode);
    typeInto(dialog->oldPasswordField(), oldPassword);
    typeInto(dialog->codeField(), code);
    typeInto(dialog->newPasswordField(), newPassword);
    typeInto(dialog->confirmField(), confirmation);
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    // Two rows get as far as the server: the accepted one, marked by an empty toast, and the wrong
    // old password, which the server has to judge.
    const bool reachesServer = toast.isEmpty() || toast == QStringLiteral("原密码错误");
    if (!reachesServer) {
        // No waiting here: the dialog's own checks answer within the click, and the empty log
        // shows that neither opening the dialog nor submitting it sent a request.
        QCOMPARE(m_bench.presenter->toasts(), QStringList{toast});
        QVERIFY(m_served.isEmpty());
        QVERIFY(!dialog->isSubmitting());
        return;
    }
    QVERIFY(dialog->isSubmitting());
    QVERIFY(m_bench.waitFor([&] { return !dialog->isSubmitting(); }));
    if (toast.isEmpty()) {
        QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("密码修改成功")});
        QVERIFY(dialog->isClosing());
        QCOMPARE(text(servedOn(QStringLiteral("app/user/password")).last().body, "newPassword"), newPassword.trimmed());
    } else {
        // Refused: the server's message, the client's own toast, and everything typed stays.
        QCOMPARE(m_bench.presenter->toasts(), (QStringList{toast, QStringLiteral("[400] ") + toast}));
        QVERIFY(!dialog->isClosing());
        QCOMPARE(dialog->oldPasswordField()->text(), oldPassword);
        QCOMPARE(dialog->newPasswordField()->text(), newPassword);
        // A password the server refused must not be remembered for the next sign-in.
        QVERIFY(!rememberedLoginNow());
    }
}

// Leads an account with neither e-mail nor password from the password dialog to binding and back.
// The same dialog shows a different form each time, chosen from the record: first the prompt to
// bind, then the fields for a first password.
void TstAccountDialogs::bindFirstThenSetThePassword()
{
    signIn(QStringLiteral("13900139000"));
    PasswordDialog* dialog = showPasswordDialog(m_bench.host.get());
    QVERIFY(dialog->showsBindFirst());
    QCOMPARE(dialog->header()->titleLabel()->text(), QStringLiteral("设置登录密码"));
    QVERIFY(dialog->bindFirstButton()->isVisibleTo(dialog));
    QVERIFY(!dialog->submitButton()->isVisibleTo(dialog));
    QTest::mouseClick(dialog->bindFirstButton(), Qt::LeftButton, {}, dialog->bindFirstButton()->rect().center());
    // Here the password dialog makes way for the binding one, unlike the link in the next test,
    // which leaves it open beneath.
    QVERIFY(dialog->isClosing());
    SecurityEmailDialog* bind = shownDialog<SecurityEmailDialog>();
    QVERIFY(bind);
    const QString email = QStringLiteral("later@tavo.dev");
    typeInto(bind->emailField(), email);
    sendAndTypeCode(bind->codeButton(), bind->codeField(), email);
    QTest::mouseClick(bind->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return bind->isClosing(); }));
    // The password dialog again, now to set the password for that e-mail.
    PasswordDialog* again = nullptr;
    // The macro repeats the assignment until a dialog is found, and the inner parentheses mark it
    // as intended and not a mistyped comparison. Waiting is needed because the dialog returns some
    // time after the binding one starts to close.
    QTRY_VERIFY((again = shownDialog<PasswordDialog>()));
    QVERIFY(!again->showsBindFirst());
    QVERIFY(again->settingNotice()->isVisibleTo(again));
    QVERIFY(again->settingNotice()->text().contains(QStringLiteral("l***r@tavo.dev")));
    typeInto(again->newPasswordField(), QStringLiteral("secret66"));
    typeInto(again->confirmField(), QStringLiteral("secret66"));
    m_bench.presenter->clear();
    QTest::mouseClick(again->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return again->isClosing(); }));
    // No old password and no code go along: a first password needs no proof beyond the session.
    QCOMPARE(keysOf(servedOn(QStringLiteral("app/user/password")).last().body), QStringList{"newPassword"});
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("密码设置成功！您可凭邮箱 l***r@tavo.dev 登录")});
    QCOMPARE(rememberedLoginNow()->account, QStringLiteral("13900139000"));

    // "暂不设置" only closes.
    AuthService::setCurrentUser(UserInfo{});
    PasswordDialog* later = showPasswordDialog(m_bench.host.get());
    QVERIFY(later->showsBindFirst());
    QTest::mouseClick(later->laterButton(), Qt::LeftButton);
    QVERIFY(later->isClosing());
    // Asks for the common base class, so it waits until no dialog is left; one for binding opened
    // by this button would fail it as well.
    QTRY_VERIFY(!shownDialog<BarrierDialog>());
}

void TstAccountDialogs::bindLinkOpensAboveThePasswordDialog()
{
    // A password, but no e-mail: the link under the old password leads to binding one.
    signIn(QStringLiteral("13900139000"), QString(), QStringLiteral("tavo1234"));
    PasswordDialog* dialog = showPasswordDialog(m_bench.host.get());
    QCOMPARE(dialog->proofSwitch()->text(), QStringLiteral("未绑定安全邮箱？点此绑定"));
    QTest::mouseClick(dialog->proofSwitch(), Qt::LeftButton);
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("您尚未绑定安全邮箱，请先绑定邮箱")});
    // Without an address there is nowhere to send a code, so the dialog stays with the old
    // password as proof.
    QVERIFY(!dialog->useEmailCode());
    SecurityEmailDialog* bind = shownDialog<SecurityEmailDialog>();
    QVERIFY(bind);
    QVERIFY(!dialog->isClosing());
    // Exactly one cover, laid over the password dialog, since that is the one dialog beneath this
    // one.
    QCOMPARE(bind->coverBarriers().size(), 1);
    QCOMPARE(bind->coverBarriers().first()->parentWidget(), dialog);
}

// --- Reset ---------------------------------------------------------------------------------------------

void TstAccountDialogs::resetWithoutTheSessionToken_data()
{
    QTest::addColumn<QString>("phone");
    // The same number must arrive without its blanks; the next row shows that blanks alone count
    // as no phone at all.
    QTest::newRow("with the phone, blanks around") << " 13800138000 ";
    QTest::newRow("without a phone") << "   ";
}

void TstAccountDialogs::resetWithoutTheSessionToken()
{
    QFETCH(QString, phone);
    // Someone is signed in here; the reset must not carry that session.
    signIn();
    // Token and record are copied before the reset, to be compared with what is there afterwards.
    const QString token = AuthService::token();
    const UserInfo record = *AuthService::currentUser();
    ForgotPasswordDialog* frame = showForgotPasswordDialog(m_bench.host.get());
    // The frame is the dialog that opens and closes; the form inside it holds the fields, the
    // buttons and the countdown.
    ResetPasswordDialog* form = frame->content();
    const QString email = QStringLiteral("demo@tavo.dev");
    typeInto(form->emailField(), email);
    typeInto(form->phoneField(), phone);
    sendAndTypeCode(form->codeButton(), form->codeField(), email);
    // The phone is optional: when given it comes last in both requests, otherwise the key is left
    // out instead of being sent empty.
    const QStringList sendKeys = phone.trimmed().isEmpty() ? QStringList{"email", "purpose"} : QStringList{"email", "purpose", "phone"};
    const Json sent = servedOn(QStringLiteral("app/user/email/send-code")).last().body;
    QCOMPARE(keysOf(sent), sendKeys);
    QCOMPARE(text(sent, "purpose"), QStringLiteral("reset_pwd"));
    QVERIFY(form->countdown()->isCounting());
    typeInto(form->newPasswordField(), QStringLiteral("reset66"));
    typeInto(form->confirmField(), QStringLiteral("reset66"));
    m_bench.presenter->clear();
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return frame->isClosing(); }));
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("密码重置成功，请使用新密码登录")});
    const Json body = servedOn(QStringLiteral("app/user/reset-password")).last().body;
    QCOMPARE(keysOf(body), phone.trimmed().isEmpty() ? (QStringList{"email", "code", "newPassword"})
                                                     : (QStringList{"email", "code", "newPassword", "phone"}));
    if (!phone.trimmed().isEmpty())
        QCOMPARE(text(body, "phone"), QStringLiteral("13800138000"));
    // This has to come first: value() returns an empty string for an unknown path too, so without
    // it the next check would pass even if the token of this request had never been recorded.
    QVERIFY(m_tokens.contains(QStringLiteral("app/user/reset-password")));
    QCOMPARE(m_tokens.value(QStringLiteral("app/user/reset-password")), QString());
    // The session stays as it was; the new password signs in.
    QCOMPARE(AuthService::token(), token);
    QCOMPARE(*AuthService::currentUser(), record);
    // The password changed on the server for the very account that is signed in, while its session
    // went on undisturbed.
    QVERIFY(m_bench.dev->users().checkPassword(*m_bench.dev->users().findByAccount(email), QStringLiteral("reset66")));
}

// The rows follow the order of the form's checks: address, code, length, confirmation. The first
// row fails several of them at once and still shows one toast, so checking stops at the first
// failure.
void TstAccountDialogs::resetChecks_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QStringList>("toasts");
    QTest::newRow("no e-mail") << "  " << "" << "" << "" << QStringList{"请输入绑定的安全邮箱"};
    QTest::newRow("no code") << "demo@tavo.dev" << " " << "abcdef" << "abcdef" << QStringList{"请输入邮箱收到的验证码"};
    QTest::newRow("five after trimming") << "demo@tavo.dev" << "123456" << " abcde " << "abcde" << QStringList{"新密码长度至少为 6 位"};
    QTest::newRow("confirmation differs") << "demo@tavo.dev" << "123456" << "abcdef" << "abcdeg" << QStringList{"两次输入的密码不一致"};
    // Only the code button tests the pattern: this goes to the server as typed, and stays for a retry.
    QTest::newRow("malformed e-mail") << "demo@tavo" << "123456" << "abcdef" << "abcdef"
                                      << QStringList{"该邮箱未绑定任何账号", "[404] 该邮箱未绑定任何账号"};
    // A known address gets as far as the code and is answered with 400; the unknown one above ends
    // earlier with 404.
    QTest::newRow("wrong code") << "demo@tavo.dev" << "000000" << "abcdef" << "abcdef"
                                << QStringList{"验证码错误或已过期", "[400] 验证码错误或已过期"};
}

void TstAccountDialogs::resetChecks()
{
    QFETCH(QString, email);
    QFETCH(QString, code);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QStringList, toasts);
    // Nobody signs in here, so the demo account must be created for the row with the wrong code to
    // find an owner for its address.
    m_bench.dev->users().ensureDemo();
    ForgotPasswordDialog* frame = showForgotPasswordDialog(m_bench.host.get());
    ResetPasswordDialog* form = frame->content();
    typeInto(form->emailField(), email);
    typeInto(form->codeField(), code);
    typeInto(form->newPasswordField(), newPassword);
    typeInto(form->confirmField(), confirmation);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    QVERIFY(m_bench.waitFor([&] { return m_bench.presenter->toasts().size() >= toasts.size() && !form->isSubmitting(); }));
    QCOMPARE(m_bench.presenter->toasts(), toasts);
    // One expected toast means the form refused by itself, two mean that the server answered; the
    // number of requests must agree.
    QCOMPARE(servedOn(QStringLiteral("app/user/reset-password")).size(), toasts.size() > 1 ? 1 : 0);
    if (toasts.size() > 1)
        QCOMPARE(text(servedOn(QStringLiteral("app/user/reset-password")).last().body, "email"), email);
    QVERIFY(!frame->isClosing());
    QCOMPARE(form->emailField()->text(), email);
    QCOMPARE(form->newPasswordField()->text(), newPassword);
    // After a refusal the account still has its old password, whichever side refused.
    QVERIFY(m_bench.dev->users().checkPassword(m_bench.dev->users().ensureDemo(), QStringLiteral("tavo1234")));
}

void TstAccountDialogs::supportLetter_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("no mail program takes it") << false;
    QTest::newRow("the mail program opens it") << true;
}

void TstAccountDialogs::supportLetter()
{
    QFETCH(bool, opens);
    auto launcher = std::make_shared<RecordingUrlLauncher>(opens);
    // Registered before the letter is written, since the sheet opens it through this facility. The
    // test keeps its own pointer so it can read what was launched.
    Facilities::set<UrlLauncher>(launcher);
    ForgotPasswordDialog* frame = showForgotPasswordDialog(m_bench.host.get());
    QTest::mouseClick(frame->content()->supportLink(), Qt::LeftButton);
    SupportVerificationSheet* sheet = shownDialog<SupportVerificationSheet>();
    QVERIFY(sheet);
    QCOMPARE(sheet->barrier()->accessibleName(), QStringLiteral("SupportModal"));
    QCOMPARE(sheet->addressLabel()->text(), SiteSettings::current().helpEmail);
    QTest::mouseClick(sheet->writeButton(), Qt::LeftButton, {}, sheet->writeButton()->rect().center());
    QCOMPARE(launcher->launched.size(), 1);
    const QUrl letter = launcher->launched.first();
    QCOMPARE(letter.scheme(), QStringLiteral("mailto"));
    QCOMPARE(letter.path(), SiteSettings::current().helpEmail);
    // Subject and body are percent-encoded inside the URL; full decoding gives back the Chinese
    // text and the line breaks for comparison.
    const QUrlQuery query(letter);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("【Tavo量化】申请人工核验重置密码"));
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
             QStringLiteral("账号注册手机号：\n常用登录设备/大致注册时间：\n核验补充说明：\n"));
    // If the letter opens, the user gets no toast and the clipboard is left alone. If it does not,
    // the address is copied instead, so that the user can still write by other means.
    if (opens) {
        QVERIFY(m_bench.presenter->toasts().isEmpty());
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    } else {
        QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("客服邮箱已复制")});
        QCOMPARE(QGuiApplication::clipboard()->text(), SiteSettings::current().helpEmail);
    }
    // Clears the toast of the failed launch, so the copy button's own message, worded differently,
    // stands alone.
    m_bench.presenter->clear();
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton, {}, sheet->copyButton()->rect().center());
    QCOMPARE(m_bench.presenter->toasts(), QStringList{QStringLiteral("官方客服邮箱已复制")});
    QCOMPARE(m_bench.presenter->events.last().kind, ToastKind::Success);
    // In the row where the letter opened, the clipboard was still empty before this click, so the
    // address can only come from the copy button.
    QCOMPARE(QGuiApplication::clipboard()->text(), SiteSettings::current().helpEmail);
    // "我知道了" closes the sheet; the reset form beneath stays.
    QTest::mouseClick(sheet->acknowledgeButton(), Qt::LeftButton, {}, sheet->acknowledgeButton()->rect().center());
    QVERIFY(sheet->isClosing());
    QVERIFY(!frame->isClosing());
}

// Saves a picture of each dialog in both themes and compares nothing; a failure can come only from
// signing in or from a transition that does not finish.
void TstAccountDialogs::screenshots()
{
    signIn();
    for (bool dark : {false, true}) {
        setTestTheme(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto shoot = [&](BarrierDialog* dialog, const QString& name) {
            // A picture taken earlier would catch the dialog halfway through opening. The further
            // pause leaves time for changes that follow the transition, such as a refreshed
            // record.
            QTRY_COMPARE(dialog->transitionProgress(), 1.0);
            QTest::qWait(450);
            saveScreenshot(dialog, name + QStringLiteral("-") + mode);
            // Closed without the usual transition, so it cannot show up in the next picture.
            dialog->closeNow();
        };
        shoot(showAccountCentreDialog(m_bench.host.get(), {}), QStringLiteral("account-centre"));
        shoot(showSecurityEmailDialog(m_bench.host.get()), QStringLiteral("security-email-dialog"));
        PasswordDialog* password = showPasswordDialog(m_bench.host.get());
        password->setUseEmailCode(true);
        shoot(password, QStringLiteral("password-dialog-code"));
        shoot(showForgotPasswordDialog(m_bench.host.get()), QStringLiteral("forgot-password-dialog"));
        shoot(showSupportVerificationSheet(m_bench.host.get()), QStringLiteral("support-verification-sheet"));
        // The empty record gives the two remaining variants, the prompt to bind and the blank
        // centre.
        AuthService::setCurrentUser(UserInfo{});
        shoot(showPasswordDialog(m_bench.host.get()), QStringLiteral("password-dialog-bind-first"));
        shoot(showAccountCentreDialog(m_bench.host.get(), {}), QStringLiteral("account-centre-blank"));
        // Brings the demo record back, or the dark round would start with the empty one.
        signIn();
    }
    // The last round leaves the dark theme set; this returns to the light one.
    setTestTheme(false);
}

// Supplies a main that creates the application and runs the private slots in the order of their
// declaration, once per data row where there is a _data slot. The .moc include is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstAccountDialogs)
#include "tst_account_dialogs.moc"
