#pragma once
// The development server: speaks the API on 127.0.0.1 with generated sample data. Every answer is
// wrapped in the response envelope and carries a "date" header; every API request must carry a
// valid timestamp and signature, as the real server demands. Routes live in per-subsystem files
// (routes_*.cpp); adding a path is one addRoute call there.
#include "tools/devserver/dev_json.h"
#include "tools/devserver/dev_store.h"
#include "tools/devserver/dev_strategies.h"
#include "tools/devserver/dev_users.h"
#include "tools/devserver/dev_variants.h"
#include "tools/devserver/http_server.h"

#include <QHash>
#include <QObject>
#include <QUrlQuery>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <random>

namespace tavo::dev {

class DevServer;
class FingerprintSigner;

// What a data fault asks the route to serve instead of its sample data.
enum class DevDataFault {
    None,
    WrongType, // one value of the answer has the wrong JSON type (a price as text)
    Thin,      // a short series
};

struct DevRequest {
    const HttpRequest& http;
    QString path;        // without the leading "/", e.g. "app/user/info"
    Json body;           // the JSON body; null when there is none or it is not JSON
    bool bodyIsJson = false;
    QString token;       // the bearer token, empty when none
    DevUser* user = nullptr; // the signed-in user when the token is valid
    DevDataFault dataFault = DevDataFault::None;

    QString query(const QString& name) const { return http.query.queryItemValue(name, QUrl::FullyDecoded); }
    // A body field as text ("" when absent or not text/number).
    QString field(const char* name) const;
};

// The text under key in a JSON object; nothing when it is absent or not a text.
std::optional<QString> textIn(const Json& object, const char* key);

struct DevReply {
    int httpStatus = 200;
    qint64 code = 0;
    QString msg = QStringLiteral("success");
    Json data;                // null: "data" is null
    std::string dataText;     // when set, "data" is this JSON text (a large answer written directly)
    HeaderList headers;
    int delayMs = 0;
    bool rawBody = false;     // send body as it is, without the envelope
    QByteArray body;

    static DevReply ok(Json data = nullptr);
    // An answer with an accepted status whose envelope reports a failure.
    static DevReply refuse(qint64 code, const QString& msg);
    // An HTTP error status; the body is the envelope with the same code.
    static DevReply httpError(int httpStatus, const QString& msg);
    static DevReply unauthorized() { return httpError(401, QStringLiteral("登录已过期，请重新登录")); }
};

using DevRoute = std::function<DevReply(DevServer& server, const DevRequest& request)>;
// A route that answers later (a long poll): it copies what it needs from the request and calls
// reply once; the request object does not outlive the call.
using DevReplyFn = std::function<void(const DevReply&)>;
using DevDeferredRoute = std::function<void(DevServer& server, const DevRequest& request, DevReplyFn reply)>;

class DevWechat;

class DevServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint64 seed = 20240601;
        QByteArray signingKey;            // HMAC key the client signs with
        QStringList acceptedFingerprints; // any of these may open the signed message
        int timestampWindowSec = 300;     // allowed distance between client and server clocks
        qint64 clockSkewSec = 0;          // the server's clock runs this far ahead (tests of the offset)
        bool logRequests = true;
        QString dataDir;                  // the folder of the kept database; empty: in memory only
    };
    // The client's built-in signing key and signing fingerprints.
    static Options defaultOptions();

    explicit DevServer(Options options = defaultOptions(), QObject* parent = nullptr);
    ~DevServer() override;

    bool listen(quint16 port = 8082);
    // From now on every connection speaks TLS with this certificate. With a fingerprint signing key
    // (an Ed25519 PEM file or 64 hex digits of the seed) every answer also carries the certificate
    // and public-key fingerprints with their signatures, as the real server announces them. The
    // certificate's fingerprint becomes an accepted signing fingerprint.
    bool enableTls(const QSslCertificate& certificate, const QSslKey& key, const QString& fingerprintSigningKey,
                   QString* error = nullptr);
    // The four fingerprint headers every answer carries (empty without TLS or signing key).
    HeaderList fingerprintHeaders() const;
    quint16 port() const { return m_http->serverPort(); }
    QString baseUrl() const { return m_http->baseUrl(); }
    HttpServer& http() { return *m_http; }
    const Options& options() const { return m_options; }
    void setClockSkewSeconds(qint64 s) { m_options.clockSkewSec = s; }

    // method "GET", "POST", "PUT", "DELETE"; path without the leading "/". A path ending in "/*"
    // takes every path with one more segment there ("strategy/*" answers strategy/42).
    void addRoute(const QByteArray& method, const QString& path, DevRoute handler);
    bool hasRoute(const QByteArray& method, const QString& path) const;
    void addDeferredRoute(const QByteArray& method, const QString& path, DevDeferredRoute handler);

    // Why the data folder's database could not be used (the server then keeps everything in
    // memory); empty when it is in use or none was asked for.
    const QString& storeError() const { return m_storeError; }
    // What outlives the server (with a data folder): see DevStore.
    DevStore& store() { return *m_store; }
    // Sample data: everything random comes from here (fixed seed).
    std::mt19937_64& random() { return m_random; }
    DevUsers& users() { return m_users; }
    DevWechat& wechat() { return *m_wechat; }
    DevStrategies& strategies() { return *m_strategies; }
    // Which sample documents the configuration routes serve (POST dev/variant).
    DevVariants& variants() { return m_variants; }
    // Each user's watchlist entries (maps as the client sends them), read from the store at start.
    QHash<qint64, nlohmann::ordered_json>& favorites() { return m_favorites; }
    // Each user's watchlist group names in the order they were made (beside the entries' own).
    QHash<qint64, QStringList>& favoriteGroups() { return m_favoriteGroups; }
    // Keeps one user's watchlist and groups as they now are in memory. When the store refuses,
    // memory goes back to what is kept and the error goes on (an HTTP 500).
    void saveWatchlist(qint64 userId);
    qint64 nowMs() const; // the server's clock (with the skew)
    void log(const QString& text) const;

    // Faults for end-to-end runs, applied to the next `count` API requests.
    enum class Fault {
        Unauthorized,      // 401 (the presented token is revoked); never on app/user/login
        TimestampRejected, // 403 "Timestamp ..." as if the clock were off
        TooManyRequests,   // 429
        Slow,              // the answer waits delayMs
        NewToken,          // a fresh token in "x-new-token" (signed-in requests only)
        ErrorEnvelope,     // HTTP 200 with an envelope that reports a failure (code 500, "服务暂时不可用" or the message given)
        NonObject,         // the envelope's data is a text instead of the route's data
        WrongType,         // the route serves one value of the wrong type
        Thin,              // the route serves a short series
    };
    // pathPrefix: only requests whose path starts with it take the fault (empty: every path).
    // message: what an ErrorEnvelope fault says (none: "服务暂时不可用"; it may be empty).
    void addFault(Fault fault, int count = 1, int delayMs = 3000, const QString& pathPrefix = {},
                  std::optional<QString> message = std::nullopt);
    void clearFaults() { m_faults.clear(); }
    // Also "malformed-kline": a wrong type in the bars of app/day/his (see faultPathFromName).
    static std::optional<Fault> faultFromName(const QString& name);
    // The path a named fault is bound to ("app/day/his" for "malformed-kline"), else empty.
    static QString faultPathFromName(const QString& name);
    // A fault's path: a prefix, or with a final "$" exactly that path.
    static bool faultPathMatches(const QString& pattern, const QString& path);

    // The signature the server expects (exposed for tests).
    static QByteArray expectedSignature(const QByteArray& key, const QString& fingerprint, const QByteArray& timestamp,
                                        const QByteArray& path, const QByteArray& token);

