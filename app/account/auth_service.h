#pragma once
// Owner of the session: the token the API client sends, the signed-in user's record and the
// production/development server choice. The token lives in the platform secret store.
#include "account/user_info.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class AuthService {
public:
    // Secret store keys (the same names the preferences used for them).
    static inline const QString kTokenKey = QStringLiteral("token");
    static inline const QString kUserInfoKey = QStringLiteral("user_info_v2");
    static inline const QString kPhoneKey = QStringLiteral("phone");
    static inline const QString kProductHostKey = QStringLiteral("productHost");

    static const QString& token();
    // In memory only; storeToken also keeps it in the secret store.
    static void setToken(const QString& token);
    static void storeToken(const QString& token, std::function<void(bool)> done = {});
    static bool isSignedIn() { return !token().isEmpty(); }

    static const std::optional<UserInfo>& currentUser();
    // Installs the record, stores it (no password ever) and bumps UserData's user revision.
    static void setCurrentUser(std::optional<UserInfo> user, std::function<void()> done = {});

    static bool useProductionServer();
    // The API base URL for the current server choice.
    static QString apiBaseUrl();

    // Opens the preferences, reads the token, the user record and the server choice.
    // Never fails on a missing value. done runs on the event loop once everything is in place.
    static void restoreSession(std::function<void()> done);

    // A run-time override of the server choice (the host's --dev-server switch); not stored.
    static void forceDevelopmentServer(bool force);

    static void resetForTests();
};

} // namespace tavo
