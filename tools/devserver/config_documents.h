#pragma once
// The server-controlled documents the development server hands out: the app configuration
// (app/config) and the signal-tag guides (app/guide/tags). Fixed content, the same on every run.
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavo::dev {

// A rule type of the configuration's reminder schema, as the reminder routes check rules.
struct DevReminderType {
    QString key;
    QString label;
    bool needsValue = false;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    QStringList periods;
    bool indexOnly = false;
};
// The schema's entry of that key, or nothing.
std::optional<DevReminderType> devReminderType(const QString& key);

nlohmann::ordered_json appConfigDocument();
// reordered: the guides in another order, with a tag the client has no name for (256 新高).
nlohmann::ordered_json tagGuidesDocument(bool reordered = false);

} // namespace tavo::dev
