#include "account/auth_service.h"

#include "foundation/preferences.h"
#include "foundation/security_settings.h"
#include "platform/logger.h"
#include "platform/secret_store.h"
#include "shell/user_data.h"

namespace tavo {

namespace {
struct SessionState {
    QString token;
    std::optional<UserInfo> currentUser;
    bool useProductionServer = true;
    bool forceDevelopment = false;
};

SessionState& state()
{
    static SessionState s;
    return s;
}
} // namespace

const QString& AuthService::token() { return state().token; }
void AuthService::setToken(const QString& token) { state().token = token; }

void AuthService::storeToken(const QString& token, std::function<void(bool)> done)
{
    state().token = token;
    if (token.isEmpty())
        SecretStore::current().remove(kTokenKey, std::move(done));
    else
        SecretStore::current().write(kTokenKey, token, std::move(done));
}

const std::optional<UserInfo>& AuthService::currentUser() { return state().currentUser; }

void AuthService::setCurrentUser(std::optional<UserInfo> user, std::function<void()> done)
{
    state().currentUser = user;
    auto finish = [done]() {
        UserData::userRevision().bump();
        if (done)
            done();
    };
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
        writeStringPreference(kPhoneKey, user->phone, written);
    }
}

bool AuthService::useProductionServer()
{
    return state().useProductionServer && !state().forceDevelopment;
}

QString AuthService::apiBaseUrl()
{
    const auto& s = SecuritySettings::current();
    return useProductionServer() ? s.productionBaseUrl : s.developmentBaseUrl;
}

void AuthService::forceDevelopmentServer(bool force)
{
    state().forceDevelopment = force;
}

void AuthService::restoreSession(std::function<void()> done)
{
    PreferencesStore* prefs = PreferencesStore::openDefault();
    Preferences::attach(prefs);

    auto readString = [prefs](const QString& key) -> std::optional<QString> {
        try {
            return prefs->getString(key);
        } catch (const PreferenceTypeError& e) {
            Log::error(QStringLiteral("Auth"), QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    };

    // The user record (it never holds a password).
    state().currentUser.reset();
    if (auto text = readString(kUserInfoKey)) {
        state().currentUser = UserInfo::fromJsonText(*text);
    } else if (auto phone = readString(kPhoneKey); phone && !phone->isEmpty()) {
        UserInfo blank;
        blank.phone = *phone;
        state().currentUser = blank;
    }

    try {
        state().useProductionServer = prefs->getBool(kProductHostKey).value_or(true);
    } catch (const PreferenceTypeError& e) {
        Log::error(QStringLiteral("Auth"), QString::fromUtf8(e.what()));
        state().useProductionServer = true;
    }

    // A token left in the preferences file by an older build moves to the secret store.
    const std::optional<QString> clearToken = readString(kTokenKey);
    if (prefs->contains(kTokenKey))
        prefs->remove(kTokenKey);

    SecretStore::current().read(kTokenKey, [clearToken, done](std::optional<QString> stored) {
        if (stored && !stored->isEmpty()) {
            state().token = *stored;
        } else if (clearToken && !clearToken->isEmpty()) {
            state().token = *clearToken;
            SecretStore::current().write(kTokenKey, *clearToken);
        } else {
            state().token.clear();
        }
        if (done)
            done();
    });
}

void AuthService::resetForTests()
{
    state() = SessionState{};
}

} // namespace tavo
