/*
 * Keeps one process-wide list of extra display features and joins it behind the inherited ones.
 */
#include "shell/display_feature_overrides.h"

#include <QCoreApplication>

namespace tavo {

DisplayFeatureOverrides& DisplayFeatureOverrides::instance()
{
    // The application object is read on the first call only, so QCoreApplication must exist by
    // then.
    static auto* overrides = new DisplayFeatureOverrides({}, QCoreApplication::instance());
    return *overrides;
}

QList<DisplayFeature> DisplayFeatureOverrides::merged(const QList<DisplayFeature>& inherited,
                                                      const QList<DisplayFeature>& overrides)
{
    if (overrides.isEmpty())
        return inherited;
    if (inherited.isEmpty())
        return overrides;
    return inherited + overrides;
}

} // namespace tavo
