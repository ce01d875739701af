#pragma once
// A scriptable HTTP(S) server on 127.0.0.1 with an ephemeral port, for network tests against real
// sockets. A test registers routes (fixed answers, answers in turn, or a function) and reads back
// what the client sent. Answers can carry any status, headers, body, delay and content encoding,
// can be withheld (Hang) or cut off (Close). No "date" header is added unless a route sets one.
#include "test_certificates.h"
#include "tools/devserver/http_server.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

namespace tavo::test {

using dev::HttpRequest;
using dev::HttpResponse;

class TestServer : public QObject {
    Q_OBJECT
public:
    using RouteFn = std::function<HttpResponse(const HttpRequest&)>;
    // For answers that come later: call respond when ready.
    using AsyncRouteFn = std::function<void(const HttpRequest&, dev::HttpServer::Respond respond)>;

    explicit TestServer(QObject* parent = nullptr);
    ~TestServer() override;

    bool start(quint16 port = 0);                   // plain HTTP; 0 picks a free port
    bool startTls(const TestCertificate& certificate); // HTTPS with that certificate
    quint16 port() const;
    // "http://127.0.0.1:<port>/" (or https); hostName replaces the host in the text.
    QString baseUrl(const QString& hostName = QString()) const;

    // path with or without the leading "/"; method "*" matches any method. Later routes for the
    // same method and path replace earlier ones.
    void route(const QByteArray& method, const QString& path, RouteFn fn);
    void route(const QByteArray& method, const QString& path, const HttpResponse& fixed);
    // Answers in turn; the last one repeats.
    void routeSequence(const QByteArray& method, const QString& path, const QList<HttpResponse>& answers);
    void routeAsync(const QByteArray& method, const QString& path, AsyncRouteFn fn);
    // Unmatched requests get this (default: 404 with a short text body).
    void setFallback(RouteFn fn) { m_fallback = std::move(fn); }

    QList<HttpRequest> requests() const { return m_requests; }
    int requestCount(const QString& path = QString()) const;
    HttpRequest lastRequest(const QString& path = QString()) const;
    void clearRequests() { m_requests.clear(); }

    dev::HttpServer& server() { return *m_server; }

    // The API's answer envelope {"code","msg","data"} as a JSON answer; data is JSON text.
    static HttpResponse envelope(const QByteArray& dataJson, qint64 code = 0, const QString& msg = QString(), int status = 200);
    static HttpResponse jsonAnswer(int status, const QByteArray& json) { return HttpResponse::json(status, json); }

Q_SIGNALS:
    void requestReceived(const QString& path);

private:
    static QString key(const QByteArray& method, const QString& path);
    void handle(const HttpRequest& req, dev::HttpServer::Respond respond);

    dev::HttpServer* m_server;
    QHash<QString, AsyncRouteFn> m_routes;
    RouteFn m_fallback;
    QList<HttpRequest> m_requests;
};

} // namespace tavo::test
