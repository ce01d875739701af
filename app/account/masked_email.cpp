/*
 * Masks an e-mail address for display, either one passed in or the current record's.
 */
#include "account/masked_email.h"

#include "account/auth_service.h"

#include <QStringList>

namespace tavo {

QString maskedEmail(const QString& email)
{
    const QStringList parts = email.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return email;
    const QString& local = parts[0];
    // With a single character, left(1) and right(1) would both return it and show it twice.
    if (local.size() <= 2)
        return local + QStringLiteral("***@") + parts[1];
    return local.left(1) + QStringLiteral("***") + local.right(1) + QLatin1Char('@') + parts[1];
}

QString maskedCurrentUserEmail()
{
    const auto& user = AuthService::currentUser();
    if (!user || user->email.isEmpty())
        return QString();
    return maskedEmail(user->email);
}

} // namespace tavo
