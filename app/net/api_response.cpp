/*
 * Reads the common envelope out of a decoded body and reports failures the server declared in it.
 * fromJson adds a copy of the data to what fromJsonWithoutData checks, while dataOf lets large
 * answers be read in place.
 */
#include "net/api_response.h"

#include "net/api_error.h"
#include "text/localization.h"

namespace tavo {

ApiResponse ApiResponse::fromJson(const Json& body)
{
    ApiResponse r = fromJsonWithoutData(body);
    if (const Json* d = dataOf(body))
        r.data = *d;
    return r;
}

// The pointer refers into body, so body must outlive its use.
const Json* ApiResponse::dataOf(const Json& body)
{
    if (!body.is_object())
        return &body;
    return JsonReader(body).find("data");
}

ApiResponse ApiResponse::fromJsonWithoutData(const Json& body)
{
    ApiResponse r;
    if (!body.is_object()) {
        r.code = 0;
        r.success = true;
        return r;
    }
    // A missing code stays 0, which isSuccess() counts as success; {"code":500,"success":true}
    // also succeeds, through the flag.
    const JsonReader reader(body);
    if (reader.has("code")) {
        const auto code = reader.integer("code");
        if (!code)
            throw ApiFormatError(QStringLiteral("响应格式错误：code 不是整数（%1）").arg(json::dump(*reader.find("code"))));
        r.code = *code;
    }
    // "message" is consulted only when "msg" is missing; a "msg" of the wrong type throws and does
    // not fall back.
    const char* msgKey = reader.has("msg") ? "msg" : (reader.has("message") ? "message" : nullptr);
    if (msgKey) {
        const auto msg = reader.string(msgKey);
        if (!msg)
            throw ApiFormatError(QStringLiteral("响应格式错误：%1 不是文本").arg(QLatin1String(msgKey)));
        r.message = *msg;
    }
    if (reader.has("success")) {
        const auto ok = reader.boolean("success");
        if (!ok)
            throw ApiFormatError(QStringLiteral("响应格式错误：success 不是布尔值"));
        r.success = *ok;
    }
    return r;
}

QString ApiResponse::localizedMessage() const
{
    return localizeText(message);
}

void reportApiError(const ApiResponse& envelope, const Json& body, const std::function<void(const ApiError&)>& onError,
                    bool showError)
{
    ApiError e;
    e.code = envelope.code;
    e.message = envelope.localizedMessage();
    // The body is copied, so the error can outlive the caller's JSON.
    e.data = std::make_shared<const Json>(body);
    if (onError) {
        try {
            onError(e);
        } catch (...) {
            // The failure still shows; the caller's exception is the client's to log.
            if (showError)
                showApiErrorToast(e);
            throw;
        }
    }
    if (showError)
        showApiErrorToast(e);
}

} // namespace tavo
