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

std::optional<QString> text(const JsonReader& r, std::string_view key)
{
    if (!r.has(key))
        return std::nullopt;
    if (auto v = r.string(key))
        return v;
    fail(key, "文本");
}

std::optional<std::int64_t> integer64(const JsonReader& r, std::string_view key)
{
    if (!r.has(key))
        return std::nullopt;
    if (auto v = r.integer(key))
        return v;
    fail(key, "整数");
}

std::optional<int> integer(const JsonReader& r, std::string_view key)
{
    const auto v = integer64(r, key);
    if (!v)
        return std::nullopt;
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        fail(key, "有效范围内的整数");
    return int(*v);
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
    if (const Json* v = r.array(key))
        return v;
    fail(key, "列表");
}

} // namespace tavo::strategy_json
