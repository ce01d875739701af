/*
 * Accepts connections and gives each an HttpConnection, which owns the socket and is registered in
 * the server's m_connections. Incoming bytes gather in a buffer, processBuffer cuts one complete
 * request from it, and handle passes that to the handler with a respond function. send writes the
 * answer and lets the next request start. While a request is unanswered, m_busy keeps later ones
 * in the buffer, which is what keeps the answers in order. Everything runs through the event loop,
 * without locks.
 */
#include "tools/devserver/http_server.h"

#include "tools/devserver/http_codec.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace tavo::dev {

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 256 * 1024 * 1024;
} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    // The first match wins when a header was sent several times.
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

void HttpResponse::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers)
        if (sameName(h.first, name)) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

HttpResponse HttpResponse::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    return r;
}

// One client connection: parses requests one after another and writes their answers in order.
class HttpConnection : public QObject {
public:
    HttpConnection(HttpServer* server, QSslSocket* socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        // Deleting the connection now deletes its socket too.
        socket->setParent(this);
        m_server->m_connections.append(this);
        connect(socket, &QSslSocket::readyRead, this, &HttpConnection::onReadable);
        connect(socket, &QSslSocket::disconnected, this, &HttpConnection::finish);
        // A close by the peer is left to the disconnected signal; other errors finish the
        // connection here.
        connect(socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                finish();
        });
        connect(socket, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError>&) { m_socket->ignoreSslErrors(); });
    }

    // Touches the server's list, so a connection must be destroyed while that list still exists.
    ~HttpConnection() override { m_server->m_connections.removeOne(this); }

    void closeNow()
    {
        // abort may emit disconnected and so reach finish by itself; the flag there makes the
        // second call harmless.
        m_socket->abort();
        finish();
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        // Deferred, because finish can run inside a socket signal or inside processBuffer, where
        // the object is still in use.
        deleteLater();
    }

    void onReadable()
    {
        m_buffer += m_socket->readAll();
        processBuffer();
    }

    void processBuffer()
    {
        // Goes on to the next buffered request if the handler has answered at once; otherwise it
        // stops here until send clears m_busy.
        while (!m_busy && !m_finished) {
            const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
            // The size limit applies here while the blank line that ends the headers has not
            // arrived.
            if (headerEnd < 0) {
                if (m_buffer.size() > kMaxHeaderBytes)
                    closeNow();
                return;
            }
            HttpRequest req;
            req.tls = m_server->isTls();
            // Splitting at the line feed leaves a carriage return on each line, which trimmed
            // removes.
            const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            if (first.size() < 3) {
                closeNow();
                return;
            }
            req.method = first[0];
            req.target = first[1];
            qint64 length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Skips lines without a colon or with nothing before it.
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                req.headers.append({name, value});
                if (sameName(name, "Content-Length"))
                    length = value.toLongLong();
            }
            if (length < 0 || length > kMaxBodyBytes) {
                closeNow();
                return;
            }
            // With the blank line found at 50 and a length of 10, the body starts at 54 and the
            // request ends at 64. Until that many bytes are there, nothing is removed and the
            // headers are parsed again on the next read.
            const qsizetype total = headerEnd + 4 + qsizetype(length);
            if (m_buffer.size() < total)
                return;
            req.body = m_buffer.mid(headerEnd + 4, qsizetype(length));
            // Bytes after this request stay, as they belong to the next one.
            m_buffer.remove(0, total);

            const QUrl url(QString::fromLatin1(req.target));
            // The path is decoded, so "/a%20b" becomes "/a b". The query stays encoded, so that an
            // escaped "&" inside a value is not taken for a separator.
            req.path = url.path(QUrl::FullyDecoded);
            req.query = QUrlQuery(url.query(QUrl::FullyEncoded));
            m_keepAlive = !sameName(req.header("Connection"), "close");
            handle(req);
        }
    }

    void handle(const HttpRequest& req)
    {
        // Set before the handler runs, since it may answer before it returns and send then clears
        // the flag.
        m_busy = true;
        Q_EMIT m_server->requestReceived();
        // The handler may keep respond and call it after the client has gone; the pointer is null
        // by then and the answer is dropped.
        QPointer<HttpConnection> self(this);
        auto respond = [self](HttpResponse r) {
            if (!self || self->m_finished)
                return;
            if (r.delayMs > 0 && r.action != HttpResponse::Action::Hang) {
                const int delay = r.delayMs;
                r.delayMs = 0;
                // The connection is the timer's context, so a delayed answer is cancelled when the
                // connection is deleted. The delay was zeroed in the copy that is sent.
                QTimer::singleShot(delay, self.data(), [self, r]() {
                    if (self)
                        self->send(r);
                });
                return;
            }
            self->send(r);
        };
        if (m_server->m_handler)
            m_server->m_handler(req, respond);
        else
            respond(HttpResponse::text(404, "no handler"));
    }

    void send(HttpResponse r)
    {
        if (m_finished)
            return;
        // m_busy stays true, so further requests on this connection wait in the buffer as well.
        if (r.action == HttpResponse::Action::Hang)
            return;
        if (r.action == HttpResponse::Action::Close) {
            closeNow();
            return;
        }
        QByteArray body = r.body;
        // Encoding comes before the headers are written, because Content-Length must count the
        // compressed bytes.
        if (!r.contentEncoding.isEmpty()) {
            body = encodeContent(r.body, r.contentEncoding);
            r.setHeader("Content-Encoding", r.contentEncoding);
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' '
            + (r.reason.isEmpty() ? reasonPhrase(r.status) : r.reason) + "\r\n";
        // The handler's own Content-Length and Connection are left out; both are written below
        // from the actual body and the client's wish.
        for (const auto& h : r.headers)
            if (!sameName(h.first, "Content-Length") && !sameName(h.first, "Connection"))
                out += h.first + ": " + h.second + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        out += "\r\n";
        out += body;
        m_socket->write(out);
        m_busy = false;
        if (!m_keepAlive) {
            // Closes only after the pending bytes are written, unlike abort.
            m_socket->disconnectFromHost();
            return;
        }
        // A further request may already lie complete in the buffer, and no new readyRead would
        // announce it. Going through the event loop avoids nesting processBuffer inside itself
        // when the handler answers at once.
        QTimer::singleShot(0, this, [this]() { processBuffer(); });
    }

    HttpServer* m_server;
    QSslSocket* m_socket;
    QByteArray m_buffer;
    // True from handing a request to the handler until its answer is written.
    bool m_busy = false;
    bool m_keepAlive = true;
    bool m_finished = false;
};

