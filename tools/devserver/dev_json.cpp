#include "tools/devserver/dev_json.h"

namespace tavo::dev {

std::optional<Json> parseJson(const QByteArray& bytes)
{
    Json v = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
}

QByteArray dumpJson(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString jsonText(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<std::int64_t>());
    if (it->is_number())
        return QString::number(it->get<double>(), 'g', 17);
    return {};
}

std::int64_t jsonInteger(const Json& object, const char* key, std::int64_t fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return fallback;
    return it->get<std::int64_t>();
}

} // namespace tavo::dev
