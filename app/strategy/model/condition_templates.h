#pragma once
// Ready-made conditions ("common combinations"): the leaf builders and the built-in presets.
#include "base/json_fwd.h"
#include "strategy/model/condition_node.h"

#include <QList>
#include <optional>

namespace tavo {

ConditionLeafPtr buildMaCrossCondition(const std::optional<QString>& leftLabel = std::nullopt,
                                       const std::optional<QString>& rightLabel = std::nullopt);
ConditionLeafPtr buildVolumeSurgeCondition();
ConditionLeafPtr buildZxTrendCondition();
ConditionLeafPtr buildMacdCrossCondition(bool golden = true);
ConditionLeafPtr buildPriceCrossMaCondition(bool golden = true);
ConditionLeafPtr buildProfitCondition(bool atLeast, double percent);
// RSI(6) below 20: the oversold zone.
ConditionLeafPtr buildRsiOversoldCondition();
// One signal-tag block on the 缩量 bit.
ConditionLeafPtr buildShrinkVolumeTagCondition();
// One block counting volume-multiple days: at least 2 in the last 30.
ConditionLeafPtr buildVolumeMultipleCountCondition();

// "10" and "-5" for whole percents, the shortest decimal form otherwise ("7.5").
QString percentText(double percent);

// The eleven built-in presets, built anew (fresh leaf ids) on every call.
QList<Json> builtInPresetCombinations();
// The schema's presets when it supplied some, else the built-in ones.
QList<Json> presetCombinations();

} // namespace tavo
