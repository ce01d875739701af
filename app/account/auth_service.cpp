/*
 * Signs users in, out and up, and keeps the in-memory Session, the preferences and the secret
 * store in step. A login posts the credentials, stores the token, updates the record and then
 * fetches the record from the server before the caller gets the token. Most steps answer through
 * callbacks, so what depends on a step is placed inside its callback rather than after the call.
 * The login flag, the one-shot listeners and the logout hooks share one static state.
 * restoreSession attaches the preferences and sets the API client's base URL, and the install
 * functions lead session events back into these operations.
 */
#include "account/auth_service.h"

#include "account/masked_email.h"

#include "net/api_client.h"
#include "store/preferences.h"
#include "store/security_settings.h"
#include "base/ui_presenter.h"
#include "platform/logger.h"
#include "text/localization.h"
#include "platform/secret_store.h"
#include "store/session.h"
#include "store/user_data.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace tavo {

namespace {
const QString kAuthTag = QStringLiteral("Auth");

// The session's values themselves live in Session (store/), which every layer reads.
struct SessionState {
    // Set by a password login once it has credentials, and by registerAccount; cleared just before
    // the caller is answered.
    bool loginInProgress = false;
    QList<std::function<void()>> loginStateListeners;
    // Receives a continuation that it has to call: logout clears the session from there, so a hook
    // that neither calls it nor throws leaves the user signed in.
    std::function<void(std::function<void()>)> beforeLogout;
    std::function<void()> showLoginPage;
    // Raised by logoutDeletedAccount and taken back by the next clearStoredSession.
    bool accountDeleted = false;
};

SessionState& state()
{
    // Built on first use, so it does not depend on the order in which static objects of other
    // files are set up.
    static SessionState s;
    return s;
}

QString errorText(const ApiError& e)
{
    return QStringLiteral("[%1] %2").arg(e.code).arg(e.localizedMessage());
}

// Catches what a step may throw, so no exception leaves a callback on the event loop.
template <class Fn>
bool guarded(const QString& what, Fn&& fn)
{
    // A false result means fn stopped part way; what it did before the throw stays done. Callers
    // that owe someone an answer use the result to give it themselves.
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Log::error(kAuthTag, what + QString::fromUtf8(e.what()));
    } catch (...) {
        Log::error(kAuthTag, what + QStringLiteral("未知异常"));
    }
    return false;
}
} // namespace

// --- Session state ---------------------------------------------------------------------------------

const QString& AuthService::token() { return Session::token(); }
void AuthService::setToken(const QString& token) { Session::setToken(token); }

void AuthService::storeToken(const QString& token, std::function<void(bool)> done)
{
    Session::storeToken(token, std::move(done));
}

const std::optional<UserInfo>& AuthService::currentUser() { return Session::currentUser(); }

// The record is taken by value, so passing currentUser() itself is fine. Session changes at once,
// while the revision bump and done wait for the preference write to answer. Code that needs the
// stored state has to continue in done.
void AuthService::setCurrentUser(std::optional<UserInfo> user, std::function<void()> done)
{
    Session::setCurrentUser(user);
    auto finish = [done]() {
        // Bumped before done runs, so the caller already finds the new revision there.
        UserData::userRevision().bump();
        if (done)
            done();
    };
    // No record means signed out: only the record's key is removed here, and the phone key is left
    // to clearStoredSession.
    if (!user) {
        removePreference(kUserInfoKey, [finish](std::optional<bool>) { finish(); });
        return;
    }
    auto written = [finish](std::optional<bool>) { finish(); };
    if (user->phone.isEmpty()) {
        writeStringPreference(kUserInfoKey, user->toJsonText(), written);
    } else {
        // Both land in the same file write.
        writeStringPreference(kUserInfoKey, user->toJsonText());
        // Only this second write carries the callback, so the revision is bumped once for the two
        // keys.
        writeStringPreference(kPhoneKey, user->phone, written);
    }
}

bool AuthService::loginInProgress() { return state().loginInProgress; }

bool AuthService::useProductionServer()
{
    return Session::useProductionServer();
}

