/*
 * Turns one configured entry into a ReminderTypeDefinition. Texts are trimmed, absent fields get
 * defaults and periods are reduced to the three known codes, so a malformed number is the one
 * thing that makes fromConfigMap return nothing. The caller decides what to do with empty keys and
 * labels.
 */
#include "config/reminder_type_definition.h"

#include "base/json_reader.h"

namespace tavo {

QString normalizeKlinePeriod(const QString& value)
{
    const QString t = value.trimmed();
    if (t == QLatin1String("102") || t == QLatin1String("103"))
        return t;
    return QStringLiteral("101");
}

QString normalizeKlinePeriod(const Json& value)
{
    return normalizeKlinePeriod(json::asAnyText(value).value_or(QString()));
}

namespace {

// A JSON number or nothing (absent, null); any other type is malformed.
bool readOptionalNumber(const JsonReader& r, std::string_view key, std::optional<double>& out, QString* error)
{
    const Json* v = r.find(key);
    // Absence is a success with an empty result, so the caller can tell an unset bound from a
    // bound of 0.
    if (!v) {
        out.reset();
        return true;
    }
    out = json::asNumber(*v);
    if (out)
        return true;
    if (error)
        *error = QStringLiteral("reminder type \"%1\": %2 is not a number")
                     .arg(r.anyText("key").value_or(QString()), QString::fromUtf8(key.data(), qsizetype(key.size())));
    return false;
}

} // namespace

std::optional<ReminderTypeDefinition> ReminderTypeDefinition::fromConfigMap(const Json& map, QString* error)
{
    const JsonReader r(map);
    ReminderTypeDefinition d;
    d.key = r.anyText("key").value_or(QString()).trimmed();
    d.label = r.anyText("label").value_or(QString()).trimmed();
    // A blank subtitle stays unset instead of becoming an empty text.
    if (auto s = r.anyText("subtitle"); s && !s->trimmed().isEmpty())
        d.subtitle = s->trimmed();
    d.category = r.has("category") ? r.anyText("category")->trimmed() : defaultCategory();
    d.needsValue = r.boolean("needsValue").value_or(false);
    if (!readOptionalNumber(r, "defaultValue", d.defaultValue, error)
        || !readOptionalNumber(r, "minValue", d.minValue, error)
        || !readOptionalNumber(r, "maxValue", d.maxValue, error))
        return std::nullopt;
    d.unit = r.anyText("unit").value_or(QString());
    // Drops the member's initial "101", which would otherwise be added to every configured list.
    d.supportedKlts.clear();
    if (const Json* list = r.array("supportedKlts")) {
        for (const Json& e : *list) {
            // Unknown periods become "101" before the duplicate test, so "102", "week", "101"
            // yields "102", "101" in order of first appearance.
            const QString period = normalizeKlinePeriod(e);
            if (!d.supportedKlts.contains(period))
                d.supportedKlts << period;
        }
    }
    if (d.supportedKlts.isEmpty())
        d.supportedKlts << QStringLiteral("101");
    d.isIndexOnly = r.boolean("isIndexOnly").value_or(false);
    d.enabled = r.boolean("enabled").value_or(true);
    return d;
}

} // namespace tavo
