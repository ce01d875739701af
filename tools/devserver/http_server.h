#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the development server and the tests: keep-alive,
// Content-Length bodies, optional TLS (QTcpServer + QSslSocket::startServerEncryption), answers
// compressed on the way out, delayed, withheld or cut off as the handler asks.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>

namespace tavo::dev {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QByteArray target;   // as sent: path and query
    QString path;        // decoded path without the query, e.g. "/app/config"
    QUrlQuery query;
    HeaderList headers;  // names as sent
    QByteArray body;
    bool tls = false;

    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct HttpResponse {
    enum class Action {
        Respond, // write the answer (after delayMs)
        Hang,    // never answer, keep the connection open
        Close,   // close the connection without an answer (after delayMs)
    };

    int status = 200;
    QByteArray reason;           // empty: the standard phrase
    HeaderList headers;
    QByteArray body;             // uncompressed
    QByteArray contentEncoding;  // "gzip", "deflate" or "br": body compressed and header set
    int delayMs = 0;
    Action action = Action::Respond;

    void setHeader(const QByteArray& name, const QByteArray& value); // replaces (case-insensitive)
    QByteArray header(const QByteArray& name) const;

    static HttpResponse text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8");
    static HttpResponse json(int status, const QByteArray& body) { return text(status, body, "application/json; charset=utf-8"); }
};

class HttpConnection;

class HttpServer : public QTcpServer {
    Q_OBJECT
public:
    using Respond = std::function<void(HttpResponse)>;
    // Called on the server's thread for each request; answer through respond (now or later).
    using Handler = std::function<void(const HttpRequest&, Respond respond)>;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The handler itself: a benchmark serves a request in the same process without the socket.
    const Handler& handler() const { return m_handler; }
    // From now on every connection speaks TLS with this certificate and key.
    void setTls(const QSslCertificate& certificate, const QSslKey& key);
    // Certificates sent after the server's own one (a chain up to an issuer).
    void setTlsChainTail(const QList<QSslCertificate>& issuers) { m_chainTail = issuers; }
    bool isTls() const { return !m_certificate.isNull(); }

    // 127.0.0.1; port 0 picks a free one.
    bool listenLocal(quint16 port = 0);
    // "http://127.0.0.1:<port>/" or "https://..."; hostName replaces 127.0.0.1 in the text only.
    QString baseUrl(const QString& hostName = QString()) const;

    // Connections currently open (tests check that none leak).
    int openConnections() const { return int(m_connections.size()); }
    // Closes every open connection at once.
    void dropConnections();

Q_SIGNALS:
    void requestReceived();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    friend class HttpConnection;
    Handler m_handler;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<QSslCertificate> m_chainTail;
    QList<HttpConnection*> m_connections;
};

} // namespace tavo::dev
