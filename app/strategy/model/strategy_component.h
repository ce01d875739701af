#pragma once
// One entry of the indicator and block catalogue, and the enumerations its JSON names.
#include "base/json_fwd.h"

#include <QString>
#include <optional>

namespace tavo {

enum class ComponentType { Indicator, Operator, Logic, LogicGroup, Constant };
enum class DataType { Number, Boolean };

QString componentTypeName(ComponentType type);
QString dataTypeName(DataType type);
// The value of that exact name; nothing for any other text.
std::optional<ComponentType> componentTypeFromName(const QString& name);
std::optional<DataType> dataTypeFromName(const QString& name);

struct StrategyComponent {
    QString id;
    QString label;
    ComponentType type = ComponentType::Indicator;
    DataType dataType = DataType::Number;
    QString value;
    QString category;
    std::optional<QString> desc;
    std::optional<QString> example;
    std::optional<QString> crossGroup;
    std::optional<QString> defaultPeerValue;
    std::optional<QString> defaultPeerLabel;

    // A field that is present but not text throws StrategyFormatError.
    static StrategyComponent fromJson(const Json& object);
    Json toJson() const;

    bool isBoolean() const { return dataType == DataType::Boolean; }
    bool operator==(const StrategyComponent&) const = default;
};

} // namespace tavo
