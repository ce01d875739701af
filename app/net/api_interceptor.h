#pragma once
// The API client's interceptor chain. Request hooks run in chain order before a request is sent;
// response hooks run in chain order on answers with an accepted status (each calls next() when it
// is done, possibly later); error hooks run on failed exchanges. All on the UI thread.
#include "net/api_error.h"
#include "base/json_parsed_value.h"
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

// What the success callback receives: the whole decoded body (Raw), the envelope's data as a list
// or a map (an absent data gives an empty one; another type is an error), nothing (Nothing: a null
// value), or the data as it is (Any: null when absent).
enum class ApiExpect { Raw, List, Map, Nothing, Any };

using HeaderPairs = QList<QPair<QString, QString>>;

struct ApiOutgoing {
    NWMethod method = NWMethod::GET;
    QString path;        // as the caller gave it, e.g. "app/config"
    QUrl url;            // base URL + path + encoded query
    HeaderPairs headers; // in order; names compared without case
    QByteArray body;     // JSON bytes, empty without a body
    bool hasBody = false;
    int attempt = 0;
    // Set when the caller reads the data straight from the parsed text (onSuccessParsed): what it
    // expects of the data.
    std::optional<ApiExpect> readsParsedData;

    QString header(const QString& name) const;          // empty when absent
    bool hasHeader(const QString& name) const;
    void setHeader(const QString& name, const QString& value); // replaces
};

struct ApiAnswer {
    ApiAnswer() = default;
    ApiAnswer(ApiAnswer&&) = default;
    ApiAnswer& operator=(ApiAnswer&&) = default;
    ApiAnswer(const ApiAnswer&) = default;
    ApiAnswer& operator=(const ApiAnswer&) = default;
    ~ApiAnswer();

    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    QByteArray rawBody;
    std::optional<Json> body; // set by the decoding hook; nothing while undecoded or undecodable
    // Set by the decoding hook in place of body for a caller that reads the data straight from the
    // parsed text, when the envelope read as a success and the data is of the kind expected.
    std::shared_ptr<const json::FastValue> parsedData;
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
