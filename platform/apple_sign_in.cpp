/*
 * Answers each sign-in request that has a callback with an "unavailable" error.
 */
#include "platform/apple_sign_in.h"

#include "platform/facilities.h"

#include <QCoreApplication>
#include <QTimer>

namespace tavo {

AppleSignIn& AppleSignIn::current()
{
    if (auto* a = Facilities::get<AppleSignIn>())
        return *a;
    static UnavailableAppleSignIn none;
    return none;
}

void UnavailableAppleSignIn::signIn(Done done)
{
    if (!done)
        return;
    // The zero timer runs done only after signIn has returned, so callers never get the answer
    // inside their own call.
    QTimer::singleShot(0, QCoreApplication::instance(), [done] {
        done(std::nullopt, AppleSignInError{QStringLiteral("unavailable"),
                                            QStringLiteral("Sign in with Apple is not available on this system")});
    });
}

} // namespace tavo
