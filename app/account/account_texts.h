#pragma once
// The texts the account screens derive from the user record: the masked phone, the registration
// date and the account centre's lines. Each is made at the moment it is shown, localised.
#include "store/user_info.h"

#include <QString>
#include <optional>

namespace tavo {

// Fewer than 11 characters stay as they are; otherwise the first three, " **** " and everything
// from index 7 ("138 **** 8000").
QString maskedPhone(const QString& phone);

// A server date-time as the account screens show it: trimmed, every "T" a blank, at most its
// first 16 characters ("2024-03-18 09:30"); "未知" for a blank text.
QString accountDateText(const QString& text);

struct AccountCentreTexts {
    QString displayName;
    // Only beside a nickname, and only when there is a phone or an e-mail to show.
    std::optional<QString> accountLine;
    QString registrationLine;
    QString securityEmailEntry;
    QString passwordEntry;
    bool emailBound = false;
    bool hasPassword = false;
};

// What the account centre shows for a record; none reads as a blank record.
AccountCentreTexts accountCentreTexts(const std::optional<UserInfo>& user);

} // namespace tavo
