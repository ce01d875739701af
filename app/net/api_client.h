#pragma once
// The one HTTP client through which the app reaches the API server. request() signs, sends,
// decodes and unwraps a call and reports its outcome through the caller's callbacks; around that
// it shows the loading overlay, repeats a failed call once, recovers an expired session (401) and
// a rejected timestamp (403), and keeps the app-wide server-connection state.
#include "net/api_error.h"
#include "net/api_interceptor.h"
#include "base/json_reader.h"
#include "base/value_notifier.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavo {

class RequestSigningInterceptor;

struct ApiRequestOptions {
    Json query;                      // object of query parameters; values are percent-encoded
    std::optional<Json> body;        // sent as JSON
    QHash<QString, QString> headers; // laid over the defaults; an empty "Authorization" sends no token
    std::function<void(const Json& data)> onSuccess;
    // In place of onSuccess, for large answers that go on to a worker: the data straight from the
    // document the decoding worker parsed (no JSON value is built for it) when the answer is a
    // success whose data is of the kind expected (List, Map or Any), else the data as a JSON value
    // moved out of the answer. The envelope is read by the same rules either way.
    std::function<void(json::ParsedValue&& data)> onSuccessParsed;
    std::function<void(const ApiError&)> onError;
    bool showError = true;           // warning toast on failure
    QString loadingText;             // non-empty: the loading overlay shows it while the call runs
    bool quiet = false;              // no verbose trace of this call
    bool retry = true;               // one repeat after a transport failure or a 429
    std::optional<int> receiveTimeoutMs;
    std::optional<int> sendTimeoutMs;
    QObject* context = nullptr;      // when it is gone, no callback of this call runs
    ApiExpect expect = ApiExpect::Any;
    // Runs once the outcome has been reported (and the loading overlay is gone).
    std::function<void()> onFinished;
};

// One field of a multipart/form-data body; a file field has a file name and a media type.
struct MultipartField {
    QString name;
    QByteArray data;
    QString fileName;    // empty: a plain value
    QString contentType; // empty: none sent
};

// A multipart POST through the client's chain: signed like every call, its answer decoded, its
// certificate and fingerprint headers checked and a fresh token adopted; the connection state
// follows it. It is never repeated, never shows a toast or the loading overlay, and leaves the
// reading of the envelope to the caller. Exactly one of the three callbacks runs (none once the
// context is gone).
struct ApiMultipartOptions {
    QList<MultipartField> fields;
    QHash<QString, QString> headers; // laid over the defaults, as for request()
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    QObject* context = nullptr;
    // An answer with an accepted status after the response hooks: its body is decoded (nothing
    // when it could not be, decodeError says why).
    std::function<void(const ApiAnswer& answer)> onAnswer;
    // A failed exchange, mapped by mapTransportError.
    std::function<void(const ApiError& error)> onTransportFailure;
    // Anything else that stopped it (a hook threw, an answer too large, a refused address).
    std::function<void(const QString& text)> onException;
};

// The multipart body of the fields between boundaries; a quote or line break in a name or file
// name is percent-encoded, so no value can end its header early.
QByteArray buildMultipartBody(const QList<MultipartField>& fields, const QByteArray& boundary);

class ApiClient : public QObject {
    Q_OBJECT
public:
    // The pinning decision on the leaf certificate of a TLS connection; true lets it proceed.
    // checkServerCertificate unless a test installs another.
    using CertificateCheck = std::function<bool(const QByteArray& der, const QString& host, int port)>;
    // What a sign-in after a 401 reports: signingIn once it has credentials and sends the sign-in
    // (never when there is nothing to sign in with), then done with the new token (empty when it
    // failed or did not happen).
    struct ReLogin {
        std::function<void()> signingIn;
        std::function<void(const QString& token)> done;
    };
    using ReLoginCallback = std::function<void(ReLogin reLogin)>;

    struct Timeouts {
        int connectMs = 10000;
        int sendMs = 15000;
        int receiveMs = 15000;
    };

    // Index of the certificate-fingerprint hook in the chain (after decoding, before token refresh).
    static constexpr int kFingerprintSlot = 1;

    static ApiClient& instance();

    void request(NWMethod method, const QString& path, ApiRequestOptions options = {});
    // POSTs a multipart form to joinUrl(baseUrl(), path).
    void sendMultipart(const QString& path, ApiMultipartOptions options);

    // base and path with exactly one slash between them when either has one there, and one put
    // between when neither has.
    static QString joinUrl(const QString& base, const QString& path);

    // Ends with "/"; paths are appended directly.
    static QString baseUrl();
    static void setBaseUrl(const QString& url);

    // True until a connection-level failure, true again on any answer with an accepted status.
    ValueNotifier<bool>& serverConnected() { return m_connected; }
    ValueNotifier<bool>& serverReachable() { return m_connected; }

