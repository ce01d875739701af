/*
 * Reads single fields of a strategy document and throws StrategyFormatError when a present value
 * has the wrong JSON type. The text and integer overloads that take a reader look the key up once
 * and hand the found value on, nullptr standing for nothing to read. The double, boolean and list
 * reads test for presence first, so that a failed conversion can be told from an absent key.
 */
#include "strategy/model/strategy_format_error.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace tavo::strategy_json {

namespace {
// The message reaches the error toast of a failed request, so it is display text.
[[noreturn]] void fail(std::string_view key, const char* expected)
{
    throw StrategyFormatError("策略数据格式不正确：" + std::string(key) + " 应为" + expected);
}
} // namespace

// One lookup of the key for each read: trees are read for every summary a list shows.
std::optional<QString> text(const Json* value, std::string_view key)
{
    if (!value)
        return std::nullopt;
    if (auto s = json::asString(*value))
        return s;
    fail(key, "文本");
}

std::optional<QString> text(const JsonReader& r, std::string_view key)
{
    return text(r.find(key), key);
}

std::optional<std::string_view> bytes(const Json* value, std::string_view key)
{
    if (!value)
        return std::nullopt;
    // get_ref throws the JSON library's own type error on a value that is not text, so the type is
    // tested first to raise the same error as text().
    if (!value->is_string())
        fail(key, "文本");
    return std::string_view(value->get_ref<const std::string&>());
}

namespace {

std::optional<std::int64_t> integer64Of(const Json* value, std::string_view key)
{
    if (!value)
        return std::nullopt;
    if (auto n = json::asInteger(*value))
        return n;
    fail(key, "整数");
}

} // namespace

std::optional<std::int64_t> integer64(const JsonReader& r, std::string_view key)
{
    return integer64Of(r.find(key), key);
}

std::optional<int> integer(const Json* value, std::string_view key)
{
    const auto v = integer64Of(value, key);
    if (!v)
        return std::nullopt;
    // Compared at 64 bits, before narrowing: with a 32-bit int, 2147483648 is refused here, where
    // the cast below would change its value.
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        fail(key, "有效范围内的整数");
    return int(*v);
}

std::optional<int> integer(const JsonReader& r, std::string_view key)
{
    return integer(r.find(key), key);
}

std::optional<double> number(const JsonReader& r, std::string_view key)
{
    if (!r.has(key))
        return std::nullopt;
    if (auto v = r.number(key))
        return v;
    fail(key, "数字");
}

std::optional<bool> boolean(const JsonReader& r, std::string_view key)
{
    if (!r.has(key))
        return std::nullopt;
    if (auto v = r.boolean(key))
        return v;
    fail(key, "布尔值");
}

const Json* list(const JsonReader& r, std::string_view key)
{
    if (!r.has(key))
        return nullptr;
    // An empty list also comes back as a pointer, so nullptr means only absent or null.
    if (const Json* v = r.array(key))
        return v;
    fail(key, "列表");
}

} // namespace tavo::strategy_json
