#pragma once
// The response envelope every API answer is unwrapped from.
#include "base/json_reader.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tavo {

struct ApiError;

// An answer that cannot be read as the caller needs it (malformed envelope, wrong data type).
class ApiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit ApiFormatError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct ApiResponse {
    std::int64_t code = 0;
    std::optional<Json> data;   // absent when "data" is missing or null
    QString message;            // "msg", else "message", else ""
    std::optional<bool> success;

    // Throws ApiFormatError when "code" is not an integer, the message not text, or "success" not
    // a boolean. A body that is not an object is a success carrying the whole body as data.
    static ApiResponse fromJson(const Json& body);
    // The same checks without copying the data (large answers): data stays empty; read it in
    // place with dataOf.
    static ApiResponse fromJsonWithoutData(const Json& body);
    // The envelope's data inside the body: the whole body when it is not an object; nullptr when
    // "data" is absent or null.
    static const Json* dataOf(const Json& body);

    // Code 0, code 200 or a true success flag.
    bool isSuccess() const { return code == 0 || code == 200 || success.value_or(false); }
    QString localizedMessage() const;
};

// A server-reported failure: builds the error (envelope code, localised message, the whole body as
// data), calls onError first and then shows the toast when showError is set.
void reportApiError(const ApiResponse& envelope, const Json& body, const std::function<void(const ApiError&)>& onError,
                    bool showError);

} // namespace tavo
