/*
 * Sends the app's JSON and multipart requests and brings their outcome back to the caller's
 * callbacks. A request becomes a Call; startAttempt or sendMultipart builds an ApiOutgoing, lets
 * the interceptors change it, and send starts the reply with its time-outs and certificate check.
 * onReplyFinished walks the same interceptors towards handleAnswer or handleFailure. A failed JSON
 * request may be repeated once, after a shared session recovery, a clock correction or a short
 * pause. The base URL, the callbacks and the recovery state are shared without locks, so
 * everything here belongs on the client's thread.
 */
#include "net/api_client.h"

#include "store/session.h"

#include "net/api_response.h"
#include "net/certificate_pinning.h"
#include "net/fingerprint_header_interceptor.h"
#include "net/network_error_table.h"
#include "net/request_signing.h"
#include "net/response_decoding.h"
#include "net/response_decoding_interceptor.h"
#include "store/security_settings.h"
#include "net/token_refresh_interceptor.h"
#include "base/ui_presenter.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "text/localization.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslSocket>

namespace tavo {

namespace {
const QString kTag = QStringLiteral("HTTP");
// handleFailure compares a request's path with this one exactly, so that a 401 to the sign-in
// itself does not start another sign-in.
const QString kLoginPath = QStringLiteral("app/user/login");

// A static inside a function is set up at first use, so the settings are not read during static
// initialisation, when their own data might not exist yet. The accessors below follow the same
// pattern.
QString& baseUrlStore()
{
    static QString url = SecuritySettings::current().productionBaseUrl;
    return url;
}

ApiClient::ReLoginCallback& reLogin()
{
    static ApiClient::ReLoginCallback cb;
    return cb;
}

std::function<void()>& sessionEnded()
{
    static std::function<void()> cb;
    return cb;
}

bool& verboseTrace()
{
    static bool on = false;
    return on;
}

// Plain HTTP is for the development server on this machine only: the bearer token and the
// signature never cross a network in the clear.
bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not a literal address parses to a null address and is refused; no name
    // lookup is made.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Refused for its size: not worth a repeat, and the server is reachable.
ApiError bodyTooLargeError()
{
    ApiError e;
    e.code = ApiErrorCode::Exception;
    e.message = localizeText(bodyTooLargeMessage());
    return e;
}

// A 2xx answer whose body is not a JSON document (bad compression, malformed UTF-8, an HTML page,
// a cut-off text): a failure, never raw bytes handed on as data.
ApiError undecodableBodyError(const QByteArray& raw)
{
    ApiError e;
    e.code = ApiErrorCode::Exception;
    e.message = localizeText(QStringLiteral("服务器返回的数据格式不正确"));
    // Keeps at most the first 64 KB, so an error that is passed around does not hold on to a large
    // body.
    e.rawData = raw.left(64 * 1024);
    return e;
}

// The connection errors form one block of codes with ConnectionFailed at its low end and
// ConnectTimeout at its high end. A new code placed between them also marks the client as
// disconnected in handleFailure and becomes repeatable in reportFailure.
bool isConnectionCode(std::int64_t code)
{
    return code <= ApiErrorCode::ConnectTimeout && code >= ApiErrorCode::ConnectionFailed;
}

QByteArray verbOf(NWMethod m)
{
    switch (m) {
    case NWMethod::GET: return "GET";
    case NWMethod::POST: return "POST";
    case NWMethod::DELETE: return "DELETE";
    case NWMethod::PUT: return "PUT";
    }
    return "GET";
}

#ifndef NDEBUG
// Secrets never reach the trace, not even at the verbose level.
Json masked(const Json& v)
{
    // Keys are compared whole, at any depth: {"user":{"pwd":"x","name":"y"}} is logged as
    // {"user":{"pwd":"***","name":"y"}}. A secret under a new key has to be added here before it
    // is masked.
    static const char* const secretKeys[] = {"password", "pwd", "oldPassword", "newPassword", "code", "token", "secret"};
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool secret = false;
            for (const char* k : secretKeys)
                secret = secret || it.key() == k;
            out[it.key()] = secret ? Json("***") : masked(it.value());
        }
        return out;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v)
            out.push_back(masked(e));
        return out;
    }
    return v;
}
#endif
} // namespace

// The part of a Call that a form upload adds. Its presence is what sends the outcome to
// finishMultipart instead of the JSON callbacks, and delivered lets just one outcome through.
struct ApiClient::Multipart {
    ApiMultipartOptions options;
    QByteArray contentType;
    bool delivered = false;
};

// One attempt at a request. The reply's handlers, the timers and the recovery's waiters hold it by
// shared pointer, so it lives as long as something is still pending. A second attempt is a copy
// with attempt set to 1, made by repeat.
struct ApiClient::Call {
    NWMethod method = NWMethod::GET;
    QString path;
    ApiRequestOptions options;
    int attempt = 0;
    QPointer<QObject> context;
    bool hasContext = false;
    bool overlayActive = false;
    QString sentToken;
    bool completed = false;
    // onError has run for this attempt: a failure after that is logged, never reported again.
    bool errorReported = false;
    // Monotonic time by which the exchange and its transport repeat must be over; -1 until the
    // first send. A repeat after an answer (session or clock recovery) starts afresh.
    std::int64_t deadlineAt = -1;
    // Set for a multipart POST (sendMultipart), whose outcome goes to its own callbacks.
    std::shared_ptr<Multipart> multipart;

    // A call without a context counts as alive for good. With one, the QPointer turns null when
    // the object is destroyed, and the caller's callbacks are then skipped; hasContext tells that
    // case from a context that was not given.
    bool alive() const { return !hasContext || context; }
};

// The state of one reply, shared by the handlers set up in send and read by onReplyFinished. The
// timer ids are 0 when nothing is running. timedOut, tlsRefused and tooLarge record why we
// aborted, which Qt's error code alone would not tell.
struct ApiClient::Exchange {
    enum class Phase { Connect, Send, Receive } phase = Phase::Connect;
    std::uint64_t timer = 0;
    std::optional<TransportKind> timedOut;
    std::uint64_t deadline = 0;
    bool tlsRefused = false;
    bool tooLarge = false;
    bool certificateChecked = false;
    bool hasBody = false;
};

