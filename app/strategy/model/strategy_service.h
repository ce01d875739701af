#pragma once
// The client's only door to the strategy endpoints. Holds no data; pages create one each. Every
// result arrives through a callback on the UI thread, and only while the caller's context lives.
#include "base/json_fwd.h"

#include <QObject>
#include <functional>

namespace tavo {

inline constexpr const char* kStrategySchemaCacheKey = "zentra_strategy_schema_cache_v1";

class StrategyService {
public:
    template <class T>
    using Done = std::function<void(T)>;

    // Applies the cached schema once per run (later calls do nothing), even when it is corrupt.
    static void loadCachedSchema();
    // GET strategy/schema unless it already succeeded in this run; done gets whether a value of
    // the schema was applied.
    static void fetchSchema(QObject* context = nullptr, Done<bool> done = {});
    static bool schemaFetched();
    static void resetForTests();
};

} // namespace tavo
