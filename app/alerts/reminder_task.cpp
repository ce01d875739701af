/*
 * Converts monitoring rules between JSON and ReminderTask, and rule values between numbers and
 * typed text. Reading is strict about numbers and the id, which raise ReminderFormatError on a
 * wrong type, and lenient about texts and the switch. Missing and null fields are treated alike.
 * Writing leaves unset optional fields out, so they read back as unset.
 */
#include "alerts/reminder_task.h"

#include "base/json_reader.h"
#include "config/reminder_type_definition.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tavo {

namespace {

// The pointer leads into map, so it is valid while map lives and is not changed.
const Json* presentValue(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> anyTextOf(const Json& map, const char* key)
{
    const Json* v = presentValue(map, key);
    return v ? json::asAnyText(*v) : std::nullopt;
}

std::optional<double> numberOf(const Json& map, const char* key)
{
    const Json* v = presentValue(map, key);
    if (!v)
        return std::nullopt;
    // An absent number is fine, a wrong type is not: 5 and 5.0 pass, the text "5" throws.
    if (!v->is_number())
        throw ReminderFormatError(QStringLiteral("提醒规则的 %1 应为数字，实为%2").arg(QLatin1String(key), json::kindName(*v)));
    return v->get<double>();
}

// On are true, the number 1 and the exact text "true"; 2, "1" and "TRUE" are off.
bool isOnValue(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() == 1;
    return v.is_string() && v.get<std::string>() == "true";
}

void putText(Json& out, const char* key, const std::optional<QString>& v)
{
    if (v)
        out[key] = json::ss(*v);
}

void putNumber(Json& out, const char* key, const std::optional<double>& v)
{
    if (v)
        out[key] = *v;
}

} // namespace

ReminderTask ReminderTask::fromMap(const Json& map)
{
    if (!map.is_object())
        throw ReminderFormatError(QStringLiteral("提醒规则应为对象，实为") + json::kindName(map));
    ReminderTask t;
    if (const Json* id = presentValue(map, "id")) {
        // A number with a fraction part is refused even when whole: 5 passes, 5.0 does not.
        if (!id->is_number_integer())
            throw ReminderFormatError(QStringLiteral("提醒规则的 id 应为整数，实为") + json::kindName(*id));
        t.id = id->is_number_unsigned() ? std::int64_t(id->get<std::uint64_t>()) : id->get<std::int64_t>();
    }
    t.code = anyTextOf(map, "code").value_or(QString());
    t.name = anyTextOf(map, "name").value_or(QString());
    t.type = anyTextOf(map, "type").value_or(QString());
    const Json* klt = presentValue(map, "klt");
    t.klt = klt ? normalizeKlinePeriod(*klt) : QStringLiteral("101");
    t.value = numberOf(map, "value");
    t.startTime = anyTextOf(map, "startTime");
    t.endTime = anyTextOf(map, "endTime");
    const Json* on = presentValue(map, "isOn");
    // Relies on t.id, so the id must be read before this line.
    t.isOn = on ? isOnValue(*on) : !t.id.has_value();
    t.triggerPrice = numberOf(map, "triggerPrice");
    t.triggerTime = anyTextOf(map, "triggerTime");
    t.triggerInc = numberOf(map, "triggerInc");
    return t;
}

Json ReminderTask::toMap() const
{
    Json out = Json::object();
    if (id)
        out["id"] = *id;
    out["code"] = json::ss(code);
    out["name"] = json::ss(name);
    out["type"] = json::ss(type);
    out["klt"] = json::ss(klt);
    putNumber(out, "value", value);
    putText(out, "startTime", startTime);
    putText(out, "endTime", endTime);
    out["isOn"] = isOn;
    putNumber(out, "triggerPrice", triggerPrice);
    putText(out, "triggerTime", triggerTime);
    putNumber(out, "triggerInc", triggerInc);
    return out;
}

QString ReminderTask::debugText() const
{
    // The four texts are filled in by one arg call, so a code that itself holds "%1" is not
    // replaced again.
    return QStringLiteral("ReminderTask(id: %1, code: %2, type: %3, klt: %4)")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), code, type, klt);
}

QString reminderValueText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    // Below 1e15 a whole double fits qint64 exactly, so the conversion loses nothing; larger
    // values take the general form below. Infinite and NaN values have already given an empty
    // text.
    if (*value == std::trunc(*value) && std::abs(*value) < 1e15)
        return QString::number(qint64(*value));
    return QString::number(*value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parseReminderValue(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text can fit the pattern and still be too large: "1e999" ends as no value.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QList<ReminderTask> parseReminderTasks(const Json& list)
{
    QList<ReminderTask> out;
    // An answer that is not an array counts as no rules, while a bad element throws and no partial
    // list is returned.
    if (!list.is_array())
        return out;
    out.reserve(qsizetype(list.size()));
    for (const Json& e : list)
        out.append(ReminderTask::fromMap(e));
    return out;
}

} // namespace tavo
