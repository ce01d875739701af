#pragma once
// Display features (folds, hinges, cut-outs) added to what the platform reports. Desktops have
// none and nothing adds any; the root merges the list into what it hands down.
#include "base/value_notifier.h"
#include "widgets/responsive_layout.h"

#include <QList>

namespace tavo {

class DisplayFeatureOverrides : public ValueNotifier<QList<DisplayFeature>> {
public:
    using ValueNotifier<QList<DisplayFeature>>::ValueNotifier;
    static DisplayFeatureOverrides& instance();

    // The inherited features followed by the overrides.
    static QList<DisplayFeature> merged(const QList<DisplayFeature>& inherited, const QList<DisplayFeature>& overrides);
};

} // namespace tavo
