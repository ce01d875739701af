/*
 * Matches requests against a table of handlers keyed by method and path, and logs each one. The
 * route() overloads and routeSequence() wrap their answers step by step until routeAsync() stores
 * them, so the table holds a single kind of handler. The socket server passes requests to
 * handle(), which logs, signals, then looks up the handler or uses the fallback.
 */
#include "test_server.h"

#include <memory>

namespace tavo::test {

namespace {
// Lets "a" and "/a" meet under one key; an empty path becomes "/".
QString normalPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}
} // namespace

TestServer::TestServer(QObject* parent)
    : QObject(parent), m_server(new dev::HttpServer(this))
{
    m_server->setHandler([this](const HttpRequest& req, dev::HttpServer::Respond respond) { handle(req, std::move(respond)); });
    m_fallback = [](const HttpRequest& req) { return HttpResponse::text(404, "no route for " + req.target); };
}

TestServer::~TestServer() = default;

bool TestServer::start(quint16 port)
{
    return m_server->listenLocal(port);
}

bool TestServer::startTls(const TestCertificate& certificate)
{
    m_server->setTls(certificate.certificate, certificate.key);
    return m_server->listenLocal(0);
}

quint16 TestServer::port() const { return m_server->serverPort(); }

QString TestServer::baseUrl(const QString& hostName) const { return m_server->baseUrl(hostName); }

// "get" with "a/b" gives "GET /a/b"; upper-casing leaves "*" unchanged.
QString TestServer::key(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + normalPath(path);
}

void TestServer::route(const QByteArray& method, const QString& path, RouteFn fn)
{
    routeAsync(method, path, [fn = std::move(fn)](const HttpRequest& req, dev::HttpServer::Respond respond) { respond(fn(req)); });
}

void TestServer::route(const QByteArray& method, const QString& path, const HttpResponse& fixed)
{
    route(method, path, [fixed](const HttpRequest&) { return fixed; });
}

void TestServer::routeSequence(const QByteArray& method, const QString& path, const QList<HttpResponse>& answers)
{
    // Shared, because copying a std::function copies the lambda, and the copies must go on
    // counting together.
    auto next = std::make_shared<int>(0);
    route(method, path, [answers, next](const HttpRequest&) {
        if (answers.isEmpty())
            return HttpResponse::text(500, "empty sequence");
        // With three answers the index runs 0, 1, 2, 2 and so on.
        const int i = std::min(*next, int(answers.size()) - 1);
        ++*next;
        return answers[i];
    });
}

void TestServer::routeAsync(const QByteArray& method, const QString& path, AsyncRouteFn fn)
{
    m_routes.insert(key(method, path), std::move(fn));
}

int TestServer::requestCount(const QString& path) const
{
    if (path.isEmpty())
        return int(m_requests.size());
    const QString p = normalPath(path);
    int n = 0;
    for (const HttpRequest& r : m_requests)
        n += r.path == p ? 1 : 0;
    return n;
}

HttpRequest TestServer::lastRequest(const QString& path) const
{
    // An empty path would turn into "/" here, so the loop tests the original argument to mean
    // "whatever path".
    const QString p = normalPath(path);
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it)
        if (path.isEmpty() || it->path == p)
            return *it;
    return {};
}

HttpResponse TestServer::envelope(const QByteArray& dataJson, qint64 code, const QString& msg, int status)
{
    // Without dataJson the "data" key is left out altogether, not sent as null.
    QByteArray body = "{\"code\":" + QByteArray::number(code) + ",\"msg\":\"" + msg.toUtf8() + "\"";
    if (!dataJson.isEmpty())
        body += ",\"data\":" + dataJson;
    body += "}";
    return HttpResponse::json(status, body);
}

void TestServer::handle(const HttpRequest& req, dev::HttpServer::Respond respond)
{
    // Logged before the signal and the handler, so both already find this request in the counts.
    // Unmatched requests are logged too.
    m_requests.append(req);
    Q_EMIT requestReceived(req.path);
    auto it = m_routes.constFind(key(req.method, req.path));
    // An exact method wins over "*", whichever was registered first.
    if (it == m_routes.cend())
        it = m_routes.constFind(key("*", req.path));
    if (it != m_routes.cend()) {
        (*it)(req, std::move(respond));
        return;
    }
    respond(m_fallback(req));
}

} // namespace tavo::test
