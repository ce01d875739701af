/*
 * Turns a clicked notification's payload into a navigation route in two steps. The reading step
 * brings a host map or a JSON text into one JSON object, steps into its inner payload if there is
 * one and extracts the known fields. The routing step picks a page from those fields and needs no
 * other state. A reading ends as ignored, as an error or with fields, and callers must check the
 * first two before routing.
 */
#include "alerts/notification_route.h"

#include "base/json_reader.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

namespace tavo {

namespace {

QString orNull(const std::optional<QString>& v)
{
    return v ? *v : QStringLiteral("null");
}

// A present value of the key must be a text; absent and null read as nothing.
std::optional<QString> textField(const JsonReader& r, const char* key, QString* error)
{
    const Json* v = r.find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string()) {
        // Only the first wrong type is reported: if both type and tab are numbers, the error names
        // type, since it is read first.
        if (error->isEmpty())
            *error = QStringLiteral("%1 应为文本，实为 %2").arg(QLatin1String(key), json::kindName(*v));
        return std::nullopt;
    }
    return json::qs(v->get<std::string>());
}

// The decimal integer that the value's text form spells, with an optional sign; nothing otherwise.
std::optional<std::int64_t> sidOf(const JsonReader& r)
{
    const Json* v = r.find("sid");
    if (!v)
        return std::nullopt;
    // Going through the text form lets the number 12 and the text "12" give the same sid.
    const std::optional<QString> text = json::asAnyText(*v);
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!text || !decimal.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = text->toLongLong(&ok);
    // A text such as "9223372036854775808" passes the pattern but is one above the 64-bit maximum,
    // so it reads as absent. Unlike the text fields, a bad sid is no error and leaves the other
    // fields usable.
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

} // namespace

QString NotificationFields::logText() const
{
    return QStringLiteral("type=") + orNull(type) + QStringLiteral(", code=") + orNull(code) + QStringLiteral(", name=")
        + orNull(name) + QStringLiteral(", target=") + orNull(target) + QStringLiteral(", tab=") + orNull(tab)
        + QStringLiteral(", sid=") + (sid ? QString::number(*sid) : QStringLiteral("null"));
}

Json jsonFromVariant(const QVariant& value)
{
    // Tested before the type, because a typed variant without a value would otherwise become 0,
    // false or an empty text instead of null.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        // Each entry is converted by a recursive call, so maps and lists may be nested in any mix.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[json::ss(it.key())] = jsonFromVariant(it.value());
        return out;
    }
    case QMetaType::QVariantHash: {
        Json out = Json::object();
        const QVariantHash map = value.toHash();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[json::ss(it.key())] = jsonFromVariant(it.value());
        return out;
    }
    // toList also turns a string list into a list of variants, so both kinds share this branch.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json out = Json::array();
        for (const QVariant& e : value.toList())
            out.push_back(jsonFromVariant(e));
        return out;
    }
    case QMetaType::QString: return json::ss(value.toString());
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return std::int64_t(value.toLongLong());
    // Kept apart from the signed kinds: 18446744073709551615 would turn into -1 if it went through
    // a signed 64-bit integer.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return std::uint64_t(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    default: return json::ss(value.toString());
    }
}

NotificationReading readNotificationPayload(const QVariant& payload)
{
    NotificationReading reading;
    Json map;
    if (payload.typeId() == QMetaType::QVariantMap || payload.typeId() == QMetaType::QVariantHash) {
        map = jsonFromVariant(payload);
    } else if (payload.typeId() == QMetaType::QString) {
        std::optional<Json> parsed = json::parse(payload.toString().toUtf8());
        if (!parsed) {
            reading.error = QStringLiteral("不是有效的 JSON");
            return reading;
        }
        if (!parsed->is_object()) {
            reading.error = QStringLiteral("JSON 不是对象，实为 ") + json::kindName(*parsed);
            return reading;
        }
        map = std::move(*parsed);
    } else {
        // Reached by an invalid variant as well as by numbers, lists and other kinds. This is not
        // an error, so callers stay silent about it.
        reading.ignored = true;
        return reading;
    }

    // The map is an object on every path that gets here, so the lookup by key is valid. An inner
    // null counts as no inner payload, and the outer fields are read instead.
    const auto inner = map.find("payload");
    if (inner != map.end() && !inner->is_null()) {
        if (!inner->is_object()) {
            reading.error = QStringLiteral("payload 应为对象，实为 ") + json::kindName(*inner);
            return reading;
        }
        // The inner value lives inside the map that is about to be replaced, so it is copied out
        // first; assigning it directly would overwrite its own source.
        Json chosen = *inner;
        map = std::move(chosen);
    }

    const JsonReader r(map);
    NotificationFields& f = reading.fields;
    f.type = textField(r, "type", &reading.error);
    f.code = textField(r, "code", &reading.error);
    f.name = textField(r, "name", &reading.error);
    f.target = textField(r, "target", &reading.error);
    f.tab = textField(r, "tab", &reading.error);
    f.sid = sidOf(r);
    // One wrongly typed text voids the whole reading, so no half-read set of fields can be routed
    // by mistake.
    if (!reading.error.isEmpty())
        reading.fields = {};
    return reading;
}

std::optional<NotificationRoute> routeNotification(const NotificationFields& f)
{
    NotificationRoute route;
    // An absent target and an empty one are treated alike: both match no page name and fall
    // through to the stock check.
    const QString target = f.target.value_or(QString());
    if (target == QLatin1String("profile")) {
        route.target = target;
        return route;
    }
    if (target == QLatin1String("market")) {
        route.target = target;
        // The default applies only when the tab is absent; an empty text is passed on as it is.
        route.tab = f.tab ? *f.tab : QStringLiteral("ladder");
        return route;
    }
    if (target == QLatin1String("backtest") || target == QLatin1String("portfolio")) {
        route.target = target;
        route.code = f.code.value_or(QString());
        route.name = f.name.value_or(QString());
        // Only a backtest route carries the sid; one sent along with a portfolio target is
        // dropped.
        if (target == QLatin1String("backtest"))
            route.sid = f.sid;
        return route;
    }
    // An unknown target also ends up here: target "x" with code "A1" gives a stock route for A1
    // with the target left unset. Without a usable code there is no route.
    if (f.code && !f.code->isEmpty()) {
        route.code = *f.code;
        route.name = f.name.value_or(QString());
        route.needsNavigator = true;
        return route;
    }
    return std::nullopt;
}

} // namespace tavo
