/*
 * Converts between JSON text, Json values and Qt types, with failures as empty optionals instead
 * of exceptions. parse() checks the nesting before building a value, and the as... functions then
 * each accept a set of JSON types, from strict (asString) to lenient (asAnyText). JsonReader adds
 * access by key: its getters go through find(), which treats a null field as missing, and pass
 * what it finds to the matching converter. A caller therefore cannot tell a missing field from one
 * of the wrong type.
 */
#include "base/json_reader.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace tavo {

namespace json {

namespace {

// Empties the innermost containers first, so each clear() drops only plain values and containers
// already emptied. The depth limit bounds the recursion; anything deeper is left to Json's own
// destructor.
void releaseAt(Json& value, int depth)
{
    if (depth >= kMaxNestingDepth)
        return;
    if (value.is_array()) {
        auto& items = value.get_ref<Json::array_t&>();
        for (Json& item : items)
            if (item.is_structured())
                releaseAt(item, depth + 1);
        items.clear();
    } else if (value.is_object()) {
        auto& fields = value.get_ref<Json::object_t&>();
        for (auto& field : fields)
            if (field.second.is_structured())
                releaseAt(field.second, depth + 1);
        fields.clear();
    }
}

} // namespace

void release(Json& value)
{
    releaseAt(value, 0);
    // Leaves a null value behind, which can be assigned again.
    value = nullptr;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QStringLiteral("文本");
    case Kind::Boolean: return QStringLiteral("布尔值");
    case Kind::Number: return QStringLiteral("数字");
    case Kind::List: return QStringLiteral("列表");
    case Kind::Object: return QStringLiteral("对象");
    case Kind::Null: break;
    }
    return QStringLiteral("null");
}

QString kindName(const Json& v)
{
    if (v.is_string())
        return kindName(Kind::Text);
    if (v.is_boolean())
        return kindName(Kind::Boolean);
    if (v.is_number())
        return kindName(Kind::Number);
    if (v.is_array())
        return kindName(Kind::List);
    if (v.is_object())
        return kindName(Kind::Object);
    return kindName(Kind::Null);
}

// Counts open brackets byte by byte without parsing. Brackets inside strings do not count, and
// bytes of multi-byte UTF-8 characters never equal a quote or bracket. With a limit of 2, "[[1]]"
// passes and "[[[" fails at its third byte.
bool nestingWithin(const char* data, std::size_t size, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not push the count below zero, or later levels would go
            // uncounted; the syntax error itself is for the parser to report.
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return true;
}

std::optional<Json> parse(const QByteArray& utf8, QString* error)
{
    if (!nestingWithin(utf8.constData(), std::size_t(utf8.size()))) {
        if (error)
            *error = QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxNestingDepth);
        return std::nullopt;
    }
    // Json::parse throws on a syntax error, empty text included; the exception ends here and its
    // message goes to the caller if one was asked for.
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

std::optional<Json> parse(const QString& text)
{
    return parse(text.toUtf8());
}

