#pragma once
// Display features (folds, hinges, cut-outs) added to what the platform reports. Desktops have
// none and nothing adds any; every layout context of a window carries them after the inherited
// ones, and a change refreshes the screens that lay out by them.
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