void logErrorWithTag(const QString& text, const QString& tag)
{
    Log::error(tag, text);
}

QString encodeQueryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A string goes out bare, since dumping it as JSON would put quotes around it. Objects and
// whatever else has no plain text form are sent as their JSON text.
QString queryValueText(const Json& value)
{
    if (value.is_string())
        return json::qs(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto t = json::asText(value))
        return *t;
    return json::dump(value);
}

// An array repeats its key and null values are left out, so {"a":["x",null,"y"],"b":null} becomes
// a=x&a=y. Anything but an object, or an object with nothing to send, gives an empty string, and
// startAttempt then adds no question mark.
QByteArray buildQueryString(const Json& query)
{
    if (!query.is_object())
        return {};
    QByteArray out;
    auto add = [&out](const std::string& key, const Json& v) {
        if (v.is_null())
            return;
        if (!out.isEmpty())
            out += '&';
        out += encodeQueryValue(json::qs(key)).toLatin1() + '=' + encodeQueryValue(queryValueText(v)).toLatin1();
    };
    for (auto it = query.begin(); it != query.end(); ++it) {
        if (it.value().is_array()) {
            for (const Json& e : it.value())
                add(it.key(), e);
        } else {
            add(it.key(), it.value());
        }
    }
    return out;
}

namespace {
// Quotes, line breaks and percent signs of a header parameter percent-encoded, as browsers send
// form field and file names.
QByteArray headerParameter(const QString& value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// A media type as a header value: printable ASCII only, else none.
QByteArray mediaTypeValue(const QString& type)
{
    // A line break falls below 0x20, so such a value yields no type at all rather than ending the
    // header line early inside a part.
    for (const QChar c : type)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return {};
    return type.toLatin1();
}
} // namespace

// The boundary comes without its leading dashes, which are added here: each part opens with "--" +
// boundary, and the end mark carries two more dashes behind it. The data goes in as raw bytes, so
// the boundary must not occur in it.
QByteArray buildMultipartBody(const QList<MultipartField>& fields, const QByteArray& boundary)
{
    QByteArray body;
    for (const MultipartField& f : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + headerParameter(f.name) + '"';
        // A field without a file name is written as a plain form value, with no filename
        // parameter.
        if (!f.fileName.isEmpty())
            body += "; filename=\"" + headerParameter(f.fileName) + '"';
        body += "\r\n";
        if (const QByteArray type = mediaTypeValue(f.contentType); !type.isEmpty())
            body += "Content-Type: " + type + "\r\n";
        body += "\r\n";
        body += f.data;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

// Puts exactly one slash at the seam when each side has at most one there: "x/" and "/a", "x" and
// "/a", "x/" and "a", and "x" and "a" all give "x/a".
QString ApiClient::joinUrl(const QString& base, const QString& path)
{
    const bool baseSlash = base.endsWith(QLatin1Char('/'));
    const bool pathSlash = path.startsWith(QLatin1Char('/'));
    if (baseSlash && pathSlash)
        return base + path.mid(1);
    if (baseSlash || pathSlash)
        return base + path;
    return base + QLatin1Char('/') + path;
}

ApiClient& ApiClient::instance()
{
    // Lives until the process ends.
    static ApiClient* client = new ApiClient();
    return *client;
}

ApiClient::ApiClient()
{
    m_certificateCheck = checkServerCertificate;
    buildChain();
}

namespace {

bool& shutDownFlag()
{
    static bool down = false;
    return down;
}

// The managers made for plain web resources, stopped with the client's own.
QList<QPointer<QNetworkAccessManager>>& extraManagers()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

// A program that never calls shutDownNetwork (a test) still stops the threads before the
// application object is gone.
void registerShutDown()
{
    static bool registered = false;
    // qAddPostRoutine adds an entry at each call, and this runs for each manager made, hence the
    // flag.
    if (!registered) {
        registered = true;
        qAddPostRoutine(&ApiClient::shutDownNetwork);
    }
}

} // namespace

// Made at first use, so a client that sends nothing starts no network machinery.
QNetworkAccessManager& ApiClient::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        registerShutDown();
    }
    return *m_network;
}

// Built once and kept. With an empty list of authorities a server certificate fails Qt's own
// verification, which raises sslErrors; the handler in send then decides by m_certificateCheck
// alone. Adding authorities here would move that decision to the encrypted handler.
const QSslConfiguration& ApiClient::sslConfiguration() const
{
    if (!m_ssl) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({}); // also stops on-demand loading of the system roots
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_ssl = std::move(ssl);
    }
    return *m_ssl;
}

// For requests that do not go through this client's hooks. The parent owns the manager; the list
// holds just a QPointer, which turns null if the parent deletes it first.
QNetworkAccessManager* ApiClient::createNetworkManager(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    extraManagers().append(manager);
    registerShutDown();
    return manager;
}

void ApiClient::shutDownNetwork()
{
    if (shutDownFlag())
        return;
    // Set before anything is deleted, so a request started while the managers go down returns at
    // once in startAttempt or sendMultipart. It is not cleared again, and such a request gets no
    // callback.
    shutDownFlag() = true;
    // Deleting a manager quits its thread and waits for it; its replies go with it.
    ApiClient& client = instance();
    delete client.m_network;
    client.m_network = nullptr;
    // An entry whose manager is already gone yields null, which delete ignores.
    for (const QPointer<QNetworkAccessManager>& m : std::as_const(extraManagers()))
        delete m.data();
    extraManagers().clear();
}

bool ApiClient::networkShutDown() { return shutDownFlag(); }

