/*
 * Reads single values out of a JSON object under strict type rules. The keyed readers look the key
 * up through present(), which makes absent and null one case, and return their default there. A
 * value of the wrong type goes to wrongType, which throws. The pointers handed out by arrayOf and
 * object point into the caller's JSON and are valid only as long as it is.
 */
#include "market/overview/market_json.h"

#include "base/json_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo {

MarketJsonError::MarketJsonError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace market_json {

namespace {

QString kindOf(const Json& v) { return json::kindName(v); }

// Does not return, so callers use the value right after their check. For a record that is no
// object the key is the record's name. The key is read as Latin-1 and should stay ASCII, while the
// wanted kind is UTF-8.
[[noreturn]] void wrongType(const char* key, const Json& v, const char* wanted)
{
    throw MarketJsonError(QStringLiteral("数据格式错误：%1 应为%2，实为%3")
                              .arg(QString::fromLatin1(key), QString::fromUtf8(wanted), kindOf(v)));
}

const Json* present(const Json& object, const char* key)
{
    // find() gives end() for a value that is no object, so without requireObject beforehand a
    // mistyped record would read as all defaults instead of failing.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

double truncated(const Json& v, const char* key)
{
    if (!v.is_number())
        wrongType(key, v, "数字");
    return std::trunc(v.get<double>());
}

} // namespace

void requireObject(const Json& value, const char* record)
{
    if (!value.is_object())
        wrongType(record, value, "对象");
}

QString text(const Json& object, const char* key, const QString& fallback)
{
    const Json* v = present(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        wrongType(key, *v, "文本");
    return json::qs(v->get_ref<const std::string&>());
}

QString textForm(const Json& value)
{
    if (value.is_null())
        return QStringLiteral("null");
    return json::asAnyText(value).value_or(QString());
}

QString anyText(const Json& object, const char* key)
{
    const Json* v = present(object, key);
    return v ? textForm(*v) : QString();
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    if (!present(object, key))
        return std::nullopt;
    // The key is known to be there, so this call only adds the type check and its fallback is not
    // used.
    return text(object, key);
}

int integer(const Json& object, const char* key, int fallback)
{
    const Json* v = present(object, key);
    if (!v)
        return fallback;
    const double d = truncated(*v, key);
    // Clamped before the cast, since converting a double outside the range of int is undefined
    // behaviour; 3e9 gives 2147483647.
    return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::int64_t integer64(const Json& object, const char* key, std::int64_t fallback)
{
    const Json* v = present(object, key);
    if (!v)
        return fallback;
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<std::int64_t>();
    const double d = truncated(*v, key);
    // The bounds lie a little inside the 64-bit range, because its largest value has no exact
    // double and the cast must not overflow.
    return std::int64_t(std::clamp(d, -9.2e18, 9.2e18));
}

double real(const Json& object, const char* key)
{
    const Json* v = present(object, key);
    if (!v)
        return 0.0;
    if (!v->is_number())
        wrongType(key, *v, "数字");
    return v->get<double>();
}

void numberNotKept(const Json& object, const char* key)
{
    real(object, key);
}

void textNotKept(const Json& object, const char* key)
{
    text(object, key);
}

const Json* arrayOf(const Json& object, const char* key)
{
    const Json* v = present(object, key);
    if (!v)
        return nullptr;
    if (!v->is_array())
        wrongType(key, *v, "列表");
    return v;
}

void requireObjectElement(const Json& element, const char* key)
{
    // A null element is refused here, whereas anyTextList and realList accept one.
    if (!element.is_object())
        wrongType(key, element, "对象列表");
}

QStringList anyTextList(const Json& object, const char* key)
{
    QStringList out;
    if (const Json* array = arrayOf(object, key))
        for (const Json& element : *array)
            out << textForm(element);
    return out;
}

QList<double> realList(const Json& object, const char* key)
{
    QList<double> out;
    if (const Json* array = arrayOf(object, key))
        for (const Json& element : *array) {
            // A null keeps its place, so later values do not shift: [1, null, 3] gives 1, 0, 3.
            if (element.is_null()) {
                out << 0.0;
                continue;
            }
            if (!element.is_number())
                wrongType(key, element, "数字列表");
            out << element.get<double>();
        }
    return out;
}

const Json* object(const Json& parent, const char* key)
{
    const Json* v = present(parent, key);
    if (!v)
        return nullptr;
    if (!v->is_object())
        wrongType(key, *v, "对象");
    return v;
}

} // namespace market_json

} // namespace tavo
