/*
 * Converts a catalogue entry to and from JSON, together with the names of its two enums. Reading
 * is lenient: an absent or unknown type becomes an indicator and an absent or unknown data type a
 * number. Writing uses the same names, so a type that was written is read back as itself.
 */
#include "strategy/model/strategy_component.h"

#include "base/json_reader.h"
#include "strategy/model/strategy_format_error.h"

#include <nlohmann/json.hpp>

namespace tavo {

QString componentTypeName(ComponentType type)
{
    switch (type) {
    case ComponentType::Indicator: return QStringLiteral("indicator");
    case ComponentType::Operator: return QStringLiteral("operator");
    case ComponentType::Logic: return QStringLiteral("logic");
    case ComponentType::LogicGroup: return QStringLiteral("logicGroup");
    case ComponentType::Constant: return QStringLiteral("constant");
    }
    return QStringLiteral("indicator");
}

QString dataTypeName(DataType type)
{
    return type == DataType::Boolean ? QStringLiteral("boolean") : QStringLiteral("number");
}

// Searches by running componentTypeName over the types, so the names are spelled in one place. A
// new type must be added to this list too, or its written name will not be recognised.
std::optional<ComponentType> componentTypeFromName(const QString& name)
{
    for (ComponentType t : {ComponentType::Indicator, ComponentType::Operator, ComponentType::Logic, ComponentType::LogicGroup,
                            ComponentType::Constant})
        if (componentTypeName(t) == name)
            return t;
    return std::nullopt;
}

std::optional<DataType> dataTypeFromName(const QString& name)
{
    if (name == QLatin1String("number"))
        return DataType::Number;
    if (name == QLatin1String("boolean"))
        return DataType::Boolean;
    return std::nullopt;
}

StrategyComponent StrategyComponent::fromJson(const Json& object)
{
    const JsonReader r(object);
    using strategy_json::text;
    StrategyComponent c;
    // Blanks around the name are ignored but case is not: " operator " is read as an operator,
    // while "Operator" is unknown and becomes an indicator.
    c.type = componentTypeFromName(text(r, "type").value_or(QStringLiteral("indicator")).trimmed()).value_or(ComponentType::Indicator);
    c.dataType = dataTypeFromName(text(r, "dataType").value_or(QStringLiteral("number")).trimmed()).value_or(DataType::Number);
    c.id = text(r, "id").value_or(QString());
    c.label = text(r, "label").value_or(QString());
    c.value = text(r, "value").value_or(QString());
    c.category = text(r, "category").value_or(QString());
    // From here on a missing text stays absent, whereas the fields above turn it into an empty
    // string.
    c.desc = text(r, "desc");
    c.example = text(r, "example");
    c.crossGroup = text(r, "crossGroup");
    c.defaultPeerValue = text(r, "defaultPeerValue");
    c.defaultPeerLabel = text(r, "defaultPeerLabel");
    return c;
}

Json StrategyComponent::toJson() const
{
    Json j = Json::object();
    j["id"] = json::ss(id);
    j["label"] = json::ss(label);
    j["type"] = json::ss(componentTypeName(type));
    j["dataType"] = json::ss(dataTypeName(dataType));
    j["value"] = json::ss(value);
    j["category"] = json::ss(category);
    // desc and example are written even when empty. The cross group and the default peer are left
    // out when empty, so an empty one is absent after a round trip; indicatorFamily treats an
    // empty and an absent cross group alike.
    if (desc)
        j["desc"] = json::ss(*desc);
    if (example)
        j["example"] = json::ss(*example);
    if (crossGroup && !crossGroup->isEmpty())
        j["crossGroup"] = json::ss(*crossGroup);
    if (defaultPeerValue && !defaultPeerValue->isEmpty())
        j["defaultPeerValue"] = json::ss(*defaultPeerValue);
    if (defaultPeerLabel && !defaultPeerLabel->isEmpty())
        j["defaultPeerLabel"] = json::ss(*defaultPeerLabel);
    return j;
}

} // namespace tavo