// The order matters: onRequest runs down this list, so signing comes last and sees the headers the
// others have set. onResponse and onError run in the same order, so decoding comes first and the
// later hooks meet an answer it has already worked on.
void ApiClient::buildChain()
{
    m_signing = std::make_shared<RequestSigningInterceptor>(SecuritySettings::current().signingKey);
    m_interceptors = {
        std::make_shared<ResponseDecodingInterceptor>(this),
        std::make_shared<FingerprintHeaderInterceptor>(),
        std::make_shared<TokenRefreshInterceptor>(),
        m_signing,
    };
}

void ApiClient::resetForTests()
{
    buildChain();
    m_certificateCheck = checkServerCertificate;
    m_timeouts = Timeouts{};
    m_connected.setValue(true);
    // A repeat waiting in reportFailure remembers the generation it was planned in and does
    // nothing once the number has moved on.
    ++m_generation;
    m_recoveryRunning = false;
    m_recoveryFrom.clear();
    // The waiters are dropped without being called, so requests parked behind a recovery get no
    // callback after a reset.
    m_recoveryWaiters.clear();
    reLogin() = {};
    sessionEnded() = {};
    baseUrlStore() = SecuritySettings::current().productionBaseUrl;
    if (m_network) {
        // Closes kept-alive connections, so the next request opens a new one instead of reusing
        // one to the previous server.
        m_network->clearConnectionCache();
        m_network->clearAccessCache();
    }
}

QString ApiClient::baseUrl() { return baseUrlStore(); }

void ApiClient::setBaseUrl(const QString& url)
{
    // The trailing slash is an invariant that startAttempt relies on: it appends the path to the
    // base URL with nothing in between.
    baseUrlStore() = url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

void ApiClient::setReLoginCallback(ReLoginCallback callback) { reLogin() = std::move(callback); }
bool ApiClient::hasReLoginCallback() { return bool(reLogin()); }
void ApiClient::setSessionEndedCallback(std::function<void()> callback) { sessionEnded() = std::move(callback); }
void ApiClient::setVerboseTrace(bool on) { verboseTrace() = on; }

void ApiClient::insertInterceptor(int index, std::shared_ptr<ApiInterceptor> interceptor)
{
    if (!interceptor)
        return;
    // An index out of range is moved to the nearest end: -3 inserts at the front, and 99 in a list
    // of four appends. Requests whose reply is already being handled keep the chain they started
    // with.
    m_interceptors.insert(std::clamp<qsizetype>(index, 0, m_interceptors.size()), std::move(interceptor));
}

void ApiClient::request(NWMethod method, const QString& path, ApiRequestOptions options)
{
    auto call = std::make_shared<Call>();
    call->method = method;
    call->path = path;
    call->context = options.context;
    // Read before options is moved from in the lines below, as are the fields sendMultipart
    // copies.
    call->hasContext = options.context != nullptr;
    call->options = std::move(options);
    startAttempt(call);
}

void ApiClient::sendMultipart(const QString& path, ApiMultipartOptions options)
{
    if (networkShutDown())
        return;
    auto call = std::make_shared<Call>();
    call->method = NWMethod::POST;
    call->path = path;
    call->context = options.context;
    call->hasContext = options.context != nullptr;
    // A form is sent once: its failures go to its own callbacks, before the session recovery and
    // the repeat are reached, and no toast is shown.
    call->options.retry = false;
    call->options.showError = false;
    call->options.receiveTimeoutMs = options.receiveTimeoutMs;
    call->options.sendTimeoutMs = options.sendTimeoutMs;
    call->multipart = std::make_shared<Multipart>();
    call->multipart->options = std::move(options);
    try {
        const ApiMultipartOptions& o = call->multipart->options;
        auto out = std::make_shared<ApiOutgoing>();
        out->method = NWMethod::POST;
        out->path = path;
        out->headers = buildDefaultHeaders();
        for (auto it = o.headers.cbegin(); it != o.headers.cend(); ++it)
            out->setHeader(it.key(), it.value());
        // The boundary and its media type are the form's own.
        for (qsizetype i = out->headers.size() - 1; i >= 0; --i)
            if (out->headers[i].first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
                out->headers.removeAt(i);
        const QString auth = out->header(QStringLiteral("Authorization"));
        call->sentToken = auth.startsWith(QLatin1String("Bearer ")) ? auth.mid(7) : QString();
        out->url = QUrl::fromEncoded(joinUrl(baseUrl(), path).toUtf8());
        const QString scheme = out->url.scheme().toLower();
        if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackHost(out->url.host()))) {
            ApiError refused;
            refused.code = ApiErrorCode::TlsFailed;
            refused.message = localizeText(QStringLiteral("安全校验未通过：未加密的连接只允许用于本机开发服务器"));
            Log::error(kTag, QStringLiteral("[%1] refused to send over plain HTTP to %2 (%3)")
                                 .arg(refused.code).arg(out->url.host(), path));
            finishMultipart(call, [refused](Multipart& m) {
                if (m.options.onTransportFailure)
                    m.options.onTransportFailure(refused);
            });
            return;
        }
        // The random part is a 64-bit number in hex, up to 16 digits, which makes a match inside
        // the form's data practically impossible.
        const QByteArray boundary = "----TavoFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        call->multipart->contentType = "multipart/form-data; boundary=" + boundary;
        out->body = buildMultipartBody(o.fields, boundary);
        out->hasBody = true;
        for (const auto& i : m_interceptors)
            i->onRequest(*out);
        send(call, out);
    } catch (const std::exception& e) {
        handleException(call, QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(call, QStringLiteral("未知异常"));
    }
}

// The single exit of a form upload. The flag is set before the callback runs, so a callback that
// throws is logged and a second outcome, whatever its cause, is not delivered. With the context
// gone the callback is skipped, but the call is still completed.
void ApiClient::finishMultipart(const CallPtr& call, const std::function<void(Multipart&)>& deliver)
{
    Multipart& m = *call->multipart;
    if (!m.delivered && call->alive()) {
        m.delivered = true;
        try {
            deliver(m);
        } catch (const std::exception& e) {
            Log::error(kTag, QStringLiteral("Exception: ") + QString::fromUtf8(e.what()) + QStringLiteral("\n(") + call->path
                                 + QLatin1Char(')'));
        } catch (...) {
            Log::error(kTag, QStringLiteral("Exception in a multipart callback (") + call->path + QLatin1Char(')'));
        }
    }
    complete(call);
}

// Builds and sends one attempt; repeat comes back here with a copy of the call. Headers, token and
// signature are made afresh each time, so a second attempt picks up a new token or a corrected
// clock.
void ApiClient::startAttempt(const CallPtr& call)
{
    if (networkShutDown())
        return;
    try {
        const ApiRequestOptions& o = call->options;
        if (!o.loadingText.isEmpty()) {
            showLoadingOverlay(o.loadingText);
            call->overlayActive = true;
        }

        auto out = std::make_shared<ApiOutgoing>();
        out->method = call->method;
        out->path = call->path;
        out->attempt = call->attempt;
        out->headers = buildDefaultHeaders();
        // The caller's headers come after the defaults, so they can replace one, for instance with
        // an empty value, which send leaves out.
        for (auto it = o.headers.cbegin(); it != o.headers.cend(); ++it)
            out->setHeader(it.key(), it.value());
        // Remembers the token this attempt really carries: "Bearer abc" gives "abc".
        // recoverSession compares it with the session's token to see whether the request went out
        // with an outdated one.
        const QString auth = out->header(QStringLiteral("Authorization"));
        call->sentToken = auth.startsWith(QLatin1String("Bearer ")) ? auth.mid(7) : QString();

        QByteArray target = (baseUrl() + call->path).toUtf8();
        const QByteArray query = buildQueryString(o.query);
        // A path may bring a query of its own: "a?x=1" with y=2 becomes "a?x=1&y=2".
        if (!query.isEmpty())
            target += (target.contains('?') ? '&' : '?') + query;
        out->url = QUrl::fromEncoded(target);
        const QString scheme = out->url.scheme().toLower();
        if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackHost(out->url.host()))) {
            ApiError refused;
            refused.code = ApiErrorCode::TlsFailed;
            refused.message = localizeText(QStringLiteral("安全校验未通过：未加密的连接只允许用于本机开发服务器"));
            Log::error(kTag, QStringLiteral("[%1] refused to send over plain HTTP to %2 (%3)")
                                 .arg(refused.code).arg(out->url.host(), call->path));
            reportFailure(call, refused);
            return;
        }
        // No body and an empty JSON body are different things: {} is sent as two bytes, while a
        // missing body leaves hasBody false.
        if (o.body) {
            out->body = json::dumpBytes(*o.body);
            out->hasBody = true;
        }
        // The verbose trace shows the body as a JSON value: with it on, the data comes as one too.
        const bool dataKind = o.expect == ApiExpect::List || o.expect == ApiExpect::Map || o.expect == ApiExpect::Any;
        // Asks the decoding hook to read the data straight into its parsed form, which then
        // arrives in handleAnswer as parsedData. Raw and Nothing stay on the ordinary path.
        if (o.onSuccessParsed && dataKind && (o.quiet || !verboseTrace()))
            out->readsParsedData = o.expect;

#ifndef NDEBUG
        if (verboseTrace() && !o.quiet) {
            // The query is cut from the logged URL because its values are not masked there; the
            // parameters are logged below through masked instead.
            Log::debug(QStringLiteral("HTTP | ") + out->url.toString(QUrl::RemoveQuery) + QStringLiteral(" >>> "));
            if (o.body)
                Log::debug(QStringLiteral("HTTP | body:") + json::dump(masked(*o.body)));
            if (o.query.is_object() && !o.query.empty())
                Log::debug(QStringLiteral("HTTP | params:") + json::dump(masked(o.query)));
        }
#endif

        for (const auto& i : m_interceptors)
            i->onRequest(*out);
        send(call, out);
    } catch (const std::exception& e) {
        handleException(call, QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(call, QStringLiteral("未知异常"));
    }
}

