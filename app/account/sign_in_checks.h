#pragma once
// The input checks of the sign-in forms, in their fixed order. Each returns the (simplified)
// text of the toast that stops the form, or nothing when the input may be sent.
#include <QString>
#include <optional>

namespace tavo {

// An e-mail account: name@domain.tld with a top-level part of at least two letters (case-sensitive).
bool isValidEmailAccount(const QString& text);
// A mainland mobile number: 1, a digit 3 to 9, nine more digits.
bool isMainlandMobile(const QString& text);

// Login: account and password, both already trimmed.
std::optional<QString> loginInputProblem(const QString& account, const QString& password);

// The code button of the registration's e-mail tab (e-mail trimmed).
std::optional<QString> registerEmailProblem(const QString& email);

struct RegistrationInput {
    bool emailTab = false;
    bool agreementAccepted = false;
    QString password;     // trimmed
    QString confirmation; // trimmed
    QString email;        // trimmed; e-mail tab
    QString code;         // trimmed; e-mail tab
    QString phone;        // trimmed; phone tab
};
// The checks of the registration's submit, in order: agreement, password length, confirmation,
// then the visible tab's fields.
std::optional<QString> registrationProblem(const RegistrationInput& input);

} // namespace tavo
