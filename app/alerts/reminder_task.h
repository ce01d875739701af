#pragma once
// One monitoring rule as the server keeps it, and the error that refuses a whole answer when one
// of its rules has a field of the wrong JSON type.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tavo {

class ReminderFormatError : public std::runtime_error {
public:
    explicit ReminderFormatError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

struct ReminderTask {
    std::optional<std::int64_t> id;
    QString code;
    QString name;
    QString type;
    QString klt = QStringLiteral("101");
    std::optional<double> value;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    bool isOn = true;
    std::optional<double> triggerPrice;
    std::optional<QString> triggerTime;
    std::optional<double> triggerInc;

    // Texts take the text form of any value; id must be a JSON integer and value, triggerPrice
    // and triggerInc JSON numbers, else ReminderFormatError. A missing isOn is on for a rule never
    // stored (no id) and off for one with an id.
    static ReminderTask fromMap(const Json& map);
    // The body of a save: id, code, name, type, klt, value, startTime, endTime, isOn, then the
    // trigger fields, the optional ones only when set.
    Json toMap() const;
    QString debugText() const;

    bool operator==(const ReminderTask&) const = default;
};

// A value as the user reads and types it: nothing as the empty text, whole numbers without a
// fraction ("5", not "5.0"), others in their shortest decimal form ("1.3").
QString reminderValueText(std::optional<double> value);
// The trimmed text as a finite number; nothing when it is not one.
std::optional<double> parseReminderValue(const QString& text);

// Every element of the answer's list as a rule; an element that is not an object, or a rule that
// cannot be read, refuses the whole list (ReminderFormatError).
QList<ReminderTask> parseReminderTasks(const Json& list);

} // namespace tavo