// Starts the exchange and watches it in three phases, connect, send and receive, with one timer
// that is restarted as the phase moves on or makes progress. A second timer limits the exchange as
// a whole. The outcome arrives in onReplyFinished, also after an abort.
void ApiClient::send(const CallPtr& call, const std::shared_ptr<ApiOutgoing>& out)
{
    QNetworkRequest req(out->url);
    for (const auto& h : out->headers) {
        // An empty value means "send none" (sign-in goes without a token).
        if (h.second.isEmpty())
            continue;
        req.setRawHeader(h.first.toUtf8(), h.second.toUtf8());
    }
    // Setting this header by hand turns off Qt's own decompression. Bodies therefore reach
    // onReplyFinished as the server sent them, possibly compressed, and have to be decoded in the
    // hooks.
    req.setRawHeader("Accept-Encoding", "gzip, deflate, br");
    if (call->multipart)
        req.setHeader(QNetworkRequest::ContentTypeHeader, call->multipart->contentType);
    else if (out->hasBody)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // HTTP/1.1 keeps the phases of an exchange visible to our time-outs.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect would carry the token and the signature to a host nobody checked: a 3xx is an error.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Plain HTTP (the development server on this machine) needs no TLS set-up, nor its backend.
    if (out->url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        req.setSslConfiguration(sslConfiguration());

    QNetworkAccessManager& net = network();
    QNetworkReply* reply = nullptr;
    switch (out->method) {
    case NWMethod::GET:
        // get() and deleteResource() are called without a body, so a GET or DELETE that has one is
        // sent under its verb as a custom request.
        reply = out->hasBody ? net.sendCustomRequest(req, "GET", out->body) : net.get(req);
        break;
    case NWMethod::POST: reply = net.post(req, out->body); break;
    case NWMethod::PUT: reply = net.put(req, out->body); break;
    case NWMethod::DELETE:
        reply = out->hasBody ? net.sendCustomRequest(req, verbOf(out->method), out->body) : net.deleteResource(req);
        break;
    }

    auto ex = std::make_shared<Exchange>();
    // An empty body counts as none here: there is no upload progress to wait for, so the send
    // phase is skipped.
    ex->hasBody = out->hasBody && !out->body.isEmpty();
    const int receiveMs = call->options.receiveTimeoutMs.value_or(m_timeouts.receiveMs);
    const int sendMs = call->options.sendTimeoutMs.value_or(m_timeouts.sendMs);
    // Replaces the running phase timer. The kind is stored before abort() because abort() makes
    // the reply finish, and onReplyFinished reads it to tell a time-out from another cancelled
    // request.
    auto arm = [reply, ex](std::int64_t ms, TransportKind kind) {
        if (ex->timer)
            Clock::instance().cancel(ex->timer);
        ex->timer = Clock::instance().singleShot(ms, reply, [reply, ex, kind]() {
            ex->timer = 0;
            if (reply->isFinished())
                return;
            ex->timedOut = kind;
            reply->abort();
        });
    };
    auto enterReceive = [ex, arm, receiveMs]() {
        ex->phase = Exchange::Phase::Receive;
        arm(receiveMs, TransportKind::ReceiveTimeout);
    };
    // Does something just once, on the first sign that the connection stands: the handshake's end
    // over HTTPS, or the first request or upload signal over plain HTTP, which has no handshake.
    // Later calls find the phase changed and return.
    auto leaveConnect = [ex, arm, enterReceive, sendMs]() {
        if (ex->phase != Exchange::Phase::Connect)
            return;
        if (ex->hasBody) {
            ex->phase = Exchange::Phase::Send;
            arm(sendMs, TransportKind::SendTimeout);
        } else {
            enterReceive();
        }
    };
    arm(m_timeouts.connectMs, TransportKind::ConnectTimeout);
    // The phase timers restart on progress, so a server trickling a byte at a time would never
    // time out: the whole call also has a deadline, the sum of the phase limits, which the
    // automatic repeat shares rather than starting its own.
    const std::int64_t now = Clock::instance().monotonicMs();
    // With limits of 10, 20 and 30 seconds the deadline lies 60 seconds after the first send. If
    // that attempt fails after 12 seconds, the repeat starts one second later and has the
    // remaining 47.
    if (call->deadlineAt < 0)
        call->deadlineAt = now + m_timeouts.connectMs + sendMs + receiveMs;
    ex->deadline = Clock::instance().singleShot(std::max<std::int64_t>(0, call->deadlineAt - now), reply,
                                                [reply, ex]() {
                                                    ex->deadline = 0;
                                                    if (reply->isFinished())
                                                        return;
                                                    ex->timedOut = TransportKind::ReceiveTimeout;
                                                    reply->abort();
                                                });

    connect(reply, &QNetworkReply::encrypted, reply, [this, reply, ex, leaveConnect]() {
        // With no trusted roots the check runs from sslErrors; should a handshake ever pass
        // without one, the pin still decides.
        if (!ex->certificateChecked) {
            ex->certificateChecked = true;
            const QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
            bool ok = false;
            try {
                // A missing check or certificate counts as a refusal, as does a check that throws.
                // The port falls back to 443 when the URL names none.
                ok = m_certificateCheck && !leaf.isNull()
                    && m_certificateCheck(leaf.toDer(), reply->url().host(), reply->url().port(443));
            } catch (...) {
                ok = false;
            }
            if (!ok) {
                ex->tlsRefused = true;
                reply->abort();
                return;
            }
        }
        leaveConnect();
    });
    connect(reply, &QNetworkReply::sslErrors, reply, [this, reply, ex](const QList<QSslError>&) {
        // Tells the encrypted handler, which runs later in the same handshake, that the decision
        // has been made.
        ex->certificateChecked = true;
        const QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
        bool ok = false;
        try {
            ok = m_certificateCheck && !leaf.isNull()
                && m_certificateCheck(leaf.toDer(), reply->url().host(), reply->url().port(443));
        } catch (...) {
            ok = false;
        }
        if (ok) {
            // Has to be called while this signal is being handled; afterwards the handshake has
            // already failed. The certificate check must therefore answer at once and cannot be
            // made asynchronous.
            reply->ignoreSslErrors();
        } else {
            // Nothing more goes to a server the pin refused, not even the request line.
            ex->tlsRefused = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::uploadProgress, reply, [ex, arm, leaveConnect, enterReceive, sendMs](qint64 sent, qint64 total) {
        // Qt may also report progress with nothing sent, which says nothing about the connection.
        if (sent <= 0)
            return;
        leaveConnect();
        if (ex->phase != Exchange::Phase::Send)
            return;
        // With a known total the last bytes start the wait for the answer; until then each report
        // restarts the send timer.
        if (total > 0 && sent >= total)
            enterReceive();
        else
            arm(sendMs, TransportKind::SendTimeout);
    });
    // Qt reports the request as sent once its headers are out; a body is done when the upload
    // progress reaches its total.
    connect(reply, &QNetworkReply::requestSent, reply, [ex, enterReceive, leaveConnect]() {
        if (ex->hasBody)
            leaveConnect();
        else if (ex->phase != Exchange::Phase::Receive)
            enterReceive();
    });
    // Headers or data can arrive before the upload is seen to be complete, for instance when the
    // server refuses a request early. The exchange then goes straight to the receive phase.
    auto onData = [ex, arm, enterReceive, receiveMs]() {
        if (ex->phase != Exchange::Phase::Receive)
            enterReceive();
        else
            arm(receiveMs, TransportKind::ReceiveTimeout);
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, onData);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, ex, onData](qint64 received, qint64) {
        // Stops at the limit while the data is still coming in, instead of collecting the whole
        // body first. The flag keeps further progress reports from aborting twice.
        if (received > kMaxBodyBytes && !ex->tooLarge) {
            ex->tooLarge = true;
            reply->abort();
            return;
        }
        onData();
    });
    connect(reply, &QNetworkReply::finished, this, [this, call, out, reply, ex]() {
        // Both timers hold the reply, which is deleted soon after this, so they are cancelled
        // before the outcome is handled.
        for (std::uint64_t* t : {&ex->timer, &ex->deadline}) {
            if (*t)
                Clock::instance().cancel(*t);
            *t = 0;
        }
        onReplyFinished(call, out, reply, ex);
    });
}

void ApiClient::onReplyFinished(const CallPtr& call, const std::shared_ptr<ApiOutgoing>& out, QNetworkReply* reply,
                                const std::shared_ptr<Exchange>& ex)
{
    reply->deleteLater();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 0 stands for no HTTP answer at all, as after a failed connection; the code below uses status
    // > 0 to tell the two apart.
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto& h : reply->rawHeaderPairs())
        headers.append({h.first, h.second});
    // An aborted reply may already be closed, and reading a closed device gives no data, just a
    // warning.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QNetworkReply::NetworkError error = reply->error();
    // A copy of the list, because a hook may continue much later; inserting an interceptor
    // meanwhile would otherwise shift the indexes this reply counts by.
    const QList<std::shared_ptr<ApiInterceptor>> chain = m_interceptors;

    // Comes before the classification, since our own abort() would look like a cancelled request
    // there.
    if (ex->tooLarge) {
        Log::error(kTag, QStringLiteral("answer of %1 passed %2 bytes, aborted").arg(call->path).arg(kMaxBodyBytes));
        reportFailure(call, bodyTooLargeError());
        return;
    }

    // The status is tested as well as the error: redirects are not followed, so a 302 can finish
    // without a network error and still has to be treated as a failure.
    if (!ex->timedOut && !ex->tlsRefused && error == QNetworkReply::NoError && status >= 200 && status <= 299) {
        auto answer = std::make_shared<ApiAnswer>();
        answer->status = status;
        answer->headers = headers;
        answer->rawBody = body;
        answer->request = out;
        runResponseHooks(call, chain, 0, answer);
        return;
    }

    const FailureClass cls = classifyNetworkError(error, status, ex->timedOut, ex->tlsRefused);
    auto failure = std::make_shared<TransportFailure>();
    failure->kind = cls.kind;
    failure->underlying = cls.underlying;
    failure->underlyingText = reply->errorString();
    // The failure's own message: a refused status in the HTTP layer's words, or what the TLS layer
    // said. A socket failure keeps none, so it reads as the interrupted connection it is.
    if (cls.kind == TransportKind::BadResponse && status > 0)
        failure->message = QStringLiteral("HTTP %1 %2")
                               .arg(status)
                               .arg(QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()))
                               .trimmed();
    else if (cls.underlying == UnderlyingError::TlsHandshake || cls.underlying == UnderlyingError::Other)
        failure->message = reply->errorString();
    failure->hasAnswer = status > 0;
    failure->httpStatus = status;
    failure->reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    failure->headers = headers;
    failure->body = body;
    runErrorHooks(call, chain, 0, failure);
}

