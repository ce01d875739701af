#pragma once
// What a clicked notification asks for: its payload as the host delivered it (a map, or a text
// holding a JSON object) read into the fields it carries, and the page those fields name.
#include "base/json_fwd.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace tavo {

struct NotificationFields {
    std::optional<QString> type;
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QString> target;
    std::optional<QString> tab;
    std::optional<std::int64_t> sid;

    // "type=.., code=.., name=.., target=.., tab=.., sid=.." with "null" for what is absent.
    QString logText() const;
};

// The navigation request a click makes, before it is stamped with the time it is posted.
struct NotificationRoute {
    std::optional<QString> target;
    QString code;
    QString name;
    std::optional<QString> tab;
    std::optional<std::int64_t> sid;
    // A stock is shown over the application's navigator: without one the click is dropped.
    bool needsNavigator = false;
};

struct NotificationReading {
    // Nothing to read (no payload, or one of another kind): no log line, no route.
    bool ignored = false;
    // Why the payload could not be read; empty when it could.
    QString error;
    NotificationFields fields;
};

// The payload's map is the inner "payload" entry when that has a value, else the payload itself.
// type, code, name, target and tab must be texts when present; sid is read from its text form.
NotificationReading readNotificationPayload(const QVariant& payload);

// The first matching row: profile, market (tab "ladder" when none is given), backtest, portfolio,
// then a stock by its code; nothing when none matches.
std::optional<NotificationRoute> routeNotification(const NotificationFields& fields);

// A channel value as JSON: maps as objects, lists as arrays, texts, booleans and numbers as
// themselves, an empty value as null, anything else as its text.
Json jsonFromVariant(const QVariant& value);

} // namespace tavo
