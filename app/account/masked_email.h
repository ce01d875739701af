#pragma once
// The security e-mail in the masked form the account screens show ("d***o@tavo.dev").
#include <QString>

namespace tavo {

// Split at "@": not exactly two parts gives the address unchanged; a local part of at most two
// characters is kept whole and followed by "***@"; a longer one keeps its first and last character.
QString maskedEmail(const QString& email);
// The current record's e-mail masked; empty without a record or an e-mail.
QString maskedCurrentUserEmail();

} // namespace tavo
