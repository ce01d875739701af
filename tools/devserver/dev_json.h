#pragma once
// The development server's own small JSON helpers over nlohmann::ordered_json. It shares no
// parsing code with the client, so a fault in one cannot hide behind the same fault in the other.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::dev {

using Json = nlohmann::ordered_json;

// Nothing for malformed text.
std::optional<Json> parseJson(const QByteArray& bytes);
// Compact UTF-8; invalid UTF-8 in strings is replaced.
QByteArray dumpJson(const Json& value);
// JSON text written directly, for answers too large to build as values first; the same text
// dumpJson writes for the same values.
void appendJsonString(std::string& out, std::string_view utf8); // valid UTF-8, written quoted and escaped
void appendJsonInteger(std::string& out, std::int64_t value);
// The shortest text that reads back as the value, with ".0" when it is whole; null when it is
// not finite.
void appendJsonNumber(std::string& out, double value);
// An amount already rounded to the fen (0.01): its two decimals, without trailing zeros.
void appendJsonMoney(std::string& out, double value);
// The same at p, returning the end; at most kMaxJsonNumberText bytes.
constexpr std::size_t kMaxJsonNumberText = 40;
char* writeJsonMoney(char* p, double value);
// Amounts as a JSON array, "[a,b,...]".
void appendJsonMoneyList(std::string& out, const std::vector<double>& values);

// A field of an object as text: strings as they are, numbers in decimal; empty otherwise.
QString jsonText(const Json& object, const char* key);
// An integer field (a JSON integer), else the fallback.
std::int64_t jsonInteger(const Json& object, const char* key, std::int64_t fallback);

} // namespace tavo::dev
