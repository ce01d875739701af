#pragma once
// The API client's interceptor chain. Request hooks run in chain order before a request is sent;
// response hooks run in chain order on answers with an accepted status (each calls next() when it
// is done, possibly later); error hooks run on failed exchanges. All on the UI thread.
#include "net/api_error.h"
#include "base/json_reader.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tavo {

enum class NWMethod { GET, POST, DELETE, PUT };

using HeaderPairs = QList<QPair<QString, QString>>;

struct ApiOutgoing {
    NWMethod method = NWMethod::GET;
    QString path;        // as the caller gave it, e.g. "app/config"
    QUrl url;            // base URL + path + encoded query
    HeaderPairs headers; // in order; names compared without case
    QByteArray body;     // JSON bytes, empty without a body
    bool hasBody = false;
    int attempt = 0;

    QString header(const QString& name) const;          // empty when absent
    bool hasHeader(const QString& name) const;
    void setHeader(const QString& name, const QString& value); // replaces
};

struct ApiAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    QByteArray rawBody;
    std::optional<Json> body; // set by the decoding hook; nothing while undecoded or undecodable
    QString decodeError;
    bool tooLarge = false;    // the decoded body would pass the size limits: the request fails
    std::shared_ptr<const ApiOutgoing> request;

    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
    bool hasHeader(const QByteArray& name) const;
};

class ApiInterceptor {
public:
    using Next = std::function<void()>;
    virtual ~ApiInterceptor() = default;
    virtual void onRequest(ApiOutgoing&) {}
    virtual void onResponse(const std::shared_ptr<ApiAnswer>&, Next next) { next(); }
    virtual void onError(const TransportFailure&, Next next) { next(); }
};

} // namespace tavo
