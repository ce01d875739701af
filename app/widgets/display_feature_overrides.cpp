/*
 * Keeps the one app-wide set of extra display features and joins it to the inherited ones. A
 * change to the set asks the refresh hub for a refresh.
 */
#include "widgets/display_feature_overrides.h"

#include "base/refresh_hub.h"

#include <QCoreApplication>

namespace tavo {

DisplayFeatureOverrides& DisplayFeatureOverrides::instance()
{
    // Built on the first call only; QCoreApplication::instance() is null until the application
    // object exists.
    static auto* overrides = [] {
        auto* o = new DisplayFeatureOverrides({}, QCoreApplication::instance());
        QObject::connect(o, &ChangeNotifier::changed, o, [] { RefreshHub::instance().requestRefresh(); });
        return o;
    }();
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
