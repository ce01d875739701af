#pragma once
// The calls to app/reminder and app/reminder/logs. Answers are parsed inside the client's success
// step: a list that cannot be read fails the call as an unexpected error (code −2). No callback
// runs once the context object is gone.
#include "alerts/reminder_log.h"
#include "alerts/reminder_task.h"
#include "net/api_error.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tavo::ReminderApi {

using Done = std::function<void(bool ok)>;

// GET app/reminder (the user's rules), with `code` only that instrument's. Failures show the
// client's toast.
void fetchRules(QObject* context, const std::optional<QString>& code, std::function<void(const QList<ReminderTask>&)> onRules,
                std::function<void(const ApiError&)> onError = {});
// POST app/reminder with the rule's map (no id: a new rule).
void saveRule(QObject* context, const ReminderTask& task, Done done);
void deleteRule(QObject* context, std::int64_t id, Done done);
// GET app/reminder/logs; failures are silent.
void fetchLogs(QObject* context, std::function<void(const QList<ReminderLog>&)> onLogs, std::function<void()> onFailure = {});
void deleteLog(QObject* context, std::int64_t id, Done done);
void clearLogs(QObject* context, Done done);

} // namespace tavo::ReminderApi
