/*
 * Parses with simdjson and copies the result into a Json value, leaving texts it cannot settle to
 * the reader's parser.
 */
#include "base/json_fast_parse.h"

#include "base/json_fast_value.h"

#include <nlohmann/json.hpp>

namespace tavo::json {

namespace {

QString depthError()
{
    return QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxNestingDepth);
}

} // namespace

std::optional<Json> parseFast(const char* data, std::size_t size, std::size_t padding, QString* error)
{
    // The document's buffers are kept with the thread, as the parser's are (texts up to 4 MB).
    constexpr std::size_t kKeptCapacity = 4 * 1024 * 1024;
    thread_local simdjson::dom::document kept;
    simdjson::dom::document own;
    simdjson::dom::element root;
    // root points into the chosen document, and the next text on this thread overwrites the kept
    // one, so toJson() must copy everything out before returning.
    const auto rc = parseInto(size <= kKeptCapacity ? kept : own, data, size, padding, root);
    if (rc == simdjson::DEPTH_ERROR) {
        if (error)
            *error = depthError();
        return std::nullopt;
    }
    // fromRawData() wraps the bytes without copying them.
    if (rc != simdjson::SUCCESS)
        return json::parse(QByteArray::fromRawData(data, qsizetype(size)), error);
    auto out = toJson(root);
    if (!out && error)
        *error = depthError();
    return out;
}

} // namespace tavo::json
