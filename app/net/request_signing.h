#pragma once
// Request signing (timestamp + HMAC-SHA256 over fingerprint|timestamp|path|token) and the server
// clock offset learned from "date" headers.
#include "net/api_interceptor.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

// "Authorization": "Bearer <token>" ("Bearer " alone when signed out), "X-Client-Type": "macOS".
HeaderPairs buildDefaultHeaders();

// Lower-case hexadecimal HMAC-SHA256 of "fingerprint|timestamp|path|token".
QString computeRequestSignature(const QByteArray& key, const QString& fingerprint, const QString& timestamp,
                                const QString& path, const QString& token);

// RFC 1123, RFC 850 and asctime forms; nothing when unreadable.
std::optional<QDateTime> parseHttpDate(const QByteArray& text);

class RequestSigningInterceptor : public ApiInterceptor {
public:
    explicit RequestSigningInterceptor(QByteArray key) : m_key(std::move(key)) {}

    void onRequest(ApiOutgoing& request) override;
    void onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next) override;
    void onError(const TransportFailure& failure, Next next) override;

    // Seconds to add to the local clock to get the server's; starts at 0, lives for the run.
    std::int64_t clockOffsetSeconds() const { return m_offset; }
    void setClockOffsetSeconds(std::int64_t s) { m_offset = s; }
    // Adopts the server's clock when it is 3 s or more away; a smaller difference keeps the offset.
    void updateClockOffset(const QByteArray& dateHeader);

    // The timestamp this interceptor signs with now.
    QString currentTimestamp() const;
    const QByteArray& key() const { return m_key; }

private:
    QByteArray m_key;
    std::int64_t m_offset = 0;
};

} // namespace tavo
