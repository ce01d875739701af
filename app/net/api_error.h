#pragma once
// A failed API request, and the mapping of transport failures onto the app's codes and texts.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace tavo {

using Json = nlohmann::ordered_json;

struct ApiError {
    std::int64_t code = 0; // server code, HTTP status, or one of the client's own codes below
    QString message;       // display text, already localised
    // The decoded body that came with the failure (the whole answer for a server-reported failure);
    // null for time-outs, cancellation and connection failures.
    std::shared_ptr<const Json> data;
    // An error body that could not be decoded stays here as raw bytes.
    QByteArray rawData;

    QString localizedMessage() const;
};

// Codes the client assigns itself.
namespace ApiErrorCode {
constexpr std::int64_t Exception = -2;
constexpr std::int64_t Cancelled = -100;
constexpr std::int64_t ConnectTimeout = -101;
constexpr std::int64_t SendTimeout = -102;
constexpr std::int64_t ReceiveTimeout = -103;
constexpr std::int64_t ConnectionFailed = -104;
constexpr std::int64_t TlsFailed = -105;
constexpr std::int64_t FileSystem = -106;
constexpr std::int64_t NoStatus = 999;
} // namespace ApiErrorCode

// How the HTTP layer classified a failed exchange.
// Truncated: an accepted answer whose body the connection cut off.
enum class TransportKind { ConnectTimeout, SendTimeout, ReceiveTimeout, Truncated, BadCertificate, BadResponse, Cancelled, ConnectionError, Other };
// What lies underneath it, when anything.
enum class UnderlyingError { None, TlsHandshake, Socket, FileSystem, Other };

struct TransportFailure {
    TransportKind kind = TransportKind::Other;
    UnderlyingError underlying = UnderlyingError::None;
    QString underlyingText; // the underlying error's own message
    QString message;        // the failure's message ("" when none)
    bool hasAnswer = false;
    int httpStatus = 0;     // 0: no status
    QByteArray reasonPhrase;
    QList<QPair<QByteArray, QByteArray>> headers; // answer headers as received
    QByteArray body;        // raw answer body

    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
};

// The one table from a failure onto code, message and data (never throws).
ApiError mapTransportError(const TransportFailure& failure);

// Shows "[code] message" as a warning toast.
void showApiErrorToast(const ApiError& error);

} // namespace tavo
