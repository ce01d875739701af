#pragma once
// The one table from Qt's network errors (and our own time-outs) onto the client's failure kinds.
#include "net/api_error.h"

#include <QNetworkReply>
#include <optional>

namespace tavo {

struct FailureClass {
    TransportKind kind;
    UnderlyingError underlying;
};

// httpStatus: the answer's status (0 when there was none). timedOut: our own time-out that ended
// the exchange, when one did. tlsRefused: the certificate check refused the server.
FailureClass classifyNetworkError(QNetworkReply::NetworkError error, int httpStatus,
                                  std::optional<TransportKind> timedOut = std::nullopt, bool tlsRefused = false);

} // namespace tavo
