#pragma once
// Server-steered feature switches. The map in force is held by AppConfigStore; a key it does not
// hold counts as enabled.
#include <QMap>
#include <QString>

namespace tavo {

using FeatureFlagMap = QMap<QString, bool>;

// A fresh map of the built-in switches (all on).
FeatureFlagMap defaultFeatureFlags();

bool isFeatureEnabled(const QString& key);

} // namespace tavo
