#pragma once
// The one strict JSON reader every parser uses. Rules:
//  - absent and null keys read as nothing;
//  - a value of another JSON type reads as nothing (no silent conversion);
//  - integer(): a JSON integer, or a real without fraction inside the 64-bit range;
//  - number(): any JSON number;
//  - the *OrNumericText getters also take a text that holds exactly a number, for fields the
//    server sends both ways.
// Object key order is kept (ordered_json), as stored texts and displayed lists rely on it.
#include "base/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tavo {

namespace json {

// Arrays and objects nested deeper than this are a parse error, so no later copy, dump or
// destruction of a parsed value can recurse deep enough to overflow a stack.
constexpr int kMaxNestingDepth = 256;
// True when no array or object in the JSON text nests deeper than maxDepth (strings skipped).
// Every parser of outside JSON checks this first, whatever engine it parses with.
bool nestingWithin(const char* data, std::size_t size, int maxDepth = kMaxNestingDepth);

// Parses without throwing; nothing for malformed text, invalid UTF-8 or too deep nesting (the
// reason in *error when given).
std::optional<Json> parse(const QByteArray& utf8, QString* error = nullptr);
std::optional<Json> parse(const QString& text);
// Empties a value the way its destructor would, but several times faster for a large tree: the
// nested containers are emptied first, depth first, where the library's own destruction first
// moves every nested value onto a stack of its own. Beyond kMaxNestingDepth it leaves the rest to
// that destruction. The holders of decoded answers call it as they go.
void release(Json& value);

// Compact text; invalid UTF-8 inside strings is replaced instead of throwing.
QString dump(const Json& value);
QByteArray dumpBytes(const Json& value);

// The kind of a value in words, for messages about a value of the wrong type.
enum class Kind { Text, Boolean, Number, List, Object, Null };
QString kindName(Kind kind);
QString kindName(const Json& v);

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string ss(const QString& s) { return s.toStdString(); }

// Scalar readers on a value itself.
std::optional<QString> asString(const Json& v);
std::optional<std::int64_t> asInteger(const Json& v);
// Any JSON number, a real by its whole part (toward zero); nothing past the 64-bit range.
std::optional<std::int64_t> asWholeNumber(const Json& v);
std::optional<double> asNumber(const Json& v);
std::optional<bool> asBool(const Json& v);
std::optional<double> asNumberOrNumericText(const Json& v);
std::optional<std::int64_t> asIntegerOrNumericText(const Json& v);
// A text for display: strings as they are, integers in decimal, reals in their shortest form;
// nothing for other types.
std::optional<QString> asText(const Json& v);
// The text form of any value, for fields the server may send as any type: strings and numbers as
// asText, booleans as "true"/"false", lists and objects as compact JSON; nothing for null.
std::optional<QString> asAnyText(const Json& v);

// One optional field of an object read strictly with a scalar reader above: absent or null leaves
// `out` as it is and succeeds; a value the reader takes is stored; any other value fails.
template <class T, class Reader>
bool readOptional(const Json& object, std::string_view key, T& out, Reader read)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    const auto value = read(*it);
    if (!value)
        return false;
    out = *value;
    return true;
}

} // namespace json

// A read-only view of one JSON object (or of nothing, when the value is not an object).
class JsonReader {
public:
    JsonReader() = default;
    explicit JsonReader(const Json& value) : m_value(value.is_object() ? &value : nullptr) {}

    bool isObject() const { return m_value != nullptr; }
    // Present and not null.
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The raw value, nullptr when absent or null.
    const Json* find(std::string_view key) const;

    std::optional<QString> string(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<double> numberOrNumericText(std::string_view key) const;
    std::optional<std::int64_t> integerOrNumericText(std::string_view key) const;
    std::optional<QString> text(std::string_view key) const;
    std::optional<QString> anyText(std::string_view key) const;

    QString stringOr(std::string_view key, const QString& fallback = {}) const { return string(key).value_or(fallback); }
    std::int64_t integerOr(std::string_view key, std::int64_t fallback) const { return integer(key).value_or(fallback); }
    double numberOr(std::string_view key, double fallback) const { return number(key).value_or(fallback); }
    bool boolOr(std::string_view key, bool fallback) const { return boolean(key).value_or(fallback); }

    // Nested containers: nullptr when absent or of another type.
    const Json* object(std::string_view key) const;
    const Json* array(std::string_view key) const;
    JsonReader reader(std::string_view key) const;

private:
    const Json* m_value = nullptr;
};

} // namespace tavo