// Gives the answer to one hook at a time, together with a continuation that moves on to the next
// index. A hook may call it at once or later, and if it does not call it the request gets no
// outcome. The catch covers what the hook throws before returning; handleAnswer has its own
// because it may run when this frame is long gone.
void ApiClient::runResponseHooks(const CallPtr& call, const QList<std::shared_ptr<ApiInterceptor>>& chain, int index,
                                 const std::shared_ptr<ApiAnswer>& answer)
{
    if (index >= chain.size()) {
        handleAnswer(call, answer);
        return;
    }
    try {
        chain[index]->onResponse(answer, [this, call, chain, index, answer]() { runResponseHooks(call, chain, index + 1, answer); });
    } catch (const std::exception& e) {
        handleException(call, QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(call, QStringLiteral("未知异常"));
    }
}

void ApiClient::runErrorHooks(const CallPtr& call, const QList<std::shared_ptr<ApiInterceptor>>& chain, int index,
                              const std::shared_ptr<TransportFailure>& failure)
{
    if (index >= chain.size()) {
        handleFailure(call, *failure);
        return;
    }
    try {
        chain[index]->onError(*failure, [this, call, chain, index, failure]() { runErrorHooks(call, chain, index + 1, failure); });
    } catch (const std::exception& e) {
        handleException(call, QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(call, QStringLiteral("未知异常"));
    }
}

void ApiClient::handleAnswer(const CallPtr& call, const std::shared_ptr<ApiAnswer>& answer)
{
    // The server answered: it is reachable, whatever the envelope says.
    m_connected.setValue(true);
    if (call->multipart) {
        if (answer->tooLarge) {
            const QString text = bodyTooLargeError().message;
            finishMultipart(call, [text](Multipart& m) {
                if (m.options.onException)
                    m.options.onException(text);
            });
            return;
        }
        // The answer is passed on without a look at its envelope or at whether its body could be
        // decoded; that is left to the form's callback.
        finishMultipart(call, [answer](Multipart& m) {
            if (m.options.onAnswer)
                m.options.onAnswer(*answer);
        });
        return;
    }
    const ApiRequestOptions& o = call->options;
    try {
        if (answer->tooLarge) {
            reportFailure(call, bodyTooLargeError());
            return;
        }
        // This path skips the envelope check below because the worker has made it already.
        if (answer->parsedData) {
            // The decoding worker read the envelope as a success and the data as the kind expected.
            json::ParsedValue data{std::move(answer->parsedData), Json()};
            if (call->alive() && o.onSuccessParsed)
                o.onSuccessParsed(std::move(data));
            finishAfterOverlay(call);
            return;
        }
        if (!answer->body) {
            // The decoding hook has logged why.
            reportFailure(call, undecodableBodyError(answer->rawBody));
            return;
        }
        Json& body = *answer->body;
#ifndef NDEBUG
        if (verboseTrace() && !o.quiet)
            Log::debug(QStringLiteral("HTTP | ") + call->path + QStringLiteral(" <<< ") + json::dump(masked(body)));
#endif
        // The data is read in place: a large answer is not copied on the UI thread.
        const ApiResponse envelope = ApiResponse::fromJsonWithoutData(body);
        // The HTTP exchange worked but the envelope reports a refusal. It goes to the caller's
        // error callback without a repeat, unlike the transport failures in handleFailure.
        if (!envelope.isSuccess()) {
            reportApiError(envelope, body, call->alive() ? reportingOnError(call) : std::function<void(const ApiError&)>(),
                           o.showError);
            finishAfterOverlay(call);
            return;
        }
        // Shared values for an answer without data: a caller expecting a list gets an empty one
        // instead of an error. Being shared, they must not be moved from, which the check of own
        // further down ensures.
        static const Json kNull;
        static const Json kEmptyList = Json::array();
        static const Json kEmptyMap = Json::object();
        const Json* data = ApiResponse::dataOf(body);
        switch (o.expect) {
        // Raw hands over the whole envelope, not just its data.
        case ApiExpect::Raw: data = &body; break;
        case ApiExpect::Nothing: data = &kNull; break;
        case ApiExpect::Any:
            if (!data)
                data = &kNull;
            break;
        case ApiExpect::List:
            if (!data)
                data = &kEmptyList;
            else if (!data->is_array())
                throw ApiFormatError(QStringLiteral("服务器返回的数据格式不正确（应为列表）"));
            break;
        case ApiExpect::Map:
            if (!data)
                data = &kEmptyMap;
            else if (!data->is_object())
                throw ApiFormatError(QStringLiteral("服务器返回的数据格式不正确（应为对象）"));
            break;
        }
        // The parsed callback takes precedence; onSuccess is called just when that one is not set.
        if (call->alive() && o.onSuccessParsed) {
            // The answer is not read again after this; the built-in empty values are copied.
            const bool own = data != &kNull && data != &kEmptyList && data != &kEmptyMap;
            o.onSuccessParsed(json::ParsedValue{nullptr, own ? std::move(const_cast<Json&>(*data)) : Json(*data)});
        } else if (call->alive() && o.onSuccess) {
            o.onSuccess(*data);
        }
        finishAfterOverlay(call);
    } catch (const std::exception& e) {
        handleException(call, QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(call, QStringLiteral("未知异常"));
    }
}

void ApiClient::handleFailure(const CallPtr& call, const TransportFailure& failure)
{
    const ApiError error = mapTransportError(failure);
    if (isConnectionCode(error.code))
        m_connected.setValue(false);
    Log::error(kTag, QStringLiteral("[%1] %2 (%3)").arg(error.code).arg(localizeText(error.message), call->path));
    if (call->multipart) {
        finishMultipart(call, [error](Multipart& m) {
            if (m.options.onTransportFailure)
                m.options.onTransportFailure(error);
        });
        return;
    }

    // Recovery is tried on the first attempt only, so a 401 to the repeated request is reported
    // instead of starting another round. Without a re-login callback the 401 is reported at once.
    if (error.code == 401 && call->path != kLoginPath && call->attempt == 0 && reLogin()) {
        // The log says what follows once the sign-in knows whether it has credentials.
        recoverSession(call, error);
        return;
    }
    // The server's wording is the sign that the signature's time was refused. The limit to the
    // first attempt keeps a clock that cannot be corrected from causing endless repeats.
    if (error.code == 403 && localizeText(error.message).contains(QLatin1String("Timestamp")) && call->attempt == 0) {
        // The error hook has already adopted the server clock from this answer's "date".
        Log::error(kTag, QStringLiteral("检测到时钟偏差导致 403，已根据 Date 响应头自愈校准，正在自动重试: ") + call->path);
        repeat(call);
        return;
    }
    reportFailure(call, error);
}

// Lets many requests share one sign-in. Say two went out with token T1 and both get a 401: the
// first starts the recovery, the second joins its waiters, and both are repeated once T2 is there.
// A third whose 401 arrives after T2 is stored is repeated right away.
void ApiClient::recoverSession(const CallPtr& call, const ApiError& error)
{
    // Another recovery already replaced the token this request went out with: just send it again.
    const QString current = Session::token();
    if (!current.isEmpty() && current != call->sentToken) {
        Log::error(kTag, QStringLiteral("重新登录成功，重试请求: ") + call->path);
        repeat(call);
        return;
    }
    // Sent with a token the running recovery obtained (the re-login's own user-record fetch): it
    // cannot wait for the recovery it belongs to.
    if (m_recoveryRunning && !call->sentToken.isEmpty() && call->sentToken != m_recoveryFrom) {
        reportFailure(call, error);
        return;
    }

    // Queued before the sign-in is started, because the callback may call done before it returns;
    // a waiter added after that would be left behind.
    m_recoveryWaiters.append([this, call, error](const QString& token) {
        if (!token.isEmpty()) {
            Log::error(kTag, QStringLiteral("重新登录成功，重试请求: ") + call->path);
            repeat(call);
        } else {
            reportFailure(call, error);
        }
    });
    if (m_recoveryRunning)
        return;
    m_recoveryRunning = true;
    m_recoveryFrom = call->sentToken;

    auto signingIn = std::make_shared<bool>(false);
    // The sign-in calls this when it really has credentials to try. done reads the same flag to
    // choose its log line, so calling it late or not at all makes the log say that no password was
    // remembered.
    auto attempting = [signingIn]() {
        if (std::exchange(*signingIn, true))
            return;
        Log::error(kTag, QStringLiteral("检测到 401！尝试自动重新登录..."));
    };
    // Ends the recovery with the new token, or an empty one for failure. A second call is ignored,
    // so a callback that has answered and then throws does no harm.
    auto done = [this, signingIn, answered = std::make_shared<bool>(false)](const QString& token) {
        if (*answered)
            return;
        *answered = true;
        if (!*signingIn)
            Log::error(kTag, QStringLiteral("检测到 401！没有记住的密码，无法自动重新登录，会话结束"));
        m_recoveryRunning = false;
        m_recoveryFrom.clear();
        // The list is emptied and the running flag cleared before the waiters are called, since a
        // waiter may send a request or start a new recovery, which would otherwise change the list
        // being walked.
        const auto waiters = std::move(m_recoveryWaiters);
        m_recoveryWaiters.clear();
        // Runs before the waiters, so the session has been declared over by the time the failures
        // reach their callers.
        if (token.isEmpty() && sessionEnded())
            sessionEnded()();
        for (const auto& w : waiters)
            w(token);
    };
    // Only the token is dropped; the record and the remembered password stay for the sign-in.
    Session::storeToken(QString());
    try {
        reLogin()(ReLogin{attempting, done});
    } catch (const std::exception& e) {
        Log::error(kTag, QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
        *signingIn = true; // said above
        done(QString());
    } catch (...) {
        *signingIn = true;
        done(QString());
    }
}

// Decides between one automatic repeat and telling the caller. For a repeat nothing is reported
// yet: neither the toast nor onError nor onFinished runs, and the second attempt brings the
// outcome.
void ApiClient::reportFailure(const CallPtr& call, const ApiError& error)
{
    if (call->multipart) {
        // Only an answer too large for the client comes here.
        const QString text = error.message;
        finishMultipart(call, [text](Multipart& m) {
            if (m.options.onException)
                m.options.onException(text);
        });
        return;
    }
    const ApiRequestOptions& o = call->options;
    removeOverlayNow(call);
    // A refused or broken connection and a 429 may pass by themselves; other failures would most
    // likely come back the same.
    const bool repeatable = isConnectionCode(error.code) || error.code == 429;
    const std::int64_t delay = error.code == 429 ? 600 : 1000;
    // A repeat that would start after the call's deadline could only time out.
    const bool timeLeft = call->deadlineAt < 0 || Clock::instance().monotonicMs() + delay < call->deadlineAt;
    // With 800 ms left before the deadline, a connection failure, which waits 1000 ms, is reported
    // now, while a 429, which waits 600 ms, is still repeated.
    if (repeatable && o.retry && call->attempt == 0 && timeLeft) {
        // A reset (tests) drops the repeats still waiting, so none reaches the next server.
        Clock::instance().singleShot(delay, this, [this, call, generation = m_generation]() {
            if (generation == m_generation)
                repeat(call, true);
        });
        return;
    }
    try {
        if (o.showError)
            showApiErrorToast(error);
        if (call->alive() && o.onError)
            reportingOnError(call)(error);
        complete(call);
    } catch (const std::exception& e) {
        handleException(call, QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(call, QStringLiteral("未知异常"));
    }
}

// Wraps the caller's callback so that the flag is set before it runs. If the callback then throws,
// handleException sees the flag and does not call it a second time.
std::function<void(const ApiError&)> ApiClient::reportingOnError(const CallPtr& call)
{
    if (!call->options.onError)
        return {};
    return [call](const ApiError& error) {
        call->errorReported = true;
        call->options.onError(error);
    };
}

// Where exceptions from hooks, parsing and the caller's callbacks end up. One thrown by a success
// callback is reported through onError like any other failure, so a caller can see both callbacks
// for the same request.
void ApiClient::handleException(const CallPtr& call, const QString& text)
{
    Log::error(kTag, QStringLiteral("Exception: ") + text + QStringLiteral("\n(") + call->path + QLatin1Char(')'));
    if (call->multipart) {
        finishMultipart(call, [text](Multipart& m) {
            if (m.options.onException)
                m.options.onException(text);
        });
        return;
    }
    if (call->errorReported) {
        // It came from the caller's own error callback: the failure was reported already.
        removeOverlayNow(call);
        complete(call);
        return;
    }
    ApiError error;
    error.code = ApiErrorCode::Exception;
    error.message = text;
    const ApiRequestOptions& o = call->options;
    try {
        if (o.showError)
            showApiErrorToast(error);
        if (call->alive() && o.onError)
            reportingOnError(call)(error);
    } catch (const std::exception& e) {
        Log::error(kTag, QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Log::error(kTag, QStringLiteral("Exception in an error callback"));
    }
    removeOverlayNow(call);
    complete(call);
}

// Sends the call a second time as a copy. The first one is marked completed, so that onFinished
// runs once for the request as a whole, after the second attempt. If the context has gone in the
// meantime, nothing is sent and just the overlay is cleared away.
void ApiClient::repeat(const CallPtr& call, bool keepDeadline)
{
    if (!call->alive()) {
        removeOverlayNow(call);
        complete(call);
        return;
    }
    auto next = std::make_shared<Call>(*call);
    // Closes the ways to a further repeat: the 401, the 403 and the pause in reportFailure all
    // require attempt 0.
    next->attempt = 1;
    next->completed = false;
    next->errorReported = false;
    if (!keepDeadline)
        next->deadlineAt = -1;
    call->overlayActive = false; // the repeat shows and removes it from now on
    call->completed = true;
    startAttempt(next);
}

// An answered call keeps its overlay for another half second, and onFinished waits until it is
// gone. Failures that reach reportFailure or handleException remove it at once instead.
void ApiClient::finishAfterOverlay(const CallPtr& call)
{
    if (!call->overlayActive) {
        complete(call);
        return;
    }
    Clock::instance().singleShot(500, this, [this, call]() {
        removeOverlayNow(call);
        complete(call);
    });
}

void ApiClient::removeOverlayNow(const CallPtr& call)
{
    if (!call->overlayActive)
        return;
    // Cleared first, so the overlay of one call is dismissed once even when several ways out pass
    // through here.
    call->overlayActive = false;
    dismissLoadingOverlay(call->options.loadingText);
}

// The common end of a call, reached from several paths; the flag lets onFinished run once. An
// exception from it is logged and goes no further, since no outcome is left to report.
void ApiClient::complete(const CallPtr& call)
{
    if (call->completed)
        return;
    call->completed = true;
    if (call->alive() && call->options.onFinished) {
        try {
            call->options.onFinished();
        } catch (...) {
            Log::error(kTag, QStringLiteral("Exception in a completion callback"));
        }
    }
}

} // namespace tavo
