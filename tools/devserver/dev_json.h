#pragma once
// The development server's own small JSON helpers over nlohmann::ordered_json. It shares no
// parsing code with the client, so a fault in one cannot hide behind the same fault in the other.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavo::dev {

using Json = nlohmann::ordered_json;

// Nothing for malformed text.
std::optional<Json> parseJson(const QByteArray& bytes);
// Compact UTF-8; invalid UTF-8 in strings is replaced.
QByteArray dumpJson(const Json& value);
// A field of an object as text: strings as they are, numbers in decimal; empty otherwise.
QString jsonText(const Json& object, const char* key);
// An integer field (a JSON integer), else the fallback.
std::int64_t jsonInteger(const Json& object, const char* key, std::int64_t fallback);

} // namespace tavo::dev
