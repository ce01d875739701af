#pragma once
// Sign in with Apple. No Linux desktop offers it: the Linux facility reports it unavailable.
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

struct AppleCredential {
    QString identityToken;
    QString authorizationCode;
    QString userIdentifier;
    QString email;
    QString givenName;
    QString familyName;
};

struct AppleSignInError {
    QString code;     // "unavailable", "canceled", "failed"
    QString message;
};

class AppleSignIn {
public:
    using Done = std::function<void(std::optional<AppleCredential>, std::optional<AppleSignInError>)>;
    virtual ~AppleSignIn() = default;
    virtual bool isAvailable() const = 0;
    // Exactly one of the two arguments is set; the answer comes later on the event loop.
    virtual void signIn(Done done) = 0;

    // The registered facility, or the unavailable one.
    static AppleSignIn& current();
};

class UnavailableAppleSignIn : public AppleSignIn {
public:
    bool isAvailable() const override { return false; }
    void signIn(Done done) override;
};

} // namespace tavo
