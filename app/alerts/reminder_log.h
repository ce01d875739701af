#pragma once
// One trigger record: a message the server produced for the user when a rule fired (or a radar or
// auction digest it pushed).
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct ReminderLog {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    QString pushType = QStringLiteral("stock_alert");
    QString subType;
    QString code;
    QString name;
    QString klt = QStringLiteral("101");
    QString title;
    QString content;
    double triggerPrice = 0;
    double triggerInc = 0;
    QString extraJson = QStringLiteral("{}");
    QString createdAt;
    std::optional<QString> displayTitle;
    std::optional<QString> displaySubtitle;
    std::optional<QString> displayTime;
    std::optional<bool> canOpenKline;

    // Missing or null values take their defaults; the display texts are trimmed (empty: none);
    // canOpenKline only from a JSON boolean.
    static ReminderLog fromMap(const Json& map);
    Json toMap() const;

    bool operator==(const ReminderLog&) const = default;
};

// Every element as a record; an element that is not an object refuses the list (ReminderFormatError).
QList<ReminderLog> parseReminderLogs(const Json& list);

} // namespace tavo