    static void setReLoginCallback(ReLoginCallback callback);
    static bool hasReLoginCallback();
    // Called when an automatic re-login gave no token: the session owner signs the user out.
    static void setSessionEndedCallback(std::function<void()> callback);

    void setCertificateCheck(CertificateCheck check) { m_certificateCheck = std::move(check); }
    // TLS set-up of every HTTPS request: no built-in CA roots, so every certificate reaches the
    // check. Made on first use (it loads the TLS backend).
    const QSslConfiguration& sslConfiguration() const;

    void insertInterceptor(int index, std::shared_ptr<ApiInterceptor> interceptor);
    QList<std::shared_ptr<ApiInterceptor>> interceptors() const { return m_interceptors; }
    RequestSigningInterceptor& signing() { return *m_signing; }

    // The underlying HTTP client (multipart uploads post through it directly). Made by the first
    // request, which comes after the first frame.
    QNetworkAccessManager& network();
    bool hasNetwork() const { return m_network != nullptr; }

    // A network manager for a plain web resource (not an API call) that shutDownNetwork stops too.
    static QNetworkAccessManager* createNetworkManager(QObject* parent = nullptr);
    // Stops the HTTP client and every manager made by createNetworkManager, with their threads.
    // The host calls it once its event loop has ended, before the application object goes: a
    // network thread still delivering events then would meet a half-destroyed application.
    // Requests made afterwards are dropped without a callback (the program is ending).
    static void shutDownNetwork();
    static bool networkShutDown();

    void setTimeouts(const Timeouts& t) { m_timeouts = t; }
    const Timeouts& timeouts() const { return m_timeouts; }

    // The verbose request trace ("HTTP | ..." lines, secrets masked); debug builds only, off by default.
    static void setVerboseTrace(bool on);

    // Back to the state of a fresh client (tests).
    void resetForTests();

private:
    struct Call;
    struct Exchange;
    struct Multipart;
    using CallPtr = std::shared_ptr<Call>;

    ApiClient();
    void buildChain();
    void startAttempt(const CallPtr& call);
    void send(const CallPtr& call, const std::shared_ptr<ApiOutgoing>& out);
    void onReplyFinished(const CallPtr& call, const std::shared_ptr<ApiOutgoing>& out, QNetworkReply* reply,
                         const std::shared_ptr<Exchange>& ex);
    void runResponseHooks(const CallPtr& call, const QList<std::shared_ptr<ApiInterceptor>>& chain, int index,
                          const std::shared_ptr<ApiAnswer>& answer);
    void runErrorHooks(const CallPtr& call, const QList<std::shared_ptr<ApiInterceptor>>& chain, int index,
                       const std::shared_ptr<TransportFailure>& failure);
    void handleAnswer(const CallPtr& call, const std::shared_ptr<ApiAnswer>& answer);
    void handleFailure(const CallPtr& call, const TransportFailure& failure);
    // The multipart call's outcome (one of its callbacks), then complete.
    void finishMultipart(const CallPtr& call, const std::function<void(Multipart&)>& deliver);
    void recoverSession(const CallPtr& call, const ApiError& error);
    void reportFailure(const CallPtr& call, const ApiError& error);
    void handleException(const CallPtr& call, const QString& text);
    // keepDeadline: the transport repeat, which stays within the first attempt's deadline.
    void repeat(const CallPtr& call, bool keepDeadline = false);
    void finishAfterOverlay(const CallPtr& call);
    void removeOverlayNow(const CallPtr& call);
    void complete(const CallPtr& call);
    // The caller's onError, marking the call as reported when it runs.
    static std::function<void(const ApiError&)> reportingOnError(const CallPtr& call);

    QNetworkAccessManager* m_network = nullptr;
    mutable std::optional<QSslConfiguration> m_ssl;
    ValueNotifier<bool> m_connected{true};
    CertificateCheck m_certificateCheck;
    QList<std::shared_ptr<ApiInterceptor>> m_interceptors;
    std::shared_ptr<RequestSigningInterceptor> m_signing;
    Timeouts m_timeouts;
    // One session recovery at a time; requests meeting 401 meanwhile wait for its result.
    bool m_recoveryRunning = false;
    int m_generation = 0; // bumped by resetForTests

    QString m_recoveryFrom; // the token the running recovery replaces
    QList<std::function<void(const QString& token)>> m_recoveryWaiters;
};

// An error-level line under the tag (the same logger the client writes its "HTTP" lines to).
void logErrorWithTag(const QString& text, const QString& tag);

// Percent-encodes a value as a URI component (UTF-8); "+" becomes "%2B".
QString encodeQueryValue(const QString& value);
// A JSON value as query text: texts as they are, numbers and booleans in their JSON form, other
// values as compact JSON.
QString queryValueText(const Json& value);
// "k=v&k2=v2" from an object; a list value repeats its key; null values are left out.
QByteArray buildQueryString(const Json& query);

} // namespace tavo
