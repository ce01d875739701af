#pragma once
// A stored or received strategy document (condition tree, record, schema) that cannot be read:
// a key holds a value of the wrong JSON type. Thrown by the parsers; callers pick the fallback.
#include "base/json_reader.h"

#include <QString>
#include <stdexcept>
#include <string_view>

namespace tavo {

class StrategyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace strategy_json {
// Present keys must hold the expected type; absent and null read as nothing.
std::optional<QString> text(const JsonReader& r, std::string_view key);
std::optional<int> integer(const JsonReader& r, std::string_view key);
std::optional<std::int64_t> integer64(const JsonReader& r, std::string_view key);
std::optional<double> number(const JsonReader& r, std::string_view key);
std::optional<bool> boolean(const JsonReader& r, std::string_view key);
// A list or nothing; another type throws.
const Json* list(const JsonReader& r, std::string_view key);
// The same reads of a value already found (nullptr: absent or null); key names it in the error.
std::optional<QString> text(const Json* value, std::string_view key);
std::optional<int> integer(const Json* value, std::string_view key);
// A text's stored UTF-8 bytes, for a reader that only compares them (no QString made); the same
// errors as text(). The view lives as long as the value.
std::optional<std::string_view> bytes(const Json* value, std::string_view key);
} // namespace strategy_json

} // namespace tavo
