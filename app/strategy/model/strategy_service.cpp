#include "strategy/model/strategy_service.h"

#include "base/json_reader.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "store/preferences.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_schema.h"

#include <QPointer>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kTag = QStringLiteral("StrategyService");

struct RunState {
    bool cacheLoaded = false;
    bool schemaFetched = false;
};

RunState& run()
{
    static RunState s;
    return s;
}

// The caller's callback, run only while its context lives (a null context always runs).
template <class T>
std::function<void(T)> guarded(QObject* context, StrategyService::Done<T> done)
{
    const bool hadContext = context != nullptr;
    QPointer<QObject> ctx(context);
    return [hadContext, ctx, done = std::move(done)](T value) {
        if (!done || (hadContext && !ctx))
            return;
        done(std::move(value));
    };
}

} // namespace

void StrategyService::loadCachedSchema()
{
    if (run().cacheLoaded)
        return;
    run().cacheLoaded = true;
    try {
        const std::optional<QString> text = readStringPreference(QString::fromLatin1(kStrategySchemaCacheKey));
        if (!text || text->isEmpty())
            return;
        if (const auto doc = json::parse(*text); doc && doc->is_object())
            applyStrategySchema(*doc);
    } catch (const std::exception& e) {
        Log::warning(kTag, QStringLiteral("缓存的策略结构不可用: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Log::warning(kTag, QStringLiteral("缓存的策略结构不可用"));
    }
}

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

void StrategyService::resetForTests()
{
    RunState& s = run();
    s.cacheLoaded = false;
    s.schemaFetched = false;
}

} // namespace tavo
