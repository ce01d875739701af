#include "net/network_error_table.h"

namespace tavo {

FailureClass classifyNetworkError(QNetworkReply::NetworkError error, int httpStatus, std::optional<TransportKind> timedOut,
                                  bool tlsRefused)
{
    using E = QNetworkReply::NetworkError;
    if (tlsRefused)
        return {TransportKind::BadCertificate, UnderlyingError::TlsHandshake};
    if (timedOut)
        return {*timedOut, UnderlyingError::None};
    // An accepted status that still ends in an error: the body was cut off on the way.
    if (httpStatus >= 200 && httpStatus <= 299 && error != E::NoError && error != E::OperationCanceledError)
        return {TransportKind::Truncated, UnderlyingError::Socket};
    // Any answer with a status outside 200..299 is a bad response, whatever Qt calls it.
    if (httpStatus > 0 && (httpStatus < 200 || httpStatus > 299))
        return {TransportKind::BadResponse, UnderlyingError::None};

    switch (error) {
    case E::NoError:
        // Finished without error but without an accepted status (e.g. 1xx or none at all).
        return {TransportKind::BadResponse, UnderlyingError::None};
    case E::OperationCanceledError:
        return {TransportKind::Cancelled, UnderlyingError::None};
    case E::TimeoutError:
        return {TransportKind::ReceiveTimeout, UnderlyingError::None};

    case E::SslHandshakeFailedError:
        return {TransportKind::Other, UnderlyingError::TlsHandshake};

    // The server could not be reached at all.
    case E::HostNotFoundError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::ProxyAuthenticationRequiredError:
    case E::UnknownProxyError:
        return {TransportKind::ConnectionError, UnderlyingError::None};

    // The socket failed (refused by the operating system, dropped, network gone).
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
    case E::UnknownNetworkError:
        return {TransportKind::Other, UnderlyingError::Socket};

    case E::ContentReSendError:
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
    case E::ContentAccessDenied:
    case E::ContentOperationNotPermittedError:
    case E::ContentNotFoundError:
    case E::AuthenticationRequiredError:
    case E::ContentConflictError:
    case E::ContentGoneError:
    case E::UnknownContentError:
    case E::InternalServerError:
    case E::OperationNotImplementedError:
    case E::ServiceUnavailableError:
    case E::UnknownServerError:
        return {TransportKind::Other, UnderlyingError::Other};
    }
    return {TransportKind::Other, UnderlyingError::Other};
}

} // namespace tavo
