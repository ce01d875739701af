/*
 * Sends one sample alert to an address the user entered and reports the outcome through a
 * callback. testCustomWebhook checks the address, posts the message built by the same helper as
 * the displayed sample, and gathers the answer in a buffer shared by its two reply handlers. The
 * finished handler then turns status, transport error and body into one WebhookTestOutcome.
 * Refusals reach the callback before testCustomWebhook returns; results of an exchange arrive
 * later from the event loop.
 */
#include "alerts/webhook_test.h"

#include "net/api_client.h"
#include "platform/clock.h"
#include "text/localization.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace tavo {

namespace {

// Qt applies this to stalls in the transfer, so an answer that keeps arriving may take longer in
// total.
constexpr int kWebhookTimeoutMs = 10000;
// An endpoint's answer is only shown: more than this is cut off as a failure.
constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;

// Held as UTF-8 source text and localised at each use, so a message follows the language of that
// moment.
const char* const kTestTitle = "放量突破提醒: 贵州茅台(600519)";
const char* const kTestContent = "现价 1680.50，放量突破日线压力位 (来自客户端测试消息)";
const char* const kSampleContent = "现价 1680.50，放量突破日线压力位";
const char* const kTestType = "放量突破";

QString localized(const char* text)
{
    return localizeText(QString::fromUtf8(text));
}

// Expects content already localised and time already formatted; title and type are localised here.
// The receiver script reads these same four keys, so a change here must be made there too.
Json message(const QString& content, const QString& time)
{
    Json m = Json::object();
    m["title"] = json::ss(localized(kTestTitle));
    m["content"] = json::ss(content);
    m["type"] = json::ss(localized(kTestType));
    m["time"] = json::ss(time);
    return m;
}

QString indented(const Json& value)
{
    return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Accepts an empty callback, so callers need not test for one.
void finishWith(const std::function<void(WebhookTestOutcome)>& done, WebhookTestOutcome outcome)
{
    if (done)
        done(std::move(outcome));
}

WebhookTestOutcome failed(const QString& detail)
{
    WebhookTestOutcome o;
    o.failure = detail;
    return o;
}

// The client's own words for a failed exchange, without the address (it may hold a key).
QString clientMessage(QNetworkReply* reply, int status)
{
    // Redirects are not followed, so a 3xx arrives here as the final answer. The status is
    // examined before the transport error, which Qt also sets for codes such as 404.
    if (status >= 300 && status < 400)
        return localizeText(QStringLiteral("HTTP %1，不跟随重定向").arg(status));
    if (status > 0)
        return QStringLiteral("HTTP %1").arg(status);
    switch (reply->error()) {
    // Qt can report an expired transfer timeout as a cancelled operation. The abort for an
    // oversized answer is also a cancellation, but the caller handles that before coming here.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return localizeText(QStringLiteral("请求超时"));
    case QNetworkReply::ConnectionRefusedError:
        return localizeText(QStringLiteral("连接被拒绝"));
    case QNetworkReply::HostNotFoundError:
        return localizeText(QStringLiteral("无法解析主机地址"));
    case QNetworkReply::SslHandshakeFailedError:
        return localizeText(QStringLiteral("TLS 握手失败"));
    // The empty text makes the caller fall back to its general message.
    case QNetworkReply::NoError:
        return QString();
    default:
        return reply->errorString().remove(reply->url().toString());
    }
}

} // namespace

bool isWebhookTestAddressAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

Json webhookTestMessage(const QDateTime& localTime)
{
    // Formats the time as given, without conversion, so the caller must pass local time.
    return message(localized(kTestContent), localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString webhookFormatSample()
{
    return indented(message(localized(kSampleContent), QStringLiteral("2026-09-24 18:15:35")));
}

QString webhookReceiverSample()
{
    return QStringLiteral(
        "# Tavo量化 策略预警 - 自定义 Webhook 接收端示例 (Flask)\n"
        "from flask import Flask, request, jsonify\n"
        "\n"
        "app = Flask(__name__)\n"
        "\n"
        "\n"
        "@app.route('/webhook', methods=['POST'])\n"
        "def webhook():\n"
        "    data = request.get_json(silent=True) or {}\n"
        "    title = data.get('title', '')\n"
        "    content = data.get('content', '')\n"
        "    alert_type = data.get('type', '')\n"
        "    alert_time = data.get('time', '')\n"
        "    print(f\"收到预警: [{alert_type}] {title} - {content} ({alert_time})\")\n"
        "    # 在这里转发或处理预警，例如写入数据库、推送到其他系统\n"
        "    return jsonify({'code': 200, 'status': 'success'})\n"
        "\n"
        "\n"
        "if __name__ == '__main__':\n"
        "    app.run(host='0.0.0.0', port=8080)\n");
}

QString webhookAnswerText(const QByteArray& body, const QByteArray& contentType)
{
    if (body.isEmpty())
        return QString();
    const QString raw = QString::fromUtf8(body);
    // A substring test, so "application/json; charset=utf-8" and "application/problem+json" both
    // count as JSON.
    if (!contentType.toLower().contains("json"))
        return raw;
    const std::optional<Json> parsed = json::parse(body);
    if (!parsed)
        return raw;
    // {"code":200} becomes three lines here, which the result box counts for its height.
    if (parsed->is_object() || parsed->is_array())
        return indented(*parsed);
    return json::asAnyText(*parsed).value_or(raw);
}

void testCustomWebhook(const QString& address, std::function<void(WebhookTestOutcome)> done)
{
    // Strict parsing makes a malformed address invalid, where the tolerant mode would repair it
    // and post to something the user did not type.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isWebhookTestAddressAllowed(url))
        return finishWith(done, failed(localizeText(QStringLiteral("仅支持 https 地址"))));
    if (ApiClient::networkShutDown())
        return finishWith(done, failed(localizeText(QStringLiteral("未知错误"))));

    // A client of its own, stopped with the API client's when the program ends.
    QNetworkAccessManager* network = ApiClient::createNetworkManager();
    QNetworkRequest request(url);
    request.setTransferTimeout(kWebhookTimeoutMs);
    // A followed redirect would carry the message to an address that never went through the check
    // above.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray payload = json::dumpBytes(webhookTestMessage(Clock::instance().now().toLocalTime()));

    // Shared ownership, because both handlers use the buffer and the flag after this function has
    // returned.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply* reply = network->post(request, payload);
    QObject::connect(reply, &QNetworkReply::readyRead, network, [reply, body, tooLarge] {
        if (*tooLarge)
            return;
        *body += reply->readAll();
        // Exactly 1,048,576 bytes still pass this check; one more stops the transfer. The flag
        // must be set before abort(), which emits finished() and so runs the other handler at
        // once.
        if (body->size() > kMaxAnswerBytes) {
            *tooLarge = true;
            body->clear();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply, body, tooLarge, done] {
        // Scheduled ahead of the early returns so that every outcome frees both objects, and
        // deferred because this code runs inside a signal of the reply.
        network->deleteLater();
        reply->deleteLater();
        // Must come first: the aborted reply would otherwise be described as a timeout.
        if (*tooLarge)
            return finishWith(done, failed(localizeText(QStringLiteral("响应内容过大"))));
        *body += reply->readAll();
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.isValid() ? statusValue.toInt() : 0;
        // Without an HTTP status the transport result alone decides.
        const bool accepted = statusValue.isValid() ? (status >= 200 && status < 300) : reply->error() == QNetworkReply::NoError;
        // Both tests are needed: a 200 whose body breaks off has a good status but a transport
        // error, and counts as failed.
        if (accepted && reply->error() == QNetworkReply::NoError) {
            WebhookTestOutcome o;
            o.delivered = true;
            o.status = status > 0 ? status : 200;
            o.answerText = webhookAnswerText(*body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
            return finishWith(done, std::move(o));
        }
        QString detail = QString::fromUtf8(*body);
        // An accepted status is passed as 0, so a broken-off 200 is described by its transport
        // error and not as "HTTP 200".
        if (detail.isEmpty())
            detail = clientMessage(reply, accepted ? 0 : status);
        if (detail.isEmpty())
            detail = localizeText(QStringLiteral("未知错误"));
        finishWith(done, failed(detail));
    });
}

} // namespace tavo
