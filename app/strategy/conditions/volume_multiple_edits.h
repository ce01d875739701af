#pragma once
// The parts of a volume-multiple block ("DvHistory") on the canvas row: its window (dvDays), the
// count of volume-multiple days (tagMask) and the comparator of that count (dvOp). A 0 window or
// count and an empty comparator read as the defaults 30, 2 and ">=" wherever they are shown or
// edited. The canvas row holds the window to 1..60 and the count to 1 or more.
#include "strategy/model/condition_node.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

int volumeWindowOf(const ConditionToken& token);
int volumeCountOf(const ConditionToken& token);
QString volumeComparatorOf(const ConditionToken& token);

// The block stands alone (window, comparator and count) unless its row has an operator of its
// own, which then compares the count (window and "天内倍量次数" only).
bool volumeBlockStandsAlone(const ConditionLeaf& row);

struct CountRelationOption {
    QString op;
    QString label; // simplified Chinese
};
// >=, >, ==, <=, <, != (the order of the count's picker, not the row card's relation sheet).
const QList<CountRelationOption>& countRelationOptions();
// "点击切换比较关系 (大于等于 / 大于 / 等于 / 小于等于 / 小于 / 不等于)", localised.
QString countRelationToolTip();

enum class VolumeField { Window, Count };
inline constexpr int kMaxVolumeWindow = 60;

struct VolumeFieldSpec {
    QString title;     // simplified Chinese
    QString hint;      // simplified Chinese
    QList<int> presets;
    QString presetSuffix; // "次" for the count, nothing for the window
};
VolumeFieldSpec volumeFieldSpec(VolumeField field);
// The number the editor opens with.
int volumeFieldValue(const ConditionToken& token, VolumeField field);

// A typed number: the integer it writes, or the warning that refuses it.
struct VolumeEntry {
    std::optional<int> value;
    QString warning; // localised; empty when accepted
};
VolumeEntry readVolumeEntry(VolumeField field, const QString& text);
void writeVolumeField(ConditionToken& token, VolumeField field, int value);

} // namespace tavo
