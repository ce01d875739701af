/*
 * Answers HTTP requests by running them through one fixed path, in handle: signature check, body
 * parsing, user lookup, a possible simulated fault, the route, then the envelope. Routes are kept
 * in hash tables keyed by method and path, which the register functions fill while the server is
 * constructed. Watchlists are served from memory and written back through the store. Signature
 * checks and the date header read the same skewed clock, so a test that shifts it sees both move
 * together.
 */
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_screening.h"

#include "tools/devserver/dev_security.h"
#include "tools/devserver/dev_wechat.h"
#include "tools/devserver/fingerprint_signer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QTimeZone>
#include <cstdio>

namespace tavo::dev {

namespace {
// HTTP date, always in English.
QByteArray httpDate(qint64 ms)
{
    // The 'GMT' in the pattern is quoted text and converts nothing, so the time itself has to be
    // made in UTC.
    return QLocale::c()
        .toString(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

// Registration and lookup both build their key here, for example "GET app/user/info". The method
// is upper-cased but the path is kept as it is, so paths are case-sensitive.
QString routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}
} // namespace

QString DevRequest::field(const char* name) const
{
    if (!body.is_object())
        return {};
    return jsonText(body, name);
}

std::optional<QString> textIn(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

DevReply DevReply::ok(Json data)
{
    DevReply r;
    r.data = std::move(data);
    return r;
}

DevReply DevReply::refuse(qint64 code, const QString& msg)
{
    DevReply r;
    r.code = code;
    r.msg = msg;
    return r;
}

// The status is repeated as the envelope's code, so a 403 also carries code 403 and render marks
// it as not successful.
DevReply DevReply::httpError(int httpStatus, const QString& msg)
{
    DevReply r;
    r.httpStatus = httpStatus;
    r.code = httpStatus;
    r.msg = msg;
    return r;
}

DevServer::Options DevServer::defaultOptions()
{
    Options o;
    o.signingKey = defaultSigningKey();
    // Over plain HTTP the client signs with its first signing entry; over TLS with the entry that
    // matched the certificate. Any signing entry is therefore acceptable.
    o.acceptedFingerprints = defaultSigningFingerprints();
    return o;
}

namespace {
// The data folder's database, or (when it cannot be used, with the reason in error) one in memory.
std::unique_ptr<DevStore> openDevStore(const DevServer& server, const QString& dataDir, QString* error)
{
    // This runs from the constructor's initialiser list, before most members exist. It works
    // because log writes to stderr without touching a member; a log that used one declared after
    // m_store would break here.
    const auto log = [&server](const QString& line) { server.log(line); };
    if (auto store = DevStore::open(dataDir, log, error))
        return store;
    // The second attempt has its own error text, so the reason the data folder failed stays in
    // error and reaches storeError().
    QString memoryError;
    if (auto store = DevStore::open(QString(), log, &memoryError))
        return store;
    // qFatal ends the program, which is why no return follows.
    qFatal("devserver: no database at all: %s", qPrintable(memoryError));
}
} // namespace

// Members are initialised in the order the class declares them, not the order written here:
// options and error text come before the store, and the store and random generator before the
// users and strategies built on them. Keep that order when adding members.
DevServer::DevServer(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_store(openDevStore(*this, m_options.dataDir, &m_storeError)),
      m_http(new HttpServer(this)), m_random(m_options.seed), m_users(m_random, *m_store),
      m_strategies(std::make_unique<DevStrategies>(*m_store))
{
    // Made only when the database holds none, with its first watchlist; kept from then on.
    const bool newDemo = !m_users.findByAccount(DevUsers::demoPhone());
    // newDemo has to be read before this call, since afterwards the account exists and the sample
    // data below would not be seeded.
    m_users.ensureDemo();
    const QHash<qint64, DevWatchlist> watchlists = m_store->watchlists();
    for (const auto& [userId, watchlist] : watchlists.asKeyValueRange()) {
        m_favorites.insert(userId, watchlist.entries);
        m_favoriteGroups.insert(userId, watchlist.groups);
    }
    m_wechat = std::make_unique<DevWechat>(*this);
    m_http->setHandler([this](const HttpRequest& req, HttpServer::Respond respond) { handle(req, std::move(respond)); });
    registerAppRoutes(*this);
    registerUserRoutes(*this);
    registerDevRoutes(*this);
    registerStockRoutes(*this);
    registerSiteRoutes(*this);
    registerWechatRoutes(*this);
    registerMarketRoutes(*this);
    registerStrategyRoutes(*this);
    registerFavoriteRoutes(*this);
    registerDeviceRoutes(*this);
    registerPortfolioRoutes(*this);
    registerReminderRoutes(*this);
    registerWebhookRoutes(*this);
    registerTicketRoutes(*this);
    registerVariantRoutes(*this);
    registerScreeningRoutes(*this);
    // With a kept database this is skipped on later starts, so what the demo user changed or
    // deleted is not overwritten by the samples.
    if (newDemo) {
        seedDemoWatchlist(*this);
        seedDemoPortfolio(*this);
        seedDemoReminders(*this);
    }
}

// Callers change the in-memory entries and groups first and then call this. Both are written
// together, and both are restored together on failure, so memory does not run ahead of the store.
void DevServer::saveWatchlist(qint64 userId)
{
    try {
        // A user without entries in memory is stored with an empty array rather than a null value.
        m_store->putWatchlist(userId, {m_favorites.value(userId, Json::array()), m_favoriteGroups.value(userId)});
    } catch (const DevStoreError&) {
        const DevWatchlist kept = m_store->watchlist(userId);
        m_favorites[userId] = kept.entries;
        m_favoriteGroups[userId] = kept.groups;
        throw;
    }
}

DevServer::~DevServer()
{
    setDevScanSize(*this, std::nullopt); // a later server at the same address starts afresh
}

bool DevServer::listen(quint16 port)
{
    return m_http->listenLocal(port);
}

bool DevServer::enableTls(const QSslCertificate& certificate, const QSslKey& key, const QString& fingerprintSigningKey,
                          QString* error)
{
    if (certificate.isNull() || key.isNull()) {
        if (error)
            *error = QStringLiteral("the TLS certificate or key cannot be read");
        return false;
    }
    // The signer is built in a local variable before anything is changed, so an unusable signing
    // key returns false and leaves the server as it was, without TLS switched on.
    std::unique_ptr<FingerprintSigner> signer;
    if (!fingerprintSigningKey.isEmpty()) {
        signer = FingerprintSigner::create(fingerprintSigningKey, certificate.toDer(), error);
        if (!signer)
            return false;
    }
    m_http->setTls(certificate, key);
    m_signer = std::move(signer);
    // The SHA-256 is taken over the DER form of the certificate and brought to upper case, because
    // the list is searched by exact text.
    const QString fingerprint = normalizedFingerprint(
        QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex()));
    // The check keeps a second call with the same certificate from adding the fingerprint twice.
    if (!m_options.acceptedFingerprints.contains(fingerprint))
        m_options.acceptedFingerprints << fingerprint;
    return true;
}

HeaderList DevServer::fingerprintHeaders() const
{
    return m_signer ? m_signer->headers() : HeaderList();
}

// A leading "/" is dropped because handle looks paths up without it. Registering the same method
// and path again replaces the earlier handler.
void DevServer::addRoute(const QByteArray& method, const QString& path, DevRoute handler)
{
    const QString p = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    m_routes.insert(routeKey(method, p), std::move(handler));
}

void DevServer::addDeferredRoute(const QByteArray& method, const QString& path, DevDeferredRoute handler)
{
    const QString p = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    m_deferredRoutes.insert(routeKey(method, p), std::move(handler));
}

bool DevServer::hasRoute(const QByteArray& method, const QString& path) const
{
    return m_routes.contains(routeKey(method, path));
}

qint64 DevServer::nowMs() const
{
    // The skew is in seconds and the clock in milliseconds: a skew of 600 puts the server 600000
    // ms ahead.
    return QDateTime::currentMSecsSinceEpoch() + m_options.clockSkewSec * 1000;
}

void DevServer::log(const QString& text) const
{
    std::fprintf(stderr, "[devserver] %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

void DevServer::addFault(Fault fault, int count, int delayMs, const QString& pathPrefix, std::optional<QString> message)
{
    // Request paths are compared without their leading "/", so "/app/day/his" is stored as
    // "app/day/his". A final "$" is kept for faultPathMatches.
    QString prefix = pathPrefix.trimmed();
    if (prefix.startsWith(QLatin1Char('/')))
        prefix.remove(0, 1);
    // A count of zero or less queues nothing.
    if (count > 0)
        m_faults.append({fault, count, delayMs, prefix, std::move(message)});
}

std::optional<DevServer::Fault> DevServer::faultFromName(const QString& name)
{
    // Names are compared trimmed and in lower case, so " Slow " is accepted. An unknown name gives
    // no value rather than a default fault.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("401"))
        return Fault::Unauthorized;
    if (n == QLatin1String("403") || n == QLatin1String("403-timestamp") || n == QLatin1String("timestamp"))
        return Fault::TimestampRejected;
    if (n == QLatin1String("429"))
        return Fault::TooManyRequests;
    if (n == QLatin1String("slow"))
        return Fault::Slow;
    if (n == QLatin1String("new-token"))
        return Fault::NewToken;
    if (n == QLatin1String("error-envelope"))
        return Fault::ErrorEnvelope;
    if (n == QLatin1String("non-object"))
        return Fault::NonObject;
    if (n == QLatin1String("wrong-type") || n == QLatin1String("malformed-kline"))
        return Fault::WrongType;
    if (n == QLatin1String("thin"))
        return Fault::Thin;
    return std::nullopt;
}

QString DevServer::faultPathFromName(const QString& name)
{
    if (name.trimmed().toLower() == QLatin1String("malformed-kline"))
        return QStringLiteral("app/day/his");
    return {};
}

QByteArray DevServer::expectedSignature(const QByteArray& key, const QString& fingerprint, const QByteArray& timestamp,
                                        const QByteArray& path, const QByteArray& token)
{
    // The parts are joined in this order with "|", and an empty token still leaves the last
    // separator: "fingerprint|timestamp|path|". The timestamp is used as the text that was sent,
    // not as a parsed number.
    const QByteArray message = fingerprint.toUtf8() + '|' + timestamp + '|' + path + '|' + token;
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

std::optional<DevReply> DevServer::checkSignature(const HttpRequest& req, const QString& token) const
{
    const QByteArray timestamp = req.header("X-Client-Timestamp").trimmed();
    const QByteArray signature = req.header("X-Client-Signature").trimmed();
    if (timestamp.isEmpty() || signature.isEmpty())
        return DevReply::httpError(403, QStringLiteral("Missing signature headers"));
    bool ok = false;
    const qint64 ts = timestamp.toLongLong(&ok);
    if (!ok)
        return DevReply::httpError(403, QStringLiteral("Timestamp is not a number"));
    const qint64 serverSec = nowMs() / 1000;
    // The limit itself is still accepted: with a window of 300, a difference of 300 s passes and
    // 301 s is refused, in either direction.
    if (std::abs(serverSec - ts) > m_options.timestampWindowSec)
        return DevReply::httpError(403, QStringLiteral("Timestamp expired: client and server clocks differ by %1 s")
                                            .arg(ts - serverSec));
    // The signed path is the request's path as sent, without the query.
    QByteArray path = req.target;
    // "/app/stock/list?page=2" is signed as "/app/stock/list".
    const qsizetype q = path.indexOf('?');
    if (q >= 0)
        path.truncate(q);
    if (!path.startsWith('/'))
        path.prepend('/');
    // The request does not say which fingerprint it was signed with, so the accepted ones are
    // tried in turn until one fits. The received signature is lowered because toHex gives
    // lower-case digits.
    for (const QString& fp : m_options.acceptedFingerprints)
        if (expectedSignature(m_options.signingKey, fp, timestamp, path, token.toUtf8()) == signature.toLower())
            return std::nullopt;
    return DevReply::httpError(403, QStringLiteral("Invalid signature"));
}

bool DevServer::faultPathMatches(const QString& pattern, const QString& path)
{
    // "strategy$" is that path alone (not "strategy/validate"); anything else is a prefix.
    if (pattern.endsWith(QLatin1Char('$')))
        return path == pattern.chopped(1);
    // The prefix is compared by characters, not by path segments: "app/user" also takes
    // "app/users".
    return pattern.isEmpty() || path.startsWith(pattern);
}

// Takes the first queued fault that fits the request, so a request gets at most one. Faults that
// do not fit are passed over and keep their count and place in the queue.
std::optional<DevServer::PendingFault> DevServer::takeFault(const QString& path, bool signedIn)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        PendingFault& f = m_faults[i];
        if (!faultPathMatches(f.pathPrefix, path))
            continue;
        if (f.fault == Fault::Unauthorized && path == QLatin1String("app/user/login"))
            continue;
        if (f.fault == Fault::NewToken && !signedIn)
            continue;
        // The copy has to be made before removeAt, which would leave f referring to a removed
        // element.
        PendingFault taken = f;
        // A fault added with count 2 drops to 1 and stays queued, then drops to 0 and is removed.
        if (--f.remaining <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

HttpResponse DevServer::render(const DevReply& reply, bool acceptsBrotli) const
{
    HttpResponse r;
    r.status = reply.httpStatus;
    // A raw body gets neither envelope nor content type here; the route gives its type through
    // headers.
    if (reply.rawBody) {
        r.body = reply.body;
    } else {
        // The envelope {"code","msg","data","success"} around the data's text, which is not
        // copied into an envelope value first.
        const QByteArray dumped = reply.dataText.empty() ? dumpJson(reply.data) : QByteArray();
        // This is only a view into dumped or reply.dataText, so both must stay alive and unchanged
        // until the body is put together.
        const QByteArrayView data = reply.dataText.empty() ? QByteArrayView(dumped) : QByteArrayView(reply.dataText);
        // The message goes through the JSON writer so that quotes and line breaks in it are
        // escaped.
        const QByteArray msg = dumpJson(Json(reply.msg.toStdString()));
        // The fixed pieces take at most 40 characters and the code at most 20, so 64 extra bytes
        // cover them without growing the buffer.
        r.body.reserve(data.size() + msg.size() + 64);
        r.body += "{\"code\":";
        r.body += QByteArray::number(reply.code);
        r.body += ",\"msg\":";
        r.body += msg;
        r.body += ",\"data\":";
        r.body += data;
        // Success follows the envelope's code, not the HTTP status: refuse(500, ...) goes out as
        // HTTP 200 with success false.
        r.body += reply.code == 0 || reply.code == 200 ? ",\"success\":true}" : ",\"success\":false}";
        r.setHeader("Content-Type", "application/json; charset=utf-8");
    }
    for (const auto& h : fingerprintHeaders())
        r.setHeader(h.first, h.second);
    for (const auto& h : reply.headers)
        r.setHeader(h.first, h.second);
    r.setHeader("date", httpDate(nowMs()));
    r.delayMs = reply.delayMs;
    // Larger answers go out compressed, as the real server sends them.
    if (acceptsBrotli && r.body.size() > 1024)
        r.contentEncoding = "br";
    return r;
}

void DevServer::handle(const HttpRequest& req, HttpServer::Respond respond)
{
    QString path = req.path.startsWith(QLatin1Char('/')) ? req.path.mid(1) : req.path;
    const QByteArray auth = req.header("Authorization");
    // Another authorization scheme, or no header, leaves the token empty, and the request is then
    // treated as not signed in.
    const QString token = auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)).trimmed() : QString();

    // Copies only: a deferred route answers after the request object is gone.
    const QByteArray method = req.method;
    const bool acceptsBrotli = req.header("Accept-Encoding").contains("br");
    // A deferred route may answer after the server has been destroyed. The guarded pointer is null
    // by then and the answer is dropped.
    QPointer<DevServer> self(this);
    auto finish = [self, method, path, acceptsBrotli, respond](const DevReply& reply) {
        if (!self)
            return;
        if (self->m_options.logRequests)
            self->log(QStringLiteral("%1 /%2 -> %3 (code %4)")
                          .arg(QString::fromLatin1(method), path)
                          .arg(reply.httpStatus)
                          .arg(reply.code));
        respond(self->render(reply, acceptsBrotli));
    };

    // Control paths, the web site's files and the open platform are not API calls: no
    // signature, no faults.
    // Uploaded images are fetched without a token; their random names are the permission. The
    // sample avatars are pictures anyone may fetch.
    static const QStringList unsignedPrefixes = {QStringLiteral("dev/"), QStringLiteral("updates/"), QStringLiteral("wechat/"),
                                                 QStringLiteral("uploads/"), QStringLiteral("avatars/")};
    // The WeChat Work authorisation is a page the browser opens, with the session in its query.
    static const QStringList sitePages = {QString(), QStringLiteral("agreement"), QStringLiteral("privacy"),
                                          QStringLiteral("webhook-guide"), QStringLiteral("wework-join"),
                                          QStringLiteral("app/wework/authorize")};
    // The empty entry in sitePages stands for the root page, since "/" has lost its slash by now.
    bool control = sitePages.contains(path);
    for (const QString& prefix : unsignedPrefixes)
        control = control || path.startsWith(prefix);
    if (!control) {
        // A refused request ends before takeFault, so badly signed requests do not use up queued
        // faults.
        if (auto refused = checkSignature(req, token)) {
            finish(*refused);
            return;
        }
    }

    DevRequest dreq{req, path, Json(), false, token, nullptr};
    // A body that is not JSON is no error here: the route still runs, with a null body and
    // bodyIsJson false.
    if (!req.body.isEmpty()) {
        if (auto parsed = parseJson(req.body)) {
            dreq.body = std::move(*parsed);
            dreq.bodyIsJson = true;
        }
    }
    // The user has to be known before takeFault, which gives a new-token fault only to signed-in
    // requests.
    dreq.user = m_users.userForToken(token);

    std::optional<PendingFault> fault;
    if (!control)
        fault = takeFault(path, dreq.user != nullptr);
    if (fault) {
        // The faults fall into three groups: the first four answer at once and the route does not
        // run, WrongType and Thin are passed to the route, and the last three are applied to the
        // route's reply further down.
        switch (fault->fault) {
        case Fault::Unauthorized:
            m_users.revokeToken(token);
            finish(DevReply::unauthorized());
            return;
        case Fault::TimestampRejected:
            finish(DevReply::httpError(403, QStringLiteral("Timestamp expired (simulated)")));
            return;
        case Fault::TooManyRequests:
            finish(DevReply::httpError(429, QString()));
            return;
        case Fault::ErrorEnvelope:
            // value_or replaces only a missing message; one that was given as empty text stays
            // empty.
            finish(DevReply::refuse(500, fault->message.value_or(QStringLiteral("服务暂时不可用"))));
            return;
        case Fault::WrongType:
            dreq.dataFault = DevDataFault::WrongType;
            break;
        case Fault::Thin:
            dreq.dataFault = DevDataFault::Thin;
            break;
        case Fault::Slow:
        case Fault::NewToken:
        case Fault::NonObject:
            break;
        }
    }

    // Deferred routes are looked up first and by exact path only, so one of them wins over a plain
    // route with the same key.
    if (const auto deferred = m_deferredRoutes.constFind(routeKey(req.method, path)); deferred != m_deferredRoutes.cend()) {
        try {
            (*deferred)(*this, dreq, finish);
        } catch (const std::exception& e) {
            finish(DevReply::httpError(500, QString::fromUtf8(e.what())));
        }
        return;
    }
    auto it = m_routes.constFind(routeKey(req.method, path));
    if (it == m_routes.cend() && path.contains(QLatin1Char('/')))
        it = m_routes.constFind(routeKey(req.method, path.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/*")));
    DevReply reply;
    if (it == m_routes.cend()) {
        reply = DevReply::httpError(404, QStringLiteral("接口不存在: /") + path);
    } else {
        try {
            // Emitted before the handler runs, so a request is counted even when its handler
            // throws.
            Q_EMIT requestServed(QString::fromLatin1(req.method), path, dreq.body, req.query);
            Q_EMIT requestToken(path, token);
            reply = (*it)(*this, dreq);
        } catch (const std::exception& e) {
            // Whatever standard exception a handler throws, including a failed save that
            // saveWatchlist passes on, becomes an HTTP 500 with its text as the message.
            reply = DevReply::httpError(500, QString::fromUtf8(e.what()));
        }
    }
    // The fault's wait is added to the route's own: 500 ms and 3000 ms make 3500 ms.
    if (fault && fault->fault == Fault::Slow)
        reply.delayMs += fault->delayMs;
    // Only a successful envelope is altered, so a real failure of the route still reaches the
    // client unchanged.
    if (fault && fault->fault == Fault::NonObject && reply.httpStatus == 200 && reply.code == 0 && !reply.rawBody) {
        reply.data = "unexpected";
        // render prefers dataText over data, so leaving it set would hide the replaced value.
        reply.dataText.clear();
    }
    if (fault && fault->fault == Fault::NewToken && dreq.user)
        reply.headers.append({"x-new-token", m_users.issueToken(dreq.user->id).toLatin1()});
    finish(reply);
}

} // namespace tavo::dev