HttpServer::HttpServer(QObject* parent)
    : QTcpServer(parent)
{
}

HttpServer::~HttpServer()
{
    // Ends listening only. The open connections are deleted here and not left to the QObject base
    // class, which would do it after m_connections is gone. The copy is needed because each
    // destructor changes the list.
    close();
    const auto open = m_connections;
    qDeleteAll(open);
}

void HttpServer::setTls(const QSslCertificate& certificate, const QSslKey& key)
{
    m_certificate = certificate;
    m_key = key;
}

bool HttpServer::listenLocal(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

QString HttpServer::baseUrl(const QString& hostName) const
{
    // The port is 0 until the server listens, so listenLocal has to come first.
    return QStringLiteral("%1://%2:%3/")
        .arg(isTls() ? QStringLiteral("https") : QStringLiteral("http"),
             hostName.isEmpty() ? QStringLiteral("127.0.0.1") : hostName)
        .arg(serverPort());
}

void HttpServer::dropConnections()
{
    // Closed connections leave the list only when the event loop carries out their deferred
    // deletion, so openConnections() still counts them right after this call.
    const auto open = m_connections;
    for (HttpConnection* c : open)
        c->closeNow();
}

void HttpServer::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QSslSocket();
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Created before the handshake starts, so that its signal handlers are in place; the server
    // owns it as parent.
    new HttpConnection(this, socket);
    if (isTls()) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // The server's own certificate must come first, followed by its issuers.
        conf.setLocalCertificateChain(QList<QSslCertificate>{m_certificate} + m_chainTail);
        conf.setPrivateKey(m_key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setSslConfiguration(conf);
        // Comes after the configuration, which the handshake uses. As isTls() is asked for each
        // new connection, setTls does not encrypt those already open.
        socket->startServerEncryption();
    }
}

} // namespace tavo::dev
