/*
 * Supplies the built-in switches and looks keys up in the map held by AppConfigStore, which starts
 * from these switches and lays a document's boolean flags over them.
 */
#include "config/feature_flags.h"

#include "config/app_config_store.h"

namespace tavo {

FeatureFlagMap defaultFeatureFlags()
{
    return {
        {QStringLiteral("market_money_flow"), true},
        {QStringLiteral("market_limit_ladder"), true},
        {QStringLiteral("market_dragon_tiger"), true},
        {QStringLiteral("market_daily_wrap"), true},
        {QStringLiteral("auction_push"), true},
        {QStringLiteral("washout_from_dzh"), true},
    };
}

bool isFeatureEnabled(const QString& key)
{
    return AppConfigStore::instance().featureFlags().value(key, true);
}

} // namespace tavo
