/*
 * Holds the session's values in one static struct that the static methods read and change. The
 * restore hook and the ending notifier live in statics of their own, so reset() leaves them in
 * place.
 */
#include "store/session.h"

#include "platform/logger.h"
#include "platform/secret_store.h"

namespace tavo {

namespace {
struct Values {
    QString token;
    std::optional<UserInfo> currentUser;
    bool production = true;
    bool forceDevelopment = false;
    QString lastAccount;
};

Values& values()
{
    static Values v;
    return v;
}

Session::RestoreHook& restoreHook()
{
    static Session::RestoreHook hook;
    return hook;
}
} // namespace

const QString& Session::token() { return values().token; }
void Session::setToken(const QString& token) { values().token = token; }

void Session::storeToken(const QString& token, std::function<void(bool)> done)
{
    // Memory is updated before the secret store is asked, so the new token is in force even when
    // saving it fails.
    values().token = token;
    // A failed write would sign the user out at the next start without a word: say so.
    auto checked = [removing = token.isEmpty(), done = std::move(done)](bool ok) {
        if (!ok)
            Log::error(QStringLiteral("Auth"), removing ? QStringLiteral("删除已保存的登录状态失败")
                                                        : QStringLiteral("保存登录状态失败：本次登录只在应用运行期间有效"));
        if (done)
            done(ok);
    };
    if (token.isEmpty())
        SecretStore::current().remove(kTokenKey, std::move(checked));
    else
        SecretStore::current().write(kTokenKey, token, std::move(checked));
}

const std::optional<UserInfo>& Session::currentUser() { return values().currentUser; }
void Session::setCurrentUser(std::optional<UserInfo> user) { values().currentUser = std::move(user); }

// The override only works towards development: with production stored as true, forcing gives
// false, and lifting the force brings the stored choice back.
bool Session::useProductionServer() { return values().production && !values().forceDevelopment; }
void Session::setStoredProductionChoice(bool production) { values().production = production; }
void Session::setForceDevelopment(bool force) { values().forceDevelopment = force; }

void Session::setRestoreHook(RestoreHook hook) { restoreHook() = std::move(hook); }

void Session::restore(std::function<void()> done)
{
    if (restoreHook()) {
        // The hook takes over `done`; it is not called here as well.
        restoreHook()(std::move(done));
        return;
    }
    if (done)
        done();
}

void Session::announceEnding(bool accountStays)
{
    const std::optional<UserInfo>& user = values().currentUser;
    if (!accountStays) {
        values().lastAccount.clear();
        return;
    }
    // Without a record there is no account to name, so lastAccount keeps its value and no listener
    // is told.
    if (!user)
        return;
    const QString account = user->phone.isEmpty() ? user->email : user->phone;
    // A record with neither phone nor e-mail keeps the earlier lastAccount, but its end is still
    // announced. The assignment comes before the notification so that listeners can read the
    // account.
    if (!account.isEmpty())
        values().lastAccount = account;
    ending().notifyListeners();
}

ChangeNotifier& Session::ending()
{
    static ChangeNotifier notifier;
    return notifier;
}

const QString& Session::lastAccount() { return values().lastAccount; }

void Session::reset()
{
    values() = Values{};
}

} // namespace tavo
