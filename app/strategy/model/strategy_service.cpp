/*
 * Sends the strategy requests to the server and turns each answer into a call of the caller's
 * callback, with failures logged or answered by a fallback value. State shared by all service
 * objects records which saves are in flight, so a new strategy is not created twice and updates of
 * one strategy go out one after another. Successful saves and deletions are announced on the
 * change bus before the caller hears of them. The list and preset requests also start a schema
 * fetch until one has succeeded, and the cached schema is applied before that request goes out.
 */
#include "strategy/model/strategy_service.h"

#include "base/json_reader.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "store/preferences.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"
#include "strategy/model/pending_backtest_setup.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <deque>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kTag = QStringLiteral("StrategyService");

struct RunState {
    bool cacheLoaded = false;
    bool schemaFetched = false;
    StrategyService::LocalRuleCheck localCheck;
    // Saves in flight: new strategies by name and code, updates by sid with the saves waiting
    // behind them.
    QSet<QString> creating;
    // An entry means that an update of that sid is in flight, and its queue holds the ones to send
    // afterwards. An empty queue is thus not the same as no entry.
    QHash<std::int64_t, std::deque<std::function<void()>>> updating;
};

RunState& run()
{
    static RunState s;
    return s;
}

void logFailure(const QString& what, const ApiError& e)
{
    logErrorWithTag(what + localizeText(e.message), kTag);
}

// The caller's callback, run only while its context lives (a null context always runs).
template <class T>
std::function<void(T)> guarded(QObject* context, StrategyService::Done<T> done)
{
    // A QPointer is null both for a context that was never given and for one since destroyed; the
    // flag tells the two apart, so that only the second drops the callback.
    const bool hadContext = context != nullptr;
    QPointer<QObject> ctx(context);
    return [hadContext, ctx, done = std::move(done)](T value) {
        if (!done || (hadContext && !ctx))
            return;
        done(std::move(value));
    };
}

// The separator keeps pairs apart that would read the same when joined: "ab" with "c" and "a" with
// "bc".
QString creationKey(const StrategyRecord& r)
{
    return r.name + QChar(0x1F) + r.code;
}

Json rootJson(const ConditionNodePtr& node)
{
    return node ? node->toJson() : Json(nullptr);
}

// The fallback when the server gives no verdict. Without an installed check, or when it throws a
// standard exception, there are no warnings, so a failing check does not disturb the caller.
QStringList localWarnings(const RuleRoots& roots)
{
    const auto& check = run().localCheck;
    if (!check)
        return {};
    try {
        return check(roots);
    } catch (const std::exception& e) {
        Log::error(kTag, QString::fromUtf8(e.what()));
    }
    return {};
}

// Sends one save at once; saveStrategy does the ordering. The caller must pass sid 0 for a new
// strategy, as only that value selects POST. done gets the saved record or nothing, while finished
// is for the bookkeeping of saves in flight.
void sendSave(const StrategyRecord& record, bool skipRescan, std::function<void(std::optional<StrategyRecord>)> done,
              std::function<void()> finished)
{
    const bool isNew = record.sid == 0;
    // The success and the error handler both need the callback, so they share one through the
    // pointer.
    auto result = std::make_shared<std::function<void(std::optional<StrategyRecord>)>>(std::move(done));
    ApiRequestOptions o;
    o.body = record.toMap();
    o.expect = ApiExpect::Any;
    o.onSuccess = [record, isNew, skipRescan, result](const Json& data) {
        // The server's version of the record wins. An update answered by something other than an
        // object is taken to have stored what was sent.
        StrategyRecord saved = data.is_object() ? StrategyRecord::fromMap(data) : record;
        // A new strategy must come back with its server id, or the next save would create it again.
        if (isNew && (!data.is_object() || saved.sid <= 0)) {
            const QString text = QStringLiteral("保存策略失败：服务器未返回策略编号");
            showErrorToast(localizeText(text));
            logErrorWithTag(text, kTag);
            (*result)(std::nullopt);
            return;
        }
        emitStrategyEvent({isNew ? StrategyChangeType::Created : StrategyChangeType::Updated, saved, skipRescan});
        (*result)(saved);
    };
    o.onError = [result](const ApiError& e) {
        logFailure(QStringLiteral("保存策略失败: "), e);
        (*result)(std::nullopt);
    };
    // The waiting saves depend on this call: until finished runs, the creation key stays blocked
    // or the sid's queue does not move.
    o.onFinished = std::move(finished);
    ApiClient::instance().request(isNew ? NWMethod::POST : NWMethod::PUT, QStringLiteral("strategy"), std::move(o));
}