QByteArray dumpBytes(const Json& value)
{
    // No indent gives the compact form, and false keeps non-ASCII characters as UTF-8. With the
    // replace handler, invalid UTF-8 in a string becomes a replacement character where dump()
    // would otherwise throw.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString dump(const Json& value)
{
    return QString::fromUtf8(dumpBytes(value));
}

std::optional<QString> asString(const Json& v)
{
    if (!v.is_string())
        return std::nullopt;
    return qs(v.get_ref<const std::string&>());
}

std::optional<std::int64_t> asInteger(const Json& v)
{
    if (v.is_number_integer())
        return v.is_number_unsigned()
                   ? (v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                          ? std::nullopt
                          : std::optional<std::int64_t>(std::int64_t(v.get<std::uint64_t>())))
                   : std::optional<std::int64_t>(v.get<std::int64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> asWholeNumber(const Json& v)
{
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        return std::int64_t(d);
    }
    return asInteger(v);
}

std::optional<double> asNumber(const Json& v)
{
    // Tested first because is_number_integer() is true for unsigned values too, and reading a
    // large one as signed would make it negative.
    if (v.is_number_unsigned())
        return double(v.get<std::uint64_t>());
    if (v.is_number_integer())
        return double(v.get<std::int64_t>());
    if (v.is_number_float())
        return v.get<double>();
    return std::nullopt;
}

std::optional<bool> asBool(const Json& v)
{
    if (!v.is_boolean())
        return std::nullopt;
    return v.get<bool>();
}

std::optional<double> asNumberOrNumericText(const Json& v)
{
    if (auto n = asNumber(v))
        return n;
    if (!v.is_string())
        return std::nullopt;
    bool ok = false;
    const double d = qs(v.get_ref<const std::string&>()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> asIntegerOrNumericText(const Json& v)
{
    if (auto n = asInteger(v))
        return n;
    if (!v.is_string())
        return std::nullopt;
    bool ok = false;
    const QString t = qs(v.get_ref<const std::string&>()).trimmed();
    // Whole-number parsing comes first to keep every digit: "9007199254740993" would lose its last
    // digit as a double. The second try takes forms such as "12.0" or "1e3", giving 12 and 1000,
    // while "12.5" gives nothing.
    const qlonglong i = t.toLongLong(&ok);
    if (ok)
        return std::int64_t(i);
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
        return std::int64_t(d);
    return std::nullopt;
}

std::optional<QString> asText(const Json& v)
{
    if (v.is_string())
        return qs(v.get_ref<const std::string&>());
    if (v.is_number_unsigned())
        return QString::number(v.get<std::uint64_t>());
    if (v.is_number_integer())
        return QString::number(v.get<std::int64_t>());
    // The shortest digits that read back as the same double: 0.1 gives "0.1" and 12.0 gives "12".
    if (v.is_number_float())
        return QString::number(v.get<double>(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

// Goes beyond asText() by taking booleans as words and lists or objects as compact JSON; a string
// comes out without quotes.
std::optional<QString> asAnyText(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.is_array() || v.is_object())
        return dump(v);
    return asText(v);
}

} // namespace json

// The pointer leads into the value being read, so it is valid only while that value lives
// unchanged. On a value that is not an object, Json's find() returns end(), so the result is null
// and nothing throws.
const Json* JsonReader::find(std::string_view key) const
{
    if (!m_value)
        return nullptr;
    auto it = m_value->find(key);
    if (it == m_value->end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> JsonReader::string(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asString(*v) : std::nullopt;
}

std::optional<std::int64_t> JsonReader::integer(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asInteger(*v) : std::nullopt;
}

std::optional<double> JsonReader::number(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asNumber(*v) : std::nullopt;
}

std::optional<bool> JsonReader::boolean(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asBool(*v) : std::nullopt;
}

std::optional<double> JsonReader::numberOrNumericText(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asNumberOrNumericText(*v) : std::nullopt;
}

std::optional<std::int64_t> JsonReader::integerOrNumericText(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asIntegerOrNumericText(*v) : std::nullopt;
}

std::optional<QString> JsonReader::text(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asText(*v) : std::nullopt;
}

std::optional<QString> JsonReader::anyText(std::string_view key) const
{
    const Json* v = find(key);
    return v ? json::asAnyText(*v) : std::nullopt;
}

// Returns null for a field of another type, so a result that is not null can be used as an object
// without a further check; array() does the same for lists.
const Json* JsonReader::object(std::string_view key) const
{
    const Json* v = find(key);
    return v && v->is_object() ? v : nullptr;
}

const Json* JsonReader::array(std::string_view key) const
{
    const Json* v = find(key);
    return v && v->is_array() ? v : nullptr;
}

// A missing, null or non-object field gives a default-made reader, so the caller has no pointer to
// test before reading on.
JsonReader JsonReader::reader(std::string_view key) const
{
    const Json* v = object(key);
    return v ? JsonReader(*v) : JsonReader();
}

} // namespace tavo
