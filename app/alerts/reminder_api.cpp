/*
 * Turns the rule and log operations into requests on the shared ApiClient and keeps no state
 * between calls. Reads parse the answer into typed lists before handing it on, while writes pass
 * through one helper that reduces the outcome to a single bool.
 */
#include "alerts/reminder_api.h"

#include "base/json_reader.h"
#include "net/api_client.h"

#include <memory>

namespace tavo::ReminderApi {

namespace {

// A call whose outcome is only success or failure.
void outcomeCall(NWMethod method, const QString& path, ApiRequestOptions o, Done done)
{
    // The two callbacks are separate closures, so they share this flag on the heap. It starts
    // false and only onSuccess sets it, so a failed call reports false without an error handler.
    auto ok = std::make_shared<bool>(false);
    o.expect = ApiExpect::Any;
    o.onSuccess = [ok](const Json&) { *ok = true; };
    o.onFinished = [ok, done = std::move(done)] {
        // Calling an empty std::function throws, so a caller without interest in the outcome may
        // pass none.
        if (done)
            done(*ok);
    };
    ApiClient::instance().request(method, path, std::move(o));
}

} // namespace

void fetchRules(QObject* context, const std::optional<QString>& code, std::function<void(const QList<ReminderTask>&)> onRules,
                std::function<void(const ApiError&)> onError)
{
    ApiRequestOptions o;
    o.context = context;
    o.expect = ApiExpect::List;
    // Only nullopt drops the filter; an empty string is still sent as a code.
    if (code)
        o.query = Json{{"code", json::ss(*code)}};
    // Parsed here: a rule that cannot be read throws, which the client reports as its −2 failure.
    o.onSuccess = [onRules = std::move(onRules)](const Json& data) {
        // Parsed before onRules is tested, so an unreadable list fails the call even when nobody
        // takes the rules.
        const QList<ReminderTask> rules = parseReminderTasks(data);
        if (onRules)
            onRules(rules);
    };
    o.onError = std::move(onError);
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/reminder"), std::move(o));
}

void saveRule(QObject* context, const ReminderTask& task, Done done)
{
    ApiRequestOptions o;
    o.context = context;
    o.body = task.toMap();
    outcomeCall(NWMethod::POST, QStringLiteral("app/reminder"), std::move(o), std::move(done));
}

void deleteRule(QObject* context, std::int64_t id, Done done)
{
    ApiRequestOptions o;
    o.context = context;
    o.query = Json{{"id", id}};
    outcomeCall(NWMethod::DELETE, QStringLiteral("app/reminder"), std::move(o), std::move(done));
}

void fetchLogs(QObject* context, std::function<void(const QList<ReminderLog>&)> onLogs, std::function<void()> onFailure)
{
    ApiRequestOptions o;
    o.context = context;
    o.expect = ApiExpect::List;
    o.showError = false;
    o.onSuccess = [onLogs = std::move(onLogs)](const Json& data) {
        const QList<ReminderLog> logs = parseReminderLogs(data);
        if (onLogs)
            onLogs(logs);
    };
    o.onError = [onFailure = std::move(onFailure)](const ApiError&) {
        if (onFailure)
            onFailure();
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/reminder/logs"), std::move(o));
}

void deleteLog(QObject* context, std::int64_t id, Done done)
{
    ApiRequestOptions o;
    o.context = context;
    o.query = Json{{"id", id}};
    outcomeCall(NWMethod::DELETE, QStringLiteral("app/reminder/logs"), std::move(o), std::move(done));
}

void clearLogs(QObject* context, Done done)
{
    ApiRequestOptions o;
    o.context = context;
    // Path and method are the same as in deleteLog, so this query alone separates clearing
    // everything from deleting one entry. The value is the text "true", not a JSON boolean.
    o.query = Json{{"all", "true"}};
    outcomeCall(NWMethod::DELETE, QStringLiteral("app/reminder/logs"), std::move(o), std::move(done));
}

} // namespace tavo::ReminderApi