// Runs when an update of sid has ended. For saves A, B and C of one sid, A leaves an empty queue
// and starts, B and C join it; the end of A sends B, the end of B sends C, and the end of C finds
// the queue empty and removes the entry.
void startNextUpdate(std::int64_t sid)
{
    auto it = run().updating.find(sid);
    if (it == run().updating.end())
        return;
    if (it->empty()) {
        run().updating.erase(it);
        return;
    }
    // Taken out of the queue before it runs, since the call may change the table and leave the
    // iterator invalid.
    std::function<void()> next = std::move(it->front());
    it->pop_front();
    next();
}

} // namespace

void StrategyService::setLocalRuleCheck(LocalRuleCheck check)
{
    run().localCheck = std::move(check);
}

// For callers that need not tell a failure from having no strategies: both arrive as an empty
// list. fetchStrategyList keeps them apart.
void StrategyService::fetchStrategies(QObject* context, Done<QList<StrategyRecord>> done) const
{
    fetchStrategyList(context, [done = std::move(done)](std::optional<QList<StrategyRecord>> list) {
        if (done)
            done(list ? std::move(*list) : QList<StrategyRecord>());
    });
}

void StrategyService::fetchStrategyList(QObject* context, Done<std::optional<QList<StrategyRecord>>> done) const
{
    // The cached schema is applied within this call, but the list request does not wait for the
    // server's schema, so the two answers may arrive in either order.
    if (!run().schemaFetched)
        fetchSchema();
    auto result = std::make_shared<Done<std::optional<QList<StrategyRecord>>>>(guarded(context, std::move(done)));
    ApiRequestOptions o;
    o.expect = ApiExpect::List;
    o.context = context;
    o.onSuccess = [result](const Json& list) {
        QList<StrategyRecord> out;
        out.reserve(qsizetype(list.size()));
        // A malformed element fails the whole answer (the client reports it through onError).
        for (const Json& e : list)
            out.append(StrategyRecord::fromMap(e));
        // Pending backtest set-ups are settled against the fresh list before the caller receives
        // it.
        settlePendingBacktestSetups(out);
        (*result)(std::move(out));
    };
    o.onError = [result](const ApiError& e) {
        logFailure(QStringLiteral("获取策略列表失败: "), e);
        (*result)(std::nullopt);
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("strategy/list"), std::move(o));
}

void StrategyService::fetchPresets(QObject* context, Done<std::optional<QList<Json>>> done) const
{
    if (!run().schemaFetched)
        fetchSchema();
    auto result = std::make_shared<Done<std::optional<QList<Json>>>>(guarded(context, std::move(done)));
    ApiRequestOptions o;
    o.expect = ApiExpect::List;
    o.context = context;
    o.onSuccess = [result](const Json& list) {
        QList<Json> out;
        for (const Json& e : list) {
            // Thrown to the client, which hands it back through onError as a read error.
            if (!e.is_object())
                throw StrategyFormatError("策略数据格式不正确：预设应为对象");
            out.append(e);
        }
        (*result)(std::move(out));
    };
    o.onError = [result](const ApiError& e) {
        logFailure(QStringLiteral("获取策略预设失败: "), e);
        // Only an answer that could not be read gives nothing; for other errors the caller gets an
        // empty list, as if the server had no presets.
        if (e.code == ApiErrorCode::Exception)
            (*result)(std::nullopt);
        else
            (*result)(QList<Json>{});
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("strategy/presets"), std::move(o));
}

void StrategyService::saveStrategy(const StrategyRecord& record, QObject* context, Done<std::optional<StrategyRecord>> done,
                                   bool skipRescan) const
{
    // The request runs without the caller's context: a save that reached the server is announced
    // on the bus even when the page that asked is gone.
    auto result = guarded(context, std::move(done));
    // A second creation with the same name and code is refused, not queued: sent later, it would
    // be another POST and could make a second strategy. Updates can queue because they name an
    // existing sid.
    if (record.sid <= 0) {
        const QString key = creationKey(record);
        if (run().creating.contains(key)) {
            const QString text = QStringLiteral("该策略正在保存，请稍候");
            showWarningToast(localizeText(text));
            logErrorWithTag(QStringLiteral("保存策略失败: ") + text, kTag);
            result(std::nullopt);
            return;
        }
        run().creating.insert(key);
        StrategyRecord sent = record;
        // A negative sid also counts as new, but sendSave recognises only 0.
        sent.sid = 0;
        sendSave(sent, skipRescan, std::move(result), [key]() { run().creating.remove(key); });
        return;
    }

    const std::int64_t sid = record.sid;
    auto start = [record, skipRescan, result, sid]() {
        sendSave(record, skipRescan, result, [sid]() { startNextUpdate(sid); });
    };
    auto it = run().updating.find(sid);
    if (it != run().updating.end()) {
        // A save of the same strategy is in flight: this one goes out after it, in order.
        it->push_back(std::move(start));
        return;
    }
    // The entry must exist before the request starts: it makes later saves of this sid wait, and
    // startNextUpdate looks for it when the request ends.
    run().updating.insert(sid, {});
    start();
}