Q_SIGNALS:
    // Every request that reached a route (tests count what the client sent), with its query.
    void requestServed(const QString& method, const QString& path, const nlohmann::ordered_json& body,
                       const QUrlQuery& query);
    // The same request's bearer token (empty when it went without one).
    void requestToken(const QString& path, const QString& token);

private:
    struct PendingFault {
        Fault fault;
        int remaining;
        int delayMs;
        QString pathPrefix;
        std::optional<QString> message;
    };
    void handle(const HttpRequest& req, HttpServer::Respond respond);
    std::optional<DevReply> checkSignature(const HttpRequest& req, const QString& token) const;
    std::optional<PendingFault> takeFault(const QString& path, bool signedIn);
    HttpResponse render(const DevReply& reply, bool acceptsBrotli) const;

    Options m_options;
    QString m_storeError;
    std::unique_ptr<DevStore> m_store; // before everything that reads it at start
    HttpServer* m_http;
    std::unique_ptr<FingerprintSigner> m_signer;
    QHash<QString, DevRoute> m_routes;
    QHash<QString, DevDeferredRoute> m_deferredRoutes;
    std::unique_ptr<DevWechat> m_wechat;
    std::mt19937_64 m_random;
    DevUsers m_users;
    std::unique_ptr<DevStrategies> m_strategies;
    DevVariants m_variants;
    QHash<qint64, nlohmann::ordered_json> m_favorites;
    QHash<qint64, QStringList> m_favoriteGroups;
    QList<PendingFault> m_faults;
};

// Route registration, one function per subsystem file.
void registerAppRoutes(DevServer& server);  // routes_app.cpp: app/config, app/guide/tags
void registerUserRoutes(DevServer& server); // routes_user.cpp: app/user/...
void registerDevRoutes(DevServer& server);  // routes_dev.cpp: dev/... control paths (unsigned)
void registerStockRoutes(DevServer& server); // routes_stock.cpp: app/stock/list
void registerSiteRoutes(DevServer& server); // routes_site.cpp: updates/..., agreement, privacy (unsigned)
void registerWechatRoutes(DevServer& server); // routes_wechat.cpp: wechat/... open platform (unsigned), code exchange
void registerMarketRoutes(DevServer& server); // routes_market.cpp: app/market/..., app/numcat/...
void registerStrategyRoutes(DevServer& server); // routes_strategy.cpp: strategy/...
void registerFavoriteRoutes(DevServer& server); // routes_favorite.cpp: app/favorite...
void seedDemoWatchlist(DevServer& server);     // routes_favorite.cpp: the demo account's first watchlist
void registerVariantRoutes(DevServer& server); // routes_variant.cpp: dev/variant (unsigned)
void registerDeviceRoutes(DevServer& server);  // routes_device.cpp: app/user/device/..., dev/devices
void registerPortfolioRoutes(DevServer& server); // routes_portfolio.cpp: app/portfolio/...
void seedDemoPortfolio(DevServer& server);       // routes_portfolio.cpp: the demo account's first positions
void registerReminderRoutes(DevServer& server); // routes_reminder.cpp: app/reminder, app/reminder/logs
void seedDemoReminders(DevServer& server);      // routes_reminder.cpp: the demo account's first rules and records
void registerWebhookRoutes(DevServer& server);  // routes_webhook.cpp: app/user/webhook..., app/user/wework/reset, app/wework/authorize, dev/webhook/sink
// routes_webhook.cpp: the user's ten channel values (blank ones when none were saved), in their order.
Json channelValues(DevServer& server, qint64 userId);
void registerTicketRoutes(DevServer& server);   // routes_ticket.cpp: app/ticket/..., uploads/..., dev/ticket/...

} // namespace tavo::dev
