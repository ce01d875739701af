#include "tools/devserver/dev_json.h"

#include <charconv>
#include <cmath>
#include <cstring>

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

namespace {

// The decimal digits of v at p, returning the end.
char* writeUnsigned(char* p, std::uint64_t v)
{
    char digits[24];
    char* d = digits + sizeof digits;
    do {
        *--d = char('0' + v % 10);
        v /= 10;
    } while (v);
    const std::size_t n = std::size_t(digits + sizeof digits - d);
    std::memcpy(p, d, n);
    return p + n;
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000};

// The shortest text of a value with at most four decimals where that is the fixed notation
// (what std::to_chars writes for it: at least 0.01 and below 10000 when whole, else below 1e5):
// the end of what was written, or null where the general writer is needed.
char* writeShortDecimal(char* p, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 0.01 && magnitude < 1e5) && value != 0)
        return nullptr;
    for (int decimals = 0; decimals <= 4; ++decimals) {
        const double scaled = magnitude * kPowersOfTen[decimals];
        const double units = std::nearbyint(scaled);
        // The decimal text reads back as the value: that is the shortest (no other text of as few
        // decimals lies within the value's precision here).
        if (units / kPowersOfTen[decimals] != magnitude)
            continue;
        if (decimals == 0 && magnitude >= 10000)
            return nullptr;
        const auto whole = std::uint64_t(units);
        if (std::signbit(value))
            *p++ = '-';
        const std::uint64_t scale = std::uint64_t(kPowersOfTen[decimals]);
        p = writeUnsigned(p, whole / scale);
        *p++ = '.';
        if (decimals == 0) {
            *p++ = '0';
            return p;
        }
        std::uint64_t fraction = whole % scale;
        for (int k = decimals - 1; k >= 0; --k) {
            p[k] = char('0' + fraction % 10);
            fraction /= 10;
        }
        return p + decimals;
    }
    return nullptr;
}

} // namespace

void appendJsonNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[40];
    char* end = writeShortDecimal(buf, value);
    if (!end) {
        end = std::to_chars(buf, buf + 32, value).ptr;
        if (std::string_view(buf, std::size_t(end - buf)).find_first_of(".e") == std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
    }
    out.append(buf, std::size_t(end - buf));
}

char* writeJsonMoney(char* p, double value)
{
    // Whole fen read exactly in a double far beyond any amount here.
    if (!std::isfinite(value) || std::fabs(value) >= 1e13) {
        std::string text;
        appendJsonNumber(text, value);
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    // The value is a whole number of fen: ×100 lands a hair from it, never near a half.
    const double magnitude = std::fabs(value) * 100 + 0.5;
    const auto fen = std::uint64_t(magnitude);
    if (value < 0 && fen > 0)
        *p++ = '-';
    p = writeUnsigned(p, fen / 100);
    *p++ = '.';
    *p++ = char('0' + fen % 100 / 10);
    if (fen % 10)
        *p++ = char('0' + fen % 10);
    return p;
}

void appendJsonMoney(std::string& out, double value)
{
    char buf[kMaxJsonNumberText];
    out.append(buf, std::size_t(writeJsonMoney(buf, value) - buf));
}

void appendJsonMoneyList(std::string& out, const std::vector<double>& values)
{
    // Written into a buffer of its own (a string would clear what it grows by first); a value
    // like the one before it (a stock held as cash for weeks) takes that one's text again.
    thread_local std::vector<char> buffer;
    const std::size_t most = 2 + values.size() * (kMaxJsonNumberText + 1);
    if (buffer.size() < most)
        buffer.resize(most);
    char* const start = buffer.data();
    char* p = start;
    *p++ = '[';
    const char* previous = nullptr;
    std::size_t previousSize = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            *p++ = ',';
        if (previous && values[i] == values[i - 1]) {
            std::memcpy(p, previous, previousSize);
            previous = p;
            p += previousSize;
            continue;
        }
        char* end = writeJsonMoney(p, values[i]);
        previous = p;
        previousSize = std::size_t(end - p);
        p = end;
    }
    *p++ = ']';
    out.append(start, std::size_t(p - start));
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