// As with a save, the request is not tied to the caller's context, so the deletion is announced
// even if the page has gone. The event carries no record.
void StrategyService::deleteStrategy(std::int64_t sid, QObject* context, Done<bool> done) const
{
    auto result = std::make_shared<std::function<void(bool)>>(guarded(context, std::move(done)));
    ApiRequestOptions o;
    o.expect = ApiExpect::Any;
    o.onSuccess = [result](const Json&) {
        emitStrategyEvent({StrategyChangeType::Deleted, std::nullopt, false});
        (*result)(true);
    };
    o.onError = [result](const ApiError& e) {
        logFailure(QStringLiteral("删除策略失败: "), e);
        (*result)(false);
    };
    ApiClient::instance().request(NWMethod::DELETE, QStringLiteral("strategy/") + QString::number(sid), std::move(o));
}

// Passes the server's object on unchanged; a failure is logged and gives nothing.
void StrategyService::scanMarket(const QString& date, const QString& klt, std::int64_t sid, QObject* context,
                                 Done<std::optional<Json>> done, const QString& scope) const
{
    auto result = std::make_shared<Done<std::optional<Json>>>(guarded(context, std::move(done)));
    Json body = Json::object();
    body["sid"] = sid;
    body["date"] = json::ss(date);
    body["klt"] = json::ss(klt);
    body["scope"] = json::ss(scope);
    ApiRequestOptions o;
    o.body = std::move(body);
    o.quiet = true;
    o.receiveTimeoutMs = 30000;
    o.expect = ApiExpect::Map;
    o.context = context;
    o.onSuccess = [result](const Json& data) { (*result)(data); };
    o.onError = [result](const ApiError& e) {
        logFailure(QStringLiteral("自定义策略选股失败: "), e);
        (*result)(std::nullopt);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("strategy/scan"), std::move(o));
}

// Sends the four rule trees, a missing one as null, and returns the server's warnings or, failing
// that, those of the local check. The handlers keep their own copy of the roots for that fallback.
void StrategyService::validateRules(const RuleRoots& roots, QObject* context, Done<QStringList> done) const
{
    auto result = std::make_shared<Done<QStringList>>(guarded(context, std::move(done)));
    Json meta = Json::object();
    meta["buyTree"] = rootJson(roots.buy);
    meta["sellTree"] = rootJson(roots.sell);
    meta["takeProfitTree"] = rootJson(roots.takeProfit);
    meta["stopLossTree"] = rootJson(roots.stopLoss);
    Json body = Json::object();
    body["uiMeta"] = std::move(meta);
    ApiRequestOptions o;
    o.body = std::move(body);
    o.quiet = true;
    // A short wait without retry or error message, since the local check can take over.
    o.receiveTimeoutMs = 3000;
    o.retry = false;
    o.showError = false;
    o.expect = ApiExpect::Any;
    o.context = context;
    o.onSuccess = [result, roots](const Json& data) {
        const Json* list = JsonReader(data).array("semanticWarnings");
        // Only a missing list calls for the local check. An empty one is a verdict of its own: the
        // server found nothing to warn about.
        if (!list) {
            (*result)(localWarnings(roots));
            return;
        }
        QStringList warnings;
        for (const Json& e : *list) {
            const QString t = json::asAnyText(e).value_or(QString());
            if (!t.isEmpty())
                warnings << t;
        }
        (*result)(warnings);
    };
    o.onError = [result, roots](const ApiError&) { (*result)(localWarnings(roots)); };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("strategy/validate"), std::move(o));
}

