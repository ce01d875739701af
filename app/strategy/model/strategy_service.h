#pragma once
// The client's only door to the strategy endpoints: list, presets, save, delete, market scan,
// rule validation and the strategy schema. Holds no data; pages create one each. Every result
// arrives through a callback on the UI thread, and only while the caller's context lives.
#include "base/json_fwd.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_record.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavo {

inline constexpr const char* kStrategySchemaCacheKey = "zentra_strategy_schema_cache_v1";

// The four roots a rule check reads, in the order the service takes them.
struct RuleRoots {
    ConditionNodePtr buy;
    ConditionNodePtr sell;
    ConditionNodePtr stopLoss;
    ConditionNodePtr takeProfit;
};

class StrategyService {
public:
    // The editors' own exit-rule check, used when the server gives no warning list. Installed by
    // the editor at start-up; none means no local warnings.
    using LocalRuleCheck = std::function<QStringList(const RuleRoots& roots)>;
    static void setLocalRuleCheck(LocalRuleCheck check);

    template <class T>
    using Done = std::function<void(T)>;

    // An empty list on failure (the client has reported it).
    void fetchStrategies(QObject* context, Done<QList<StrategyRecord>> done) const;
    // The same request, telling a failure (nothing) from an empty list.
    void fetchStrategyList(QObject* context, Done<std::optional<QList<StrategyRecord>>> done) const;
    // The preset objects; an empty list when the request failed (the client has reported it) and
    // nothing when the answer could not be read (an element that is no object).
    void fetchPresets(QObject* context, Done<std::optional<QList<Json>>> done) const;
    // POST for sid 0 (a new strategy), PUT otherwise; announces created/updated on the bus.
    void saveStrategy(const StrategyRecord& record, QObject* context, Done<std::optional<StrategyRecord>> done,
                      bool skipRescan = false) const;
    void deleteStrategy(std::int64_t sid, QObject* context, Done<bool> done) const;
    // The answer object of strategy/scan (read as a screening result by the screening pages).
    void scanMarket(const QString& date, const QString& klt, std::int64_t sid, QObject* context,
                    Done<std::optional<Json>> done, const QString& scope = QStringLiteral("stock")) const;
    void validateRules(const RuleRoots& roots, QObject* context, Done<QStringList> done) const;
    // POST strategy/test for the codes, each run on initialCapital; done gets the per-stock
    // result maps: a list's objects in order (other entries skipped) or the one object. Empty
    // on failure (the client has reported it) and, without sending anything, for no codes.
    void runBacktest(const QStringList& codes, const QString& end, const QList<std::int64_t>& sids, const QString& start,
                     double buyFee, double initialCapital, double sellFee, QObject* context, Done<QList<Json>> done) const;

    // Applies the cached schema once per run (later calls do nothing), even when it is corrupt.
    static void loadCachedSchema();
    // GET strategy/schema unless it already succeeded in this run; done gets whether a value of
    // the schema was applied.
    static void fetchSchema(QObject* context = nullptr, Done<bool> done = {});
    static bool schemaFetched();
    static void resetForTests();
};

} // namespace tavo
