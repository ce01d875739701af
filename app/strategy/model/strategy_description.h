#pragma once
// What the strategy guide says about one strategy: the fixed texts of a built-in screening
// strategy, looked up by its screening key, or those of a user's own strategy, which quote its
// real buy rule. Texts are in simplified Chinese as written; the guide localises them.
#include "strategy/model/strategy_record.h"
#include "widgets/material_icon_name.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

struct StrategyDescription {
    QString title;
    QString tag;
    MaterialIconName icon = "bolt";
    QColor accentColor;
    QString summary;
    QString principle;
    QStringList rules;
    QString cycleText; // lines separated by "\n"
    QString bestEnvironment;
    QString failureBoundary;
};

// A present strategy always gets its own description (titled by its name, else the fallback
// title); otherwise the key, lower-cased, picks "zxt", "b1" or "bl", and any other key the
// default description.
StrategyDescription describeStrategy(const QString& strategyKey, const QString& fallbackTitle,
                                     const std::optional<StrategyRecord>& strategy);

} // namespace tavo
