/*
 * Turns each support action into one HTTP call through ApiClient::instance() and reduces the
 * answer to a list, an optional or a bool for the caller's callback. Creating, replying, closing
 * and removing share postForResult, which reports when the request has finished; the two fetches
 * report straight from their success or error handler. A screenshot takes another path:
 * uploadImage checks and reads the local file, uploadTicketImage posts it as a form and judges the
 * answer, and uploadedImageUrl takes the address out of the body. Uploads come before create and
 * reply, which send only the resulting addresses.
 */
#include "support/ticket_service.h"

#include "base/toast.h"
#include "net/api_error.h"
#include "net/api_response.h"
#include "platform/app_version.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "store/session.h"
#include "text/localization.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <memory>

namespace tavo {

namespace {

const QString kUploadPath = QStringLiteral("app/ticket/upload");
const QString kHttpTag = QStringLiteral("HTTP");

// A callback that runs at most once, however often it is called.
template <class... Args>
std::function<void(Args...)> once(std::function<void(Args...)> fn)
{
    // Held in a shared pointer so that all copies of the returned lambda empty the same slot. The
    // success and error handlers each keep a copy, and whichever runs first silences the other.
    auto pending = std::make_shared<std::function<void(Args...)>>(std::move(fn));
    return [pending](Args... args) {
        if (!*pending)
            return;
        // The slot is emptied before the call, so a callback that leads back here finds nothing
        // left to run, while f keeps the function alive until it returns. A null callback passed
        // to once stops at the check above and is never called.
        const auto f = std::exchange(*pending, nullptr);
        f(std::forward<Args>(args)...);
    };
}

// A POST whose outcome is only success or failure, told once the call has ended: after the
// loading overlay and the client's own error toast, so what the caller shows comes after them.
void postForResult(const QString& path, Json body, const QString& loadingText, QObject* context,
                   std::function<void(bool)> done)
{
    auto finish = once<bool>(std::move(done));
    // Starts as false, so a request that finishes without either handler having run is reported as
    // a failure.
    auto ok = std::make_shared<bool>(false);
    ApiRequestOptions o;
    o.body = std::move(body);
    o.loadingText = loadingText;
    o.context = context;
    o.expect = ApiExpect::Any;
    // The body is ignored: reaching this handler is all that counts as success.
    o.onSuccess = [ok](const Json&) { *ok = true; };
    o.onError = [ok](const ApiError&) { *ok = false; };
    o.onFinished = [finish, ok] { finish(*ok); };
    ApiClient::instance().request(NWMethod::POST, path, std::move(o));
}

Json urlList(const QStringList& urls)
{
    // An explicit array, so that no images are sent as [] and not as null.
    Json list = Json::array();
    for (const QString& u : urls)
        list.push_back(json::ss(u));
    return list;
}

} // namespace

// An error, an answer that is not an array and an empty array all end in an empty list, so the
// caller cannot tell them apart by the result.
void TicketService::fetchMyTickets(QObject* context, std::function<void(QList<Json>)> done)
{
    auto finish = once<QList<Json>>(std::move(done));
    ApiRequestOptions o;
    o.context = context;
    o.expect = ApiExpect::Any;
    o.onSuccess = [finish](const Json& data) {
        if (!data.is_array()) {
            finish({});
            return;
        }
        // The list is handed over only after the whole loop. A bad entry throws while finish is
        // still unused, so no partial list goes out and the error handler can still report.
        QList<Json> tickets;
        tickets.reserve(qsizetype(data.size()));
        for (const Json& e : data) {
            // One entry that is no map makes the whole answer unusable.
            if (!e.is_object())
                throw ApiFormatError(QStringLiteral("工单列表数据格式不正确"));
            tickets.append(e);
        }
        finish(std::move(tickets));
    };
    o.onError = [finish](const ApiError&) { finish({}); };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/ticket/my"), std::move(o));
}

void TicketService::fetchMessages(std::int64_t ticketId, QObject* context, std::function<void(std::optional<Json>)> done)
{
    auto finish = once<std::optional<Json>>(std::move(done));
    ApiRequestOptions o;
    o.query = Json{{"ticketId", ticketId}};
    o.context = context;
    o.expect = ApiExpect::Any;
    // Only a map counts as a conversation. Null or another shape is reported as nothing, without
    // an exception.
    o.onSuccess = [finish](const Json& data) {
        if (data.is_object())
            finish(data);
        else
            finish(std::nullopt);
    };
    o.onError = [finish](const ApiError&) { finish(std::nullopt); };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/ticket/messages"), std::move(o));
}

QString TicketService::appVersionText()
{
    const AppVersion& v = AppVersion::current();
    const QString version = v.version().trimmed();
    if (version.isEmpty())
        return {};
    const QString build = v.buildNumber().trimmed();
    // Version 1.2.0 with build 7 gives 1.2.0+7. With a blank build it stays 1.2.0, without a
    // trailing plus sign.
    return build.isEmpty() ? version : version + QLatin1Char('+') + build;
}

QString TicketService::deviceInfoText()
{
    return QStringLiteral("macOS (") + QSysInfo::prettyProductName() + QLatin1Char(')');
}

QString TicketService::systemInfoText()
{
    // Taken from appVersionText so that the note shows the same version as the ticket body. The
    // empty case is tested first, or the prefix would stand there alone.
    const QString version = appVersionText();
    return version.isEmpty() ? QString() : QStringLiteral("macOS · v") + version;
}

// Adds the client, version and device texts itself, so a NewTicket holds only what belongs to the
// ticket. An unreadable version keeps its key, with an empty text.
Json TicketService::createBody(const NewTicket& t)
{
    Json body = Json::object();
    body["type"] = json::ss(t.type);
    body["title"] = json::ss(t.title);
    body["content"] = json::ss(t.content);
    body["contact"] = json::ss(t.contact);
    body["images"] = urlList(t.images);
    body["clientType"] = "macOS";
    body["appVersion"] = json::ss(appVersionText());
    body["deviceInfo"] = json::ss(deviceInfoText());
    return body;
}

void TicketService::create(const NewTicket& ticket, QObject* context, std::function<void(bool)> done)
{
    postForResult(QStringLiteral("app/ticket/create"), createBody(ticket), QStringLiteral("正在提交工单..."), context,
                  std::move(done));
}

void TicketService::reply(const QString& content, const QStringList& images, std::int64_t ticketId, QObject* context,
                          std::function<void(bool)> done)
{
    Json body = Json::object();
    body["ticketId"] = ticketId;
    body["content"] = json::ss(content);
    body["images"] = urlList(images);
    postForResult(QStringLiteral("app/ticket/reply"), std::move(body), QStringLiteral("正在发送回复..."), context,
                  std::move(done));
}

void TicketService::close(std::int64_t id, QObject* context, std::function<void(bool)> done)
{
    // The ticket goes under the key id here and in remove, but under ticketId in reply and
    // fetchMessages.
    postForResult(QStringLiteral("app/ticket/close"), Json{{"id", id}}, QStringLiteral("正在关闭工单..."), context,
                  std::move(done));
}

void TicketService::remove(std::int64_t id, QObject* context, std::function<void(bool)> done)
{
    postForResult(QStringLiteral("app/ticket/delete"), Json{{"id", id}}, QStringLiteral("正在删除工单..."), context,
                  std::move(done));
}

std::optional<QString> uploadedImageUrl(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const JsonReader reader(body);
    const Json* data = reader.object("data");
    // With data {"url": "a"} and a top-level url "b" the result is "a". With data as plain text,
    // reader.object gives no map and the result is "b".
    const std::optional<QString> url = data ? JsonReader(*data).anyText("url") : reader.anyText("url");
    if (!url || url->isEmpty())
        return std::nullopt;
    return url;
}

void uploadTicketImage(QList<MultipartField> form, QObject* context, std::function<void(const ApiError&)> onError,
                       std::function<void(const Json&)> onSuccess)
{
    const QString url = ApiClient::joinUrl(ApiClient::baseUrl(), kUploadPath);
    Log::info(kHttpTag, QStringLiteral("HTTP | [formData] ") + url + QStringLiteral(" >>> "));
    // The single way out for failures: a refused answer, an exception and a transport failure all
    // pass through here, which keeps the toast ahead of onError.
    auto fail = [onError](ApiError error) {
        showApiErrorToast(error);
        if (onError)
            onError(error);
    };
    // The exception's text goes to the log only. The user sees a fixed message, and onError gets
    // NoStatus as the code.
    auto unexpected = [fail, url](const QString& text) {
        Log::error(kHttpTag, QStringLiteral("formData 致命未知异常 (") + url + QStringLiteral("): ") + text
                                 + QStringLiteral("\n(no stack trace)"));
        ApiError error;
        error.code = ApiErrorCode::NoStatus;
        error.message = localizeText(QStringLiteral("图片上传失败，请检查网络后重试"));
        fail(error);
    };

    ApiMultipartOptions o;
    o.fields = std::move(form);
    o.context = context;
    o.sendTimeoutMs = TicketService::kUploadTimeoutMs;
    o.receiveTimeoutMs = TicketService::kUploadTimeoutMs;
    o.onAnswer = [fail, unexpected, onSuccess](const ApiAnswer& answer) {
        Log::info(kHttpTag, QStringLiteral("HTTP | [formData] ") + kUploadPath + QStringLiteral(" <<< ")
                                + QString::number(answer.status));
        try {
            Json body;
            // Without a decoded body, at most 65536 bytes of the raw answer take its place as
            // text, so both cases go on to the same envelope check.
            if (answer.body) {
                body = *answer.body;
            } else {
                Log::error(kHttpTag, QStringLiteral("formData 响应字节解析失败: ") + answer.decodeError);
                body = json::ss(QString::fromUtf8(answer.rawBody.left(64 * 1024)));
            }
            const ApiResponse envelope = ApiResponse::fromJson(body);
            // The envelope decides between success and failure. The HTTP status is only logged in
            // this handler.
            if (!envelope.isSuccess()) {
                ApiError error;
                error.code = envelope.code;
                error.message = localizeText(envelope.message.isEmpty() ? QStringLiteral("业务处理失败") : envelope.message);
                // The whole body travels with the error, so onError can read more than the code
                // and message.
                error.data = std::make_shared<const Json>(body);
                fail(error);
                return;
            }
            // This runs inside the try, so an exception from onSuccess also ends in onError. Both
            // callbacks can then run for one upload; the once wrapper in uploadImage lets only the
            // first result through.
            if (onSuccess)
                onSuccess(body);
        } catch (const std::exception& e) {
            unexpected(QString::fromUtf8(e.what()));
        }
    };
    o.onTransportFailure = [fail, url](const ApiError& error) {
        Log::error(kHttpTag, QStringLiteral("formData 上传失败 (") + url + QStringLiteral("): [") + QString::number(error.code)
                                 + QStringLiteral("] ") + error.message
                                 + (error.rawData.isEmpty() ? QString() : QStringLiteral(" | ") + QString::fromUtf8(error.rawData.left(200))));
        fail(error);
    };
    o.onException = unexpected;
    ApiClient::instance().sendMultipart(kUploadPath, std::move(o));
}

// Checks the session, the file's existence, its size on disk and then its contents. Each refusal
// reports nothing through finish and returns, so a request is sent only for 1 to 5242880 bytes
// read.
void uploadImage(const QString& path, QObject* context, std::function<void(std::optional<QString>)> done)
{
    auto finish = once<std::optional<QString>>(std::move(done));
    const QString tag = TicketService::kLogTag;
    if (Session::token().isEmpty()) {
        Log::warning(tag, QStringLiteral("未登录用户无法上传工单图片"));
        finish(std::nullopt);
        return;
    }
    try {
        const QFileInfo info(path);
        // A folder exists too, so isFile has to be asked as well.
        if (path.isEmpty() || !info.exists() || !info.isFile()) {
            Log::warning(tag, QStringLiteral("上传图片失败，本地文件不存在: ") + path);
            showInfoToast(QStringLiteral("选择的截图文件已失效，请重新选择"));
            finish(std::nullopt);
            return;
        }
        if (info.size() > TicketService::kMaxImageBytes) {
            showInfoToast(QStringLiteral("单张截图大小不能超过 5MB"));
            finish(std::nullopt);
            return;
        }
        // Either kind of slash ends the folder part. With neither, both searches give -1, cut + 1
        // is 0 and the whole path is the name.
        const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        QString name = path.mid(cut + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
        static const QStringList accepted = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                             QStringLiteral("webp")};
        // Any other extension, or none, swaps the name for a generated one ending in .jpg, which
        // agrees with the image/jpeg that the type choice below falls back to. Shot.PNG passes,
        // because the extension was lowercased, and keeps its name as written.
        if (!accepted.contains(extension))
            name = QStringLiteral("ticket_img_") + QString::number(Clock::instance().nowMs()) + QStringLiteral(".jpg");

        QFile file(path);
        QByteArray bytes;
        // Asks for one byte more than the limit, so a file that grew is noticed without being read
        // whole. If it cannot be opened, bytes stays empty and the empty check below ends the
        // upload.
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(TicketService::kMaxImageBytes + 1);
        if (bytes.size() > TicketService::kMaxImageBytes) {
            // Grown since it was measured.
            showInfoToast(QStringLiteral("单张截图大小不能超过 5MB"));
            finish(std::nullopt);
            return;
        }
        if (bytes.isEmpty()) {
            Log::warning(tag, QStringLiteral("上传图片失败，读取文件为空: ") + path);
            showInfoToast(QStringLiteral("读取截图数据为空，请重新选择"));
            finish(std::nullopt);
            return;
        }
        const QString type = extension == QLatin1String("png")    ? QStringLiteral("image/png")
                             : extension == QLatin1String("webp") ? QStringLiteral("image/webp")
                                                                  : QStringLiteral("image/jpeg");
        MultipartField field;
        field.name = QStringLiteral("file");
        field.data = std::move(bytes);
        field.fileName = name;
        field.contentType = type;
        // An accepted answer may still hold no address; uploadedImageUrl then gives nothing, and
        // that is what is reported.
        uploadTicketImage({field}, context, [finish](const ApiError&) { finish(std::nullopt); },
                          [finish](const Json& body) { finish(uploadedImageUrl(body)); });
    } catch (const std::exception& e) {
        Log::error(tag, QStringLiteral("uploadImage 发生异常: ") + QString::fromUtf8(e.what()));
        showInfoToast(QStringLiteral("读取截图数据异常，请重试"));
        // Has no effect if a result was already reported before the exception.
        finish(std::nullopt);
    }
}

} // namespace tavo