QString AuthService::apiBaseUrl()
{
    // The address is worked out anew on each call from the settings and the current choice. A
    // change of choice reaches the API client only through setBaseUrl.
    const auto& s = SecuritySettings::current();
    return useProductionServer() ? s.productionBaseUrl : s.developmentBaseUrl;
}

void AuthService::forceDevelopmentServer(bool force)
{
    Session::setForceDevelopment(force);
    ApiClient::setBaseUrl(apiBaseUrl());
}

// --- Remembered password ---------------------------------------------------------------------------

void AuthService::readRememberedLogin(std::function<void(std::optional<RememberedLogin>)> done)
{
    // The secret is a JSON object with account and password. Text that does not parse, another
    // JSON type or an empty password all count as nothing remembered; the account is not checked.
    SecretStore::current().read(kPasswordKey, [done](std::optional<QString> text) {
        std::optional<RememberedLogin> out;
        if (text) {
            if (auto parsed = json::parse(*text); parsed && parsed->is_object()) {
                const JsonReader r(*parsed);
                RememberedLogin login{r.stringOr("account"), r.stringOr("password")};
                if (!login.password.isEmpty())
                    out = login;
            }
        }
        if (done)
            done(out);
    });
}

bool AuthService::canRememberPassword() { return SecretStore::current().keepsPasswords(); }

QString AuthService::rememberPasswordUnavailableText()
{
    return localizeText(QStringLiteral("未检测到系统密钥服务，无法安全保存密码，因此不能记住密码"));
}

void AuthService::rememberLogin(const QString& account, const QString& password, std::function<void(bool)> done)
{
    if (!canRememberPassword()) {
        // Never in the clear: without a secret store the password is not kept at all.
        Log::info(kAuthTag, QStringLiteral("没有系统密钥服务，不记住密码"));
        // The refusal is delivered on a later turn of the event loop, so on this path done does
        // not run inside the caller's own call.
        QTimer::singleShot(0, QCoreApplication::instance(), [done]() {
            if (done)
                done(false);
        });
        return;
    }
    // Account and password share one value under one key, so they change together and a password
    // is not paired with another login's account.
    Json item = Json::object();
    item["account"] = json::ss(account);
    item["password"] = json::ss(password);
    SecretStore::current().write(kPasswordKey, json::dump(item), [done](bool ok) {
        if (!ok)
            Log::error(kAuthTag, QStringLiteral("记住密码失败：系统密钥服务拒绝保存"));
        if (done)
            done(ok);
    });
}

void AuthService::forgetRememberedLogin(std::function<void(bool)> done)
{
    SecretStore::current().remove(kPasswordKey, std::move(done));
}

// --- Restore ---------------------------------------------------------------------------------------