void StrategyService::runBacktest(const QStringList& codes, const QString& end, const QList<std::int64_t>& sids,
                                  const QString& start, double buyFee, double initialCapital, double sellFee, QObject* context,
                                  Done<QList<Json>> done) const
{
    auto result = std::make_shared<Done<QList<Json>>>(guarded(context, std::move(done)));
    // Answered at once, without a request; codes.first() below also relies on there being at least
    // one code.
    if (codes.isEmpty()) {
        (*result)({});
        return;
    }
    Json sidList = Json::array();
    for (std::int64_t sid : sids)
        sidList.push_back(sid);
    Json codeList = Json::array();
    for (const QString& c : codes)
        codeList.push_back(json::ss(c));
    Json body = Json::object();
    body["sids"] = std::move(sidList);
    body["start"] = json::ss(start);
    body["end"] = json::ss(end);
    // The first code is sent on its own besides the full list: for codes A and B, "code" is A and
    // "codes" holds both.
    body["code"] = json::ss(codes.first());
    body["codes"] = std::move(codeList);
    body["initialCapital"] = double(initialCapital);
    body["buyFee"] = double(buyFee);
    body["sellFee"] = double(sellFee);
    ApiRequestOptions o;
    o.body = std::move(body);
    o.receiveTimeoutMs = 120000;
    o.expect = ApiExpect::Any;
    o.context = context;
    o.onSuccess = [result](const Json& data) {
        QList<Json> rows;
        // A single result object becomes a list of one row. In an array, elements that are not
        // objects are dropped, and any other answer gives no rows.
        if (data.is_object()) {
            rows.append(data);
        } else if (data.is_array()) {
            for (const Json& e : data)
                if (e.is_object())
                    rows.append(e);
        }
        (*result)(std::move(rows));
    };
    o.onError = [result](const ApiError& e) {
        logFailure(QStringLiteral("批量策略测试失败: "), e);
        (*result)({});
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("strategy/test"), std::move(o));
}

void StrategyService::loadCachedSchema()
{
    if (run().cacheLoaded)
        return;
    // Set before the attempt, so an unreadable cache is tried once and not again on each fetch.
    run().cacheLoaded = true;
    try {
        const std::optional<QString> text = readStringPreference(QString::fromLatin1(kStrategySchemaCacheKey));
        if (!text || text->isEmpty())
            return;
        if (const auto doc = json::parse(*text); doc && doc->is_object())
            applyStrategySchema(*doc);
    } catch (const std::exception& e) {
        // Failures end here because the cache is only a head start: the built-in tables, or
        // whatever was applied before the error, stay in force.
        Log::warning(kTag, QStringLiteral("缓存的策略结构不可用: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Log::warning(kTag, QStringLiteral("缓存的策略结构不可用"));
    }
}

// Brings the vocabulary up to date at most once per run. done gets true only when this call's
// answer changed a table; false covers a failure, an answer with nothing usable and a schema
// fetched earlier. The request has no context, since the tables serve everyone and not just the
// caller.
void StrategyService::fetchSchema(QObject* context, Done<bool> done)
{
    loadCachedSchema();
    auto result = std::make_shared<Done<bool>>(guarded(context, std::move(done)));
    if (run().schemaFetched) {
        (*result)(false);
        return;
    }
    ApiRequestOptions o;
    o.quiet = true;
    o.expect = ApiExpect::Map;
    o.onSuccess = [result](const Json& data) {
        bool applied = false;
        try {
            applied = applyStrategySchema(data);
        } catch (const StrategyFormatError& e) {
            // Unusable: what came before the bad key stays, the cache keeps the last good answer.
            Log::warning(kTag, QString::fromUtf8(e.what()));
            (*result)(false);
            return;
        }
        // Set only after the schema was applied without an error, so after a failed or unusable
        // answer the next list or preset request tries again. An answer that held nothing usable
        // still counts as fetched and is cached.
        run().schemaFetched = true;
        writeStringPreference(QString::fromLatin1(kStrategySchemaCacheKey), json::dump(data));
        (*result)(applied);
    };
    o.onError = [result](const ApiError&) { (*result)(false); };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("strategy/schema"), std::move(o));
}

bool StrategyService::schemaFetched()
{
    return run().schemaFetched;
}

// Forgets the fetches and saves in flight but keeps the installed local check. The vocabulary
// tables have their own reset in StrategySchema.
void StrategyService::resetForTests()
{
    RunState& s = run();
    s.cacheLoaded = false;
    s.schemaFetched = false;
    s.creating.clear();
    s.updating.clear();
}

} // namespace tavo
