#pragma once
// The values of the signed-in session, held once for every layer: the token the API client
// sends, the signed-in user's record and the server choice. The session service (account/)
// creates, refreshes and ends sessions and installs the restore hook at start-up; lower layers
// only read these values or store a fresh token.
#include "base/value_notifier.h"
#include "store/user_info.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class Session {
public:
    // Secret-store key of the token (the preference name earlier versions used for it).
    static inline const QString kTokenKey = QStringLiteral("token");

    static const QString& token();
    // In memory only; storeToken also keeps it in the secret store (an empty token removes it).
    static void setToken(const QString& token);
    static void storeToken(const QString& token, std::function<void(bool)> done = {});

    static const std::optional<UserInfo>& currentUser();
    static void setCurrentUser(std::optional<UserInfo> user);

    // The stored server choice, and a run-time override towards the development server.
    static bool useProductionServer();
    static void setStoredProductionChoice(bool production);
    static void setForceDevelopment(bool force);

    // Reads the stored session (token, record, server choice) when the preferences are loaded.
    using RestoreHook = std::function<void(std::function<void()> done)>;
    static void setRestoreHook(RestoreHook hook);
    // Runs the installed hook, or calls done at once when none is installed.
    static void restore(std::function<void()> done);

    // The session service calls this just before it forgets a session, while the record is still
    // set. An account that stays is kept for the login page (lastAccount) and ending() announces
    // the end, so that what belongs to the account can wait for its next sign-in; a deleted
    // account is forgotten and nothing is announced.
    static void announceEnding(bool accountStays);
    static ChangeNotifier& ending();
    // The phone (else the e-mail) of the account whose session ended last in this run; in memory
    // only.
    static const QString& lastAccount();

    static void reset();
};

} // namespace tavo
