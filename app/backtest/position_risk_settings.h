#pragma once
// The texts and presets of the position, risk and fee settings. Ratios are held in percent
// (100 means all), fees as fractions of the amount (0.0003 is 0.03 %).
#include <QList>
#include <QString>

namespace tavo {

struct PositionRiskDefaults {
    static constexpr double percent = 100;
    static constexpr double buyFee = 0.0003;
    static constexpr double sellFee = 0.0013;
};

const QList<double>& ratioPresets(); // 10 20 30 50 80 100
const QList<double>& buyFeePresets();  // 0 0.0001 0.0002 0.0003
const QList<double>& sellFeePresets(); // 0 0.0003 0.001 0.0013

// The whole-number part and "%": 33.7 reads 33%.
QString ratioValueText(double percent);
// "免费(0%)" for 0, else the value × 100 with two decimals and "%".
QString feeValueText(double fee);
// 免佣 万一 万二 万三 千一 千一三 by exact value, else the value × 100 with two decimals and "%".
QString feePresetLabel(double fee);

} // namespace tavo
