/*
 * Passes the four fingerprint headers of an answer to the pinning code and then continues the
 * chain, whether or not anything was learned.
 */
#include "net/fingerprint_header_interceptor.h"

#include "net/certificate_pinning.h"

namespace tavo {

namespace {
std::optional<QString> headerValue(const ApiAnswer& answer, const QByteArray& name)
{
    // Keeps an absent header apart from a blank one, which comes back as empty text.
    if (!answer.hasHeader(name))
        return std::nullopt;
    return QString::fromLatin1(answer.header(name));
}
} // namespace

void FingerprintHeaderInterceptor::onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next)
{
    learnFingerprintsFromHeaders({
        headerValue(*answer, "X-Server-Fingerprint"),
        headerValue(*answer, "X-Server-Signature"),
        headerValue(*answer, "X-Server-SPKI-Fingerprint"),
        headerValue(*answer, "X-Server-SPKI-Signature"),
    });
    next();
}

} // namespace tavo
