#include "tools/devserver/dev_json.h"

#include <charconv>
#include <cmath>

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

void appendJsonString(std::string& out, std::string_view utf8)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0; // start of the run of characters that need no escape
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            break;
        }
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
    out += '"';
}

void appendJsonInteger(std::string& out, std::int64_t value)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, std::size_t(end - buf));
}

void appendJsonNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[40];
    char* end = std::to_chars(buf, buf + 32, value).ptr;
    if (std::string_view(buf, std::size_t(end - buf)).find_first_of(".e") == std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    out.append(buf, std::size_t(end - buf));
}

void appendJsonMoney(std::string& out, double value)
{
    // Whole fen read exactly in a double far beyond any amount here.
    if (!std::isfinite(value) || std::fabs(value) >= 1e13) {
        appendJsonNumber(out, value);
        return;
    }
    // The value is a whole number of fen: ×100 lands a hair from it, never near a half.
    const double magnitude = std::fabs(value) * 100 + 0.5;
    const auto fen = std::uint64_t(magnitude);
    char buf[32];
    char* p = buf;
    if (value < 0 && fen > 0)
        *p++ = '-';
    p = std::to_chars(p, buf + 24, fen / 100).ptr;
    *p++ = '.';
    *p++ = char('0' + fen % 100 / 10);
    if (fen % 10)
        *p++ = char('0' + fen % 10);
    out.append(buf, std::size_t(p - buf));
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
