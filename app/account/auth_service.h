#pragma once
// Owner of the session: the token the API client sends, the signed-in user's record, the
// remembered login password and the production/development server choice, with the operations
// that create, refresh and end a session. All state is process-wide. The token and the remembered
// password live in the platform secret store, never in the preferences file.
#include "store/session.h"
#include "store/user_info.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavo {

// The one remembered login password and the account it was used with.
struct RememberedLogin {
    QString account;
    QString password;
};

class AuthService {
public:
    // Preference keys, and the secret-store keys of the two secrets (the names the preferences
    // used for them in earlier versions).
    static inline const QString kTokenKey = Session::kTokenKey;
    static inline const QString kUserInfoKey = QStringLiteral("user_info_v2");
    static inline const QString kPhoneKey = QStringLiteral("phone");
    static inline const QString kPasswordKey = QStringLiteral("password");
    static inline const QString kProductHostKey = QStringLiteral("productHost");

    // --- Session state ---------------------------------------------------------------------------
    static const QString& token();
    // In memory only; storeToken also keeps it in the secret store (an empty token removes it).
    static void setToken(const QString& token);
    static void storeToken(const QString& token, std::function<void(bool)> done = {});
    static bool isSignedIn() { return !token().isEmpty(); }

    static const std::optional<UserInfo>& currentUser();
    // Installs the record, stores it (no password ever) and bumps UserData's user revision.
    static void setCurrentUser(std::optional<UserInfo> user, std::function<void()> done = {});

    static bool loginInProgress();

    static bool useProductionServer();
    // The API base URL for the current server choice.
    static QString apiBaseUrl();
    // A run-time override of the server choice (the host's --dev-server switch); not stored.
    static void forceDevelopmentServer(bool force);

    // --- Remembered password (secret store) --------------------------------------------------------
    // False where no secret service keeps secrets: the login page then turns "remember" off and
    // shows the reason as its tooltip.
    static bool canRememberPassword();
    static QString rememberPasswordUnavailableText();
    static void readRememberedLogin(std::function<void(std::optional<RememberedLogin>)> done);
    static void rememberLogin(const QString& account, const QString& password, std::function<void(bool)> done = {});
    static void forgetRememberedLogin(std::function<void(bool)> done = {});

    // --- Operations --------------------------------------------------------------------------------
    // Opens the preferences, reads the token, the user record and the server choice, moves a
    // clear password of an earlier version into the secret store, and points the API client at
    // the chosen server. Never fails on a missing value.
    static void restoreSession(std::function<void()> done);

    // Password sign-in. A missing account is the current record's phone (else its e-mail); a
    // missing password is the remembered one. done gets the new token, or nothing. signingIn runs
    // just before the sign-in goes out, and not at all when there is nothing to sign in with.
    static void loginWithPassword(std::optional<QString> account, std::optional<QString> password, bool remember,
                                  std::function<void(std::optional<QString> token)> done = {},
                                  std::function<void()> signingIn = {});

    // Replaces the current record from app/user/info (nothing when signed out).
    static void fetchUserInfo(std::function<void()> done = {});

    // One-shot callbacks run at the end of the next login attempt, whatever its result.
    static void addLoginStateListener(std::function<void()> listener);
    static void notifyLoginStateListeners();
    static int pendingLoginStateListeners();

    // Forgets the whole session: token, record, remembered password and the stored keys. Just
    // before, the session announces its end (Session::announceEnding): the account stays known
    // to the login page for this run, unless it was deleted.
    static void clearStoredSession();
    // Push off for this device first (while the token is valid), then clear, then the login page.
    static void logout(std::function<void()> done = {});
    // The same for an account that no longer exists (deleted, or unknown to the server): nothing
    // of it is kept for a next sign-in.
    static void logoutDeletedAccount(std::function<void()> done = {});

    // Asks the server to mail a 6-digit code; purpose "register", "bind", "change_pwd" or "reset_pwd".
    static void sendEmailCode(const QString& email, const QString& purpose, const QString& phone,
                              std::function<void(bool sent)> done = {});
    // Creates an account and signs in with it (remembering the password).
    static void registerAccount(const QString& code, const QString& email, const QString& password, const QString& phone,
                                std::function<void(bool registered)> done = {});

    // --- Account security (their bodies hold a password or a code: never traced) ------------------
    // Binds (or replaces) the security e-mail, proven by a "bind" code mailed to it; on success the
    // record takes the address.
    static void bindSecurityEmail(const QString& email, const QString& code, std::function<void(bool bound)> done = {});
    // Sets a first password (the new one alone) or changes it, proven by the old password or by a
    // "change_pwd" code; only the proofs given and not empty are sent. On success the record says a
    // password is set and the new password is remembered for the record's phone, else its e-mail.
    static void changePassword(const std::optional<QString>& emailCode, const QString& newPassword,
                               const std::optional<QString>& oldPassword, std::function<void(bool changed)> done = {});
    // A forgotten password reset with a "reset_pwd" code, without the session's token; the stored
    // session is left as it is.
    static void resetPassword(const QString& email, const QString& code, const QString& newPassword,
                              const std::optional<QString>& phone, std::function<void(bool reset)> done = {});

    // The API client's automatic re-login after a 401: loginWithPassword without arguments.
    static void installReLoginCallback();
    // Lets UserData.load restore the stored session (the session values live in Session).
    static void installSessionHooks();

    // --- Seams for later parts -------------------------------------------------------------------
    // Runs before a logout clears the session (the push manager unregisters the device there).
    static void setBeforeLogout(std::function<void(std::function<void()> done)> hook);
    // Replaces the whole navigation stack with the login page, when the GUI is up.
    static void setShowLoginPage(std::function<void()> hook);

    static void resetForTests();
};

} // namespace tavo
