#pragma once
// One rule type of the reminder catalogue: the built-in list or an entry of the server
// configuration's "reminder_schema".
#include "base/json_fwd.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

// "102" or "103" when the trimmed text form of the value is one of them, else "101".
QString normalizeKlinePeriod(const QString& value);
QString normalizeKlinePeriod(const Json& value);

struct ReminderTypeDefinition {
    QString key;
    QString label;
    std::optional<QString> subtitle;
    QString category;
    bool needsValue = false;
    std::optional<double> defaultValue;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    QString unit;
    QStringList supportedKlts{QStringLiteral("101")};
    bool isIndexOnly = false;
    bool enabled = true;

    static QString defaultCategory() { return QStringLiteral("策略与技术指标"); }

    // Reads one configured entry. An entry with an empty key or label is still a record (the
    // configuration drops it); nothing comes back only for a malformed entry — a value, minimum or
    // maximum that is present but not a number — and *error then says which.
    static std::optional<ReminderTypeDefinition> fromConfigMap(const Json& map, QString* error = nullptr);

    bool operator==(const ReminderTypeDefinition&) const = default;
};

} // namespace tavo
