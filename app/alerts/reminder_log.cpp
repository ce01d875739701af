/*
 * Converts trigger records between the server's JSON and ReminderLog. Reading is strict about the
 * shape of a record but lenient about its fields: the small helpers treat a missing key and a null
 * alike and substitute a default. Writing produces the same keys again, so a written record can be
 * read back.
 */
#include "alerts/reminder_log.h"

#include "alerts/reminder_task.h"
#include "base/json_reader.h"
#include "config/reminder_type_definition.h"

#include <cmath>

namespace tavo {

namespace {

// The result points into the map and is valid only while the map lives unchanged.
const Json* presentIn(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

QString textIn(const Json& map, const char* key, const QString& fallback = {})
{
    const Json* v = presentIn(map, key);
    return v ? json::asAnyText(*v).value_or(fallback) : fallback;
}

// Fractions are cut towards zero, so 7.9 gives 7 and -7.9 gives -7. Anything that is not a number,
// including digits in a string, gives 0.
std::int64_t truncatedIn(const Json& map, const char* key)
{
    const Json* v = presentIn(map, key);
    if (!v || !v->is_number())
        return 0;
    // Integers skip the double path, which would round large ids beyond 2^53.
    if (v->is_number_integer())
        return v->is_number_unsigned() ? std::int64_t(v->get<std::uint64_t>()) : v->get<std::int64_t>();
    const double d = std::trunc(v->get<double>());
    // Casting a double outside the 64-bit range is undefined, so the limit sits just below 2^63,
    // about 9.223e18. Infinite, NaN and larger values become 0.
    return std::isfinite(d) && std::abs(d) < 9.2e18 ? std::int64_t(d) : 0;
}

double numberIn(const Json& map, const char* key)
{
    const Json* v = presentIn(map, key);
    return v && v->is_number() ? v->get<double>() : 0;
}

// Blank text counts as absent: "  " gives nullopt and " A " gives "A".
std::optional<QString> displayIn(const Json& map, const char* key)
{
    const Json* v = presentIn(map, key);
    if (!v)
        return std::nullopt;
    const QString t = json::asAnyText(*v).value_or(QString()).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

ReminderLog ReminderLog::fromMap(const Json& map)
{
    if (!map.is_object())
        throw ReminderFormatError(QStringLiteral("触发记录应为对象，实为") + json::kindName(map));
    ReminderLog l;
    l.id = truncatedIn(map, "id");
    l.userId = truncatedIn(map, "userId");
    l.pushType = textIn(map, "pushType", QStringLiteral("stock_alert"));
    l.subType = textIn(map, "subType");
    l.code = textIn(map, "code");
    l.name = textIn(map, "name");
    const Json* klt = presentIn(map, "klt");
    l.klt = klt ? normalizeKlinePeriod(*klt) : QStringLiteral("101");
    l.title = textIn(map, "title");
    l.content = textIn(map, "content");
    l.triggerPrice = numberIn(map, "triggerPrice");
    l.triggerInc = numberIn(map, "triggerInc");
    l.extraJson = textIn(map, "extraJson", QStringLiteral("{}"));
    l.createdAt = textIn(map, "createdAt");
    l.displayTitle = displayIn(map, "displayTitle");
    l.displaySubtitle = displayIn(map, "displaySubtitle");
    l.displayTime = displayIn(map, "displayTime");
    // Only a real JSON boolean is taken; 1 or "true" leaves the field unset, which stays distinct
    // from an explicit false.
    if (const Json* v = presentIn(map, "canOpenKline"); v && v->is_boolean())
        l.canOpenKline = v->get<bool>();
    return l;
}

// Plain fields are written even when they hold defaults, so a record read without klt comes out
// with "101".
Json ReminderLog::toMap() const
{
    Json out = Json::object();
    out["id"] = id;
    out["userId"] = userId;
    out["pushType"] = json::ss(pushType);
    out["subType"] = json::ss(subType);
    out["code"] = json::ss(code);
    out["name"] = json::ss(name);
    out["klt"] = json::ss(klt);
    out["title"] = json::ss(title);
    out["content"] = json::ss(content);
    out["triggerPrice"] = triggerPrice;
    out["triggerInc"] = triggerInc;
    out["extraJson"] = json::ss(extraJson);
    out["createdAt"] = json::ss(createdAt);
    // Unset optionals are left out rather than written as null.
    if (displayTitle)
        out["displayTitle"] = json::ss(*displayTitle);
    if (displaySubtitle)
        out["displaySubtitle"] = json::ss(*displaySubtitle);
    if (displayTime)
        out["displayTime"] = json::ss(*displayTime);
    if (canOpenKline)
        out["canOpenKline"] = *canOpenKline;
    return out;
}

// Anything but an array gives an empty list, whereas one element that is not an object throws and
// discards the entries already read.
QList<ReminderLog> parseReminderLogs(const Json& list)
{
    QList<ReminderLog> out;
    if (!list.is_array())
        return out;
    out.reserve(qsizetype(list.size()));
    for (const Json& e : list)
        out.append(ReminderLog::fromMap(e));
    return out;
}

} // namespace tavo
