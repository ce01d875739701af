/*
 * Turns a failed exchange into an ApiError carrying a code, display text and whatever the server
 * sent back. mapTransportError tries its sources in a fixed order: TLS signs first, then the kind
 * of failure, then the answer's body, its status and its reason phrase, and last the underlying
 * error when no usable text was found. The mapped results are built through make(), which
 * localises the text.
 */
#include "net/api_error.h"

#include "base/json_reader.h"
#include "net/response_decoding.h"
#include "base/ui_presenter.h"
#include "platform/logger.h"
#include "text/localization.h"

namespace tavo {

namespace {
const QString kTooMany = QStringLiteral("请求过于频繁，请稍候重试");
const QString kGeneric = QStringLiteral("网络请求失败，请稍后重试");
const QString kSocketLost = QStringLiteral("网络连接中断，请检查网络配置后重试");
const QString kUnknown = QStringLiteral("未知网络错误");

ApiError make(std::int64_t code, const QString& message)
{
    ApiError e;
    e.code = code;
    e.message = localizeText(message);
    return e;
}
} // namespace

QString ApiError::localizedMessage() const { return localizeText(message); }

QByteArray TransportFailure::header(const QByteArray& name) const
{
    // The first match wins when a header was received more than once.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// TLS is tested before the kind because a failed handshake may also be classed as a connection
// error, and would then get -104 instead of -105. The early returns leave data and rawData empty,
// even when an answer exists.
ApiError mapTransportError(const TransportFailure& f)
{
    // 1. TLS first.
    if (f.underlying == UnderlyingError::TlsHandshake || f.message.contains(QLatin1String("HandshakeException"))
        || f.message.contains(QLatin1String("handshake"), Qt::CaseInsensitive)
        || f.message.contains(QLatin1String("CERTIFICATE_VERIFY_FAILED")))
        return make(ApiErrorCode::TlsFailed, QStringLiteral("安全校验未通过：服务器身份验证失败，请确认应用版本并在安全网络下使用"));

    // 2. Time-outs, cancellation, connection errors.
    switch (f.kind) {
    case TransportKind::ConnectTimeout: return make(ApiErrorCode::ConnectTimeout, QStringLiteral("连接超时"));
    case TransportKind::SendTimeout: return make(ApiErrorCode::SendTimeout, QStringLiteral("发送超时"));
    case TransportKind::ReceiveTimeout: return make(ApiErrorCode::ReceiveTimeout, QStringLiteral("接收超时"));
    // Shares its code with ReceiveTimeout, so callers can tell the two apart only by the text.
    case TransportKind::Truncated: return make(ApiErrorCode::ReceiveTimeout, QStringLiteral("接收数据不完整：连接在传输中断开"));
    case TransportKind::Cancelled: return make(ApiErrorCode::Cancelled, QStringLiteral("请求取消"));
    case TransportKind::ConnectionError: return make(ApiErrorCode::ConnectionFailed, QStringLiteral("连接服务器失败"));
    case TransportKind::BadCertificate:
    case TransportKind::BadResponse:
    case TransportKind::Other: break;
    }

    // 3. Decode what the server said.
    QString message = f.message;
    std::optional<Json> data;
    QByteArray raw;
    if (f.hasAnswer) {
        raw = f.body;
        QString error;
        const QString encoding = QString::fromLatin1(f.header("content-encoding")).toLower();
        // The body must be decompressed before parsing. A failure here or in the parse is only
        // logged; data then stays unset and the mapping continues from the HTTP status.
        std::optional<QByteArray> plain = undoContentEncoding(f.body, encoding, &error);
        if (plain && !plain->isEmpty())
            data = json::parse(*plain, &error);
        if (!error.isEmpty())
            Log::error(QStringLiteral("HTTP"), QStringLiteral("解析错误响应失败: ") + error);
    }

    std::int64_t code = 0;
    if (data && data->is_object()) {
        // A code or status of another type, or a message that is not text, is passed over as if
        // absent, so a malformed error body still reaches the caller as an error.
        const JsonReader r(*data);
        // The body's own code outranks its status, and both outrank the HTTP status: HTTP 502 with
        // {"status":1007} gives 1007, while {} gives 502.
        if (auto c = r.integer("code"))
            code = *c;
        else if (auto s = r.integer("status"))
            code = *s;
        else if (f.httpStatus > 0)
            code = f.httpStatus;
        else
            code = ApiErrorCode::NoStatus;
        if (auto m = r.string("msg"))
            message = *m;
        else if (auto m2 = r.string("message"))
            message = *m2;
    } else {
        // Reached for an undecoded body or for JSON that is not an object. An HTML page sent with
        // 502 gives code 502 and the reason phrase as text; without an answer the code is 999.
        code = f.hasAnswer && f.httpStatus > 0 ? f.httpStatus : ApiErrorCode::NoStatus;
        if (f.hasAnswer && !f.reasonPhrase.isEmpty())
            message = QString::fromUtf8(f.reasonPhrase);
    }

    // The code may come from the body or from HTTP. A specific text from the server is kept; only
    // an empty or stock phrase is replaced.
    if (code == 429) {
        const QString lower = message.toLower();
        if (message.isEmpty() || lower.contains(QLatin1String("too many requests")) || lower.contains(QLatin1String("bad response")))
            message = kTooMany;
    }

    // The placeholder is compared in both raw and localised form, since the text may arrive either
    // way. Socket and file system causes also replace the code found above.
    if (message.isEmpty() || message == kUnknown || message == localizeText(kUnknown)) {
        switch (f.underlying) {
        case UnderlyingError::Socket:
            code = ApiErrorCode::ConnectionFailed;
            message = kSocketLost;
            break;
        case UnderlyingError::FileSystem:
            code = ApiErrorCode::FileSystem;
            message = QStringLiteral("读取文件失败：") + f.underlyingText;
            break;
        case UnderlyingError::None:
            message = kGeneric;
            break;
        case UnderlyingError::TlsHandshake:
        case UnderlyingError::Other:
            message = f.underlyingText.isEmpty() ? kGeneric : f.underlyingText;
            break;
        }
    }

    ApiError e = make(code, message);
    // Moving out of data is fine here because nothing reads it afterwards.
    if (data)
        e.data = std::make_shared<const Json>(std::move(*data));
    else if (f.hasAnswer)
        e.rawData = raw;
    return e;
}

void showApiErrorToast(const ApiError& error)
{
    // The message is inserted last, so a "%1" inside it is not taken for a placeholder.
    showToast(ToastKind::Warning, QStringLiteral("[%1] %2").arg(error.code).arg(localizeText(error.message)));
}

} // namespace tavo