void AuthService::restoreSession(std::function<void()> done)
{
    // Attached before anything else, because the preference helpers used by the other methods work
    // on the attached store.
    PreferencesStore* prefs = PreferencesStore::openDefault();
    Preferences::attach(prefs);

    // A value of the wrong type is logged and treated as missing, so one bad key does not stop the
    // rest of the restore.
    auto readString = [prefs](const QString& key) -> std::optional<QString> {
        try {
            return prefs->getString(key);
        } catch (const PreferenceTypeError& e) {
            Log::error(kAuthTag, QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    };

    // The user record (it never holds a password once migrated).
    std::optional<UserInfo> restored;
    QString clearPassword;
    const std::optional<QString> recordText = readString(kUserInfoKey);
    // Two older layouts can hold a clear password. A stored record may carry it as its "password"
    // field; without a record, the separate phone and password keys are read and a phone alone
    // makes a minimal record.
    if (recordText) {
        restored = UserInfo::fromJsonText(*recordText);
        if (auto parsed = json::parse(*recordText); parsed && parsed->is_object())
            clearPassword = JsonReader(*parsed).text("password").value_or(QString());
    } else {
        if (auto phone = readString(kPhoneKey); phone && !phone->isEmpty()) {
            UserInfo blank;
            blank.phone = *phone;
            restored = blank;
        }
        clearPassword = readString(kPasswordKey).value_or(QString());
    }

    // Set on Session directly: the data has just come from the preferences, and going through
    // AuthService::setCurrentUser would write it back.
    Session::setCurrentUser(restored);

    try {
        // A missing choice, like one of the wrong type, means the production server.
        Session::setStoredProductionChoice(prefs->getBool(kProductHostKey).value_or(true));
    } catch (const PreferenceTypeError& e) {
        Log::error(kAuthTag, QString::fromUtf8(e.what()));
        Session::setStoredProductionChoice(true);
    }
    // Has to follow the stored choice, since apiBaseUrl asks Session which server applies.
    ApiClient::setBaseUrl(apiBaseUrl());

    // A token left in the preferences file by an older build moves to the secret store.
    const std::optional<QString> clearToken = readString(kTokenKey);
    // The value was read into clearToken first; the secret-store callback below decides whether it
    // is still needed.
    if (prefs->contains(kTokenKey))
        prefs->remove(kTokenKey);

    // A clear password of an earlier version moves to the secret store, labelled with the account.
    auto pending = std::make_shared<int>(1);
    // Counts the answers still due. It starts at 1 for the token read, and a password to move
    // makes it 2, so done runs after both answers in whichever order they arrive.
    auto finished = [pending, done]() {
        if (--*pending == 0 && done)
            done();
    };
    if (!clearPassword.isEmpty()) {
        const UserInfo record = restored.value_or(UserInfo{});
        const QString account = record.phone.isEmpty() ? record.email : record.phone;
        // Counted before the call: if the answer came at once with the count still at 1, it would
        // drop to 0 and done would run before the token was read.
        ++*pending;
        rememberLogin(account, clearPassword, [finished](bool) { finished(); });
        // The text is written anew from the restored record and replaces the one that still
        // carried the password.
        if (restored)
            prefs->setString(kUserInfoKey, restored->toJsonText());
    }
    if (prefs->contains(kPasswordKey))
        prefs->remove(kPasswordKey);

    // A token in the secret store wins over one left in the preferences. The leftover is stored
    // only when the secret store has none, and with neither the session starts signed out.
    // finished does not wait for the leftover to be written.
    SecretStore::current().read(kTokenKey, [clearToken, finished](std::optional<QString> stored) {
        if (stored && !stored->isEmpty()) {
            Session::setToken(*stored);
        } else if (clearToken && !clearToken->isEmpty()) {
            Session::storeToken(*clearToken);
        } else {
            Session::setToken(QString());
        }
        finished();
    });
}

// --- Password login --------------------------------------------------------------------------------

void AuthService::loginWithPassword(std::optional<QString> accountArg, std::optional<QString> passwordArg, bool remember,
                                    std::function<void(std::optional<QString>)> done, std::function<void()> signingIn)
{
    // The answer is built here, never moved on from a temporary: GCC 12 cannot follow a moved
    // empty optional through these nested callbacks and warns of a read of its unset value.
    auto yield = [done](const std::optional<QString>& token) {
        if (!done)
            return;
        if (token)
            done(*token);
        else
            done(std::nullopt);
    };
    // Tells a sign-in by the user from the automatic one, which passes no account and must not
    // change what is remembered.
    const bool accountGiven = accountArg.has_value();
    QString account;
    if (accountArg) {
        account = *accountArg;
    } else if (const auto& u = Session::currentUser()) {
        // The same phone-before-e-mail choice labels the password in restoreSession and
        // changePassword; keep them alike, or a remembered password is sent with the wrong
        // account.
        account = u->phone.isEmpty() ? u->email : u->phone;
    }

    // Held as a function because the password may be at hand already or may arrive later from the
    // secret store.
    auto attempt = [account, accountGiven, remember, yield, signingIn](const QString& password) {
        // Nothing to sign in with: the listeners still hear of the attempt, but loginInProgress is
        // not raised, signingIn does not run and no request goes out.
        if (account.isEmpty() || password.isEmpty()) {
            notifyLoginStateListeners();
            yield(std::nullopt);
            return;
        }
        // An exception from this callback is logged and the sign-in goes on.
        if (signingIn)
            guarded(QStringLiteral("登录过程异常: "), signingIn);
        // Common ending for a step that threw: without it the flag would stay raised and the
        // caller would wait for an answer.
        auto failed = [yield](const QString& what) {
            Log::error(kAuthTag, QStringLiteral("登录过程异常: ") + what);
            notifyLoginStateListeners();
            state().loginInProgress = false;
            yield(std::nullopt);
        };
        state().loginInProgress = true;
        // Shared between the request's callbacks: onSuccess fills it and proceed reads it. It
        // stays empty after an error, a reply that is not an object or a missing token, so all
        // three end as a failed login.
        auto token = std::make_shared<QString>();

        // After the answer: store the session and refresh the record.
        auto proceed = [account, password, accountGiven, remember, token, yield, failed]() {
            const bool ok = guarded(QStringLiteral("登录过程异常: "), [&]() {
                if (token->isEmpty()) {
                    notifyLoginStateListeners();
                    state().loginInProgress = false;
                    yield(std::nullopt);
                    return;
                }
                // The result is ignored: a token the secret store could not keep does not stop
                // this login.
                storeToken(*token, [account, password, accountGiven, remember, token, yield, failed](bool) {
                    const bool stepOk = guarded(QStringLiteral("登录过程异常: "), [&]() {
                        if (remember) {
                            UserInfo record = Session::currentUser().value_or(UserInfo{});
                            // An "@" marks an e-mail. The old phone is then cleared, because a
                            // later login without an account prefers the phone and would otherwise
                            // use it instead of the address just entered. A phone login leaves the
                            // e-mail in place.
                            if (account.contains(QLatin1Char('@'))) {
                                record.email = account;
                                record.phone.clear();
                            } else {
                                record.phone = account;
                            }
                            setCurrentUser(record);
                            rememberLogin(account, password);
                        } else if (accountGiven) {
                            // The user signed in without "remember", so an earlier password is
                            // dropped. The unchanged record is set again, which stores it and
                            // bumps the revision.
                            forgetRememberedLogin();
                            setCurrentUser(Session::currentUser());
                        }
                        // The automatic re-login leaves record and remembered password alone.
                        notifyLoginStateListeners();
                        // Needs the token in place, as fetchUserInfo returns without a request
                        // when it is empty. The listeners have already run, so they see the record
                        // from before this fetch. The caller is answered after it, even if it
                        // failed.
                        fetchUserInfo([token, yield]() {
                            state().loginInProgress = false;
                            yield(*token);
                        });
                    });
                    // This callback may run after the outer guard has returned, so it has a guard
                    // and a failure path of its own.
                    if (!stepOk)
                        failed(QStringLiteral("存储会话失败"));
                });
            });
            if (!ok)
                failed(QStringLiteral("处理登录结果失败"));
        };

        Json body = Json::object();
        // The same text goes out under both names, also when it is an e-mail.
        body["account"] = json::ss(account);
        body["phone"] = json::ss(account);
        body["password"] = json::ss(password);
        ApiRequestOptions o;
        o.body = body;
        // Set explicitly and empty, so that a stored token does not go along with a new sign-in.
        o.headers.insert(QStringLiteral("Authorization"), QString());
        o.loadingText = QStringLiteral("正在登录...");
        o.onSuccess = [token](const Json& data) {
            if (data.is_object())
                *token = JsonReader(data).text("token").value_or(QString());
        };
        // Only logs. Success and failure both end in onFinished, where proceed finds the token
        // empty after an error.
        o.onError = [](const ApiError& e) { Log::error(kAuthTag, QStringLiteral("登录失败: ") + errorText(e)); };
        o.onFinished = proceed;
        ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/login"), std::move(o));
    };

    // A password that was passed in is used as it is. An empty one ends the attempt and does not
    // fall back to the remembered password.
    if (passwordArg) {
        attempt(*passwordArg);
        return;
    }
    readRememberedLogin([attempt](std::optional<RememberedLogin> remembered) {
        // With nothing remembered the password is empty, and attempt answers with no token.
        attempt(remembered ? remembered->password : QString());
    });
}

// --- User record -----------------------------------------------------------------------------------

void AuthService::fetchUserInfo(std::function<void()> done)
{
    auto finish = [done]() {
        if (done)
            done();
    };
    // Signed out: done runs before this call returns and the record stays as it is.
    if (Session::token().isEmpty()) {
        finish();
        return;
    }
    // Stays unset after an error or a reply that is not an object; onFinished then leaves the
    // current record alone.
    auto data = std::make_shared<std::optional<Json>>();
    ApiRequestOptions o;
    o.onSuccess = [data](const Json& d) {
        if (d.is_object())
            *data = d;
    };
    o.onError = [](const ApiError& e) {
        Log::error(kAuthTag, QStringLiteral("获取用户信息失败: ") + errorText(e));
        const QString msg = e.localizedMessage();
        const QString notFound = QStringLiteral("用户不存在");
        // The code alone is not enough: a 400 ends the session only when its message contains the
        // "no such user" text in simplified, traditional or localised form. Other errors are
        // logged and the session goes on.
        if (e.code == 400
            && (msg.contains(notFound) || msg.contains(QStringLiteral("用戶不存在")) || msg.contains(localizeText(notFound))))
            logoutDeletedAccount();
    };
    o.onFinished = [data, finish]() {
        if (!*data) {
            finish();
            return;
        }
        // fromMap also takes whether a password is remembered, which the secret store has to
        // answer first; hence the nested read before the record is built.
        readRememberedLogin([data, finish](std::optional<RememberedLogin> remembered) {
            const bool ok = guarded(QStringLiteral("获取用户信息异常: "), [&]() {
                setCurrentUser(UserInfo::fromMap(**data, remembered.has_value()), finish);
            });
            // finish was handed to setCurrentUser, so it is called here only when building or
            // setting the record threw.
            if (!ok)
                finish();
        });
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/user/info"), std::move(o));
}

// --- Login-state listeners -------------------------------------------------------------------------

void AuthService::addLoginStateListener(std::function<void()> listener)
{
    // Empty functions are dropped here, so notifyLoginStateListeners can call each entry without
    // testing it.
    if (listener)
        state().loginStateListeners.append(std::move(listener));
}

void AuthService::notifyLoginStateListeners()
{
    // Listeners added while these run wait for the next attempt.
    const auto listeners = std::move(state().loginStateListeners);
    // The content of a moved-from list is not something to rely on; this makes it empty before a
    // listener can add to it.
    state().loginStateListeners.clear();
    for (const auto& l : listeners)
        guarded(QStringLiteral("登录状态回调异常: "), l);
}

int AuthService::pendingLoginStateListeners() { return int(state().loginStateListeners.size()); }

// --- Ending a session ------------------------------------------------------------------------------

void AuthService::clearStoredSession()
{
    // Comes first, while token and record are still set. The exchange also lowers the flag, so a
    // deletion affects this ending only and the next logout keeps the account known again.
    Session::announceEnding(!std::exchange(state().accountDeleted, false));
    Session::setToken(QString());
    Session::setCurrentUser(std::nullopt);
    // Without an attached store there is nothing to remove. "productHost" is not in the list, so
    // the server choice outlives the session.
    if (Preferences::instance()) {
        for (const char* key : {"token", "phone", "password", "user_info_v2", "user_created_at", "user_nickname", "user_avatar_url"})
            removePreference(QString::fromLatin1(key));
    }
    SecretStore::current().remove(kTokenKey);
    forgetRememberedLogin();
}

void AuthService::logout(std::function<void()> done)
{
    // The session is cleared before the login page is shown, so the page does not find the old
    // user still signed in.
    auto afterPush = [done]() {
        clearStoredSession();
        if (state().showLoginPage)
            guarded(QStringLiteral("退出登录异常: "), state().showLoginPage);
        if (done)
            done();
    };
    if (state().beforeLogout) {
        // Shared by the hook's continuation and the fallback below, so the session is cleared once
        // even if the hook calls back twice, or calls back and then throws.
        auto once = std::make_shared<bool>(false);
        const bool ok = guarded(QStringLiteral("退出登录异常: "), [&]() {
            state().beforeLogout([afterPush, once]() {
                if (std::exchange(*once, true))
                    return;
                afterPush();
            });
        });
        // A hook that threw before calling back must not keep the user signed in, so the logout
        // goes on from here.
        if (!ok && !std::exchange(*once, true))
            afterPush();
        return;
    }
    afterPush();
}

void AuthService::logoutDeletedAccount(std::function<void()> done)
{
    // A flag rather than an argument, because the hook in logout may call back much later;
    // clearStoredSession reads it then.
    state().accountDeleted = true;
    logout(std::move(done));
}

void AuthService::setBeforeLogout(std::function<void(std::function<void()>)> hook) { state().beforeLogout = std::move(hook); }
void AuthService::setShowLoginPage(std::function<void()> hook) { state().showLoginPage = std::move(hook); }

// --- E-mail code and registration ------------------------------------------------------------------

void AuthService::sendEmailCode(const QString& email, const QString& purpose, const QString& phone, std::function<void(bool)> done)
{
    // Set by onSuccess and read by onFinished, so done is called from one place with the outcome.
    auto sent = std::make_shared<bool>(false);
    Json body = Json::object();
    body["email"] = json::ss(email);
    body["purpose"] = json::ss(purpose);
    if (!phone.isEmpty())
        body["phone"] = json::ss(phone);
    ApiRequestOptions o;
    o.body = body;
    o.loadingText = QStringLiteral("正在发送验证码...");
    o.expect = ApiExpect::Nothing;
    o.onSuccess = [sent](const Json&) {
        *sent = true;
        showToast(ToastKind::Info, localizeText(QStringLiteral("验证码已发送，若未收到请检查垃圾箱")));
    };
    o.onError = [](const ApiError& e) {
        // The server's own message is preferred; the fixed text is used only when that message is
        // empty.
        const QString msg = e.localizedMessage();
        showToast(ToastKind::Info, msg.isEmpty() ? localizeText(QStringLiteral("验证码发送失败")) : msg);
        Log::error(kAuthTag, QStringLiteral("发送邮箱验证码失败: ") + errorText(e));
    };
    o.onFinished = [sent, done]() {
        if (done)
            done(*sent);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/email/send-code"), std::move(o));
}

void AuthService::registerAccount(const QString& code, const QString& email, const QString& password, const QString& phone,
                                  std::function<void(bool)> done)
{
    // Every ending goes through here, so the flag raised below is lowered before the caller hears
    // the result.
    auto yield = [done](bool ok) {
        state().loginInProgress = false;
        if (done)
            done(ok);
    };
    state().loginInProgress = true;
    auto registered = std::make_shared<bool>(false);
    Json body = Json::object();
    // Phone, e-mail and code are sent only when filled in; the password goes out in any case.
    if (!phone.isEmpty())
        body["phone"] = json::ss(phone);
    if (!email.isEmpty())
        body["email"] = json::ss(email);
    if (!code.isEmpty())
        body["code"] = json::ss(code);
    body["password"] = json::ss(password);
    ApiRequestOptions o;
    o.body = body;
    o.headers.insert(QStringLiteral("Authorization"), QString());
    o.loadingText = QStringLiteral("正在注册...");
    o.expect = ApiExpect::Nothing;
    o.onSuccess = [registered](const Json&) { *registered = true; };
    o.onError = [](const ApiError& e) {
        const QString msg = e.localizedMessage();
        showToast(ToastKind::Info, msg.isEmpty() ? localizeText(QStringLiteral("注册失败")) : msg);
        Log::error(kAuthTag, QStringLiteral("注册失败: ") + errorText(e));
    };
    o.onFinished = [registered, email, phone, password, yield]() {
        if (!*registered) {
            yield(false);
            return;
        }
        const bool ok = guarded(QStringLiteral("注册过程异常: "), [&]() {
            UserInfo blank;
            blank.phone = phone;
            blank.email = email;
            // Set before the login, whose "remember" branch starts from the current record.
            setCurrentUser(blank);
            // The e-mail comes first here, unlike elsewhere: with both given, the login uses the
            // e-mail and clears the phone from the record until the server's record is fetched.
            const QString account = email.isEmpty() ? phone : email;
            loginWithPassword(account, password, true, [yield](std::optional<QString> token) {
                // True needs the sign-in as well: an account that was created but got no token is
                // reported as false.
                yield(token && !token->isEmpty());
            });
        });
        if (!ok)
            yield(false);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/register"), std::move(o));
}

// --- Account security ----------------------------------------------------------------------------------

namespace {
// The common shape of the account-security calls: a POST whose body holds a secret (kept out of
// the trace), the server's message (or the fixed one) as a toast on refusal, a log line, and done
// with whether the server accepted.
struct SecurityCall {
    QString path;
    Json body;
    QString loadingText;
    // Passed untranslated; sendSecurityCall localises it when the toast is shown.
    QString failureText; // toast when the server gives no message
    QString failureLog;  // "... 失败: " precedes the error
    QString thrownLog;   // "... 异常: " precedes what was thrown
    bool withoutToken = false;
    std::function<void()> onAccepted; // runs before done(true)
};

void sendSecurityCall(SecurityCall call, std::function<void(bool)> done)
{
    auto accepted = std::make_shared<bool>(false);
    ApiRequestOptions o;
    o.body = call.body;
    o.quiet = true;
    o.loadingText = call.loadingText;
    o.expect = ApiExpect::Nothing;
    if (call.withoutToken)
        o.headers.insert(QStringLiteral("Authorization"), QString());
    const QString thrownLog = call.thrownLog;
    // accepted is set before onAccepted runs. If that throws, it is logged and done still gets
    // true, because the server has already made the change.
    o.onSuccess = [accepted, onAccepted = std::move(call.onAccepted), thrownLog](const Json&) {
        *accepted = true;
        if (onAccepted)
            guarded(thrownLog, onAccepted);
    };
    o.onError = [failureText = call.failureText, failureLog = call.failureLog](const ApiError& e) {
        const QString msg = e.localizedMessage();
        showToast(ToastKind::Info, msg.isEmpty() ? localizeText(failureText) : msg);
        Log::error(kAuthTag, failureLog + errorText(e));
    };
    // Runs after onAccepted, so the caller finds the record already updated in memory.
    o.onFinished = [accepted, done]() {
        if (done)
            done(*accepted);
    };
    ApiClient::instance().request(NWMethod::POST, call.path, std::move(o));
}
} // namespace

void AuthService::bindSecurityEmail(const QString& email, const QString& code, std::function<void(bool)> done)
{
    SecurityCall call;
    call.path = QStringLiteral("app/user/email/bind");
    call.body = Json::object();
    call.body["email"] = json::ss(email);
    call.body["code"] = json::ss(code);
    call.loadingText = QStringLiteral("正在绑定...");
    call.failureText = QStringLiteral("绑定失败");
    call.failureLog = QStringLiteral("绑定邮箱失败: ");
    call.thrownLog = QStringLiteral("绑定邮箱异常: ");
    call.onAccepted = [email]() {
        UserInfoChanges c;
        c.email = email;
        // Only the address changes in the copy; without a current record the copy starts from a
        // blank one.
        setCurrentUser(currentUser().value_or(UserInfo{}).copyWith(c));
        showToast(ToastKind::Info, localizeText(QStringLiteral("安全邮箱绑定成功")));
    };
    sendSecurityCall(std::move(call), std::move(done));
}

void AuthService::changePassword(const std::optional<QString>& emailCode, const QString& newPassword,
                                 const std::optional<QString>& oldPassword, std::function<void(bool)> done)
{
    // Decided before the request and captured, because onAccepted sets hasPassword and would
    // afterwards take a first password for a change. No record counts as having no password.
    const bool setting = !currentUser() || !currentUser()->hasPassword;
    const QString verb = setting ? QStringLiteral("设置") : QStringLiteral("修改");
    SecurityCall call;
    call.path = QStringLiteral("app/user/password");
    call.body = Json::object();
    // Absent and empty proofs are both left out of the body, so a first password can go out with
    // newPassword alone.
    if (oldPassword && !oldPassword->isEmpty())
        call.body["oldPassword"] = json::ss(*oldPassword);
    call.body["newPassword"] = json::ss(newPassword);
    if (emailCode && !emailCode->isEmpty())
        call.body["emailCode"] = json::ss(*emailCode);
    call.loadingText = setting ? QStringLiteral("正在设置密码...") : QStringLiteral("正在修改密码...");
    call.failureText = setting ? QStringLiteral("设置密码失败") : QStringLiteral("修改密码失败");
    call.failureLog = verb + QStringLiteral("密码失败: ");
    call.thrownLog = verb + QStringLiteral("密码异常: ");
    call.onAccepted = [setting, newPassword]() {
        UserInfoChanges c;
        c.hasPassword = true;
        const UserInfo user = currentUser().value_or(UserInfo{}).copyWith(c);
        setCurrentUser(user);
        // The record never holds the password; the secret store remembers it for the next sign-in.
        rememberLogin(user.phone.isEmpty() ? user.email : user.phone, newPassword);
        QString toast;
        // Three cases: a change, a first password without an e-mail, and a first password with
        // one, where the toast names the masked address the user can sign in with.
        if (!setting)
            toast = localizeText(QStringLiteral("密码修改成功"));
        else if (user.email.isEmpty())
            toast = localizeText(QStringLiteral("密码设置成功"));
        else
            toast = localizeText(QStringLiteral("密码设置成功！您可凭邮箱 ")) + maskedEmail(user.email) + localizeText(QStringLiteral(" 登录"));
        showToast(ToastKind::Info, toast);
    };
    sendSecurityCall(std::move(call), std::move(done));
}

void AuthService::resetPassword(const QString& email, const QString& code, const QString& newPassword,
                                const std::optional<QString>& phone, std::function<void(bool)> done)
{
    SecurityCall call;
    call.path = QStringLiteral("app/user/reset-password");
    call.body = Json::object();
    call.body["email"] = json::ss(email);
    call.body["code"] = json::ss(code);
    call.body["newPassword"] = json::ss(newPassword);
    if (phone && !phone->isEmpty())
        call.body["phone"] = json::ss(*phone);
    // Whoever forgot the password is not signed in; a token still stored must not go along.
    call.withoutToken = true;
    call.loadingText = QStringLiteral("正在重置密码...");
    call.failureText = QStringLiteral("重置密码失败");
    call.failureLog = QStringLiteral("重置密码失败: ");
    call.thrownLog = QStringLiteral("重置密码异常: ");
    // Unlike the two calls above, this touches neither the record nor the remembered password.
    call.onAccepted = []() { showToast(ToastKind::Info, localizeText(QStringLiteral("密码重置成功，请使用新密码登录"))); };
    sendSecurityCall(std::move(call), std::move(done));
}

void AuthService::installSessionHooks()
{
    Session::setRestoreHook([](std::function<void()> done) { restoreSession(std::move(done)); });
}

void AuthService::installReLoginCallback()
{
    ApiClient::setSessionEndedCallback([] { logout(); });
    // The empty arguments make loginWithPassword use the current record's account and the
    // remembered password, and false with no account leaves both as they are. A failed login
    // reaches the client as an empty token.
    ApiClient::setReLoginCallback([](ApiClient::ReLogin reLogin) {
        loginWithPassword(
            std::nullopt, std::nullopt, false,
            [done = std::move(reLogin.done)](std::optional<QString> token) { done(token.value_or(QString())); },
            std::move(reLogin.signingIn));
    });
}

void AuthService::resetForTests()
{
    // Listeners and hooks go along with the flags, so a test that needs a logout hook has to set
    // it again.
    state() = SessionState{};
    Session::reset();
}

} // namespace tavo
