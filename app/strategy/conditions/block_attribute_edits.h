#pragma once
// What the dialogs of a block of the canvas row change in its token: the day offset, the
// operator's quick switch, the indicator and its offset, a constant's value and the signal tags.
// Every writer changes the token it is given and nothing else; labels it writes are the localised
// texts, codes never are.
#include "strategy/model/condition_token.h"
#include "strategy/model/strategy_component.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

// ---- Day offsets

struct BlockOffsetChoice {
    int shift = 0;
    QString text; // simplified Chinese; localised where shown
};
// "当天 (T0)" .. "前4日 (T4)": shifts 0 to 4.
const QList<BlockOffsetChoice>& blockOffsetChoices();

// ---- Operator quick switch

// A cross ("OverUp", "OverDown") switches among crosses, anything else among comparators.
bool isCrossFamily(const ConditionToken& token);
// "快捷切换交叉关系" or "快捷切换比较运算符" (simplified Chinese).
QString quickSwitchTitle(bool crossFamily);
// The catalogue's operator entries of the token's family, in catalogue order.
QList<StrategyComponent> quickSwitchOptions(const ConditionToken& token);
// The entry the token holds now: its value is the entry's, normalised (">" for "Gt").
bool quickSwitchHolds(const ConditionToken& token, const StrategyComponent& entry);
// label: the entry's (localised); value: the entry's, normalised.
void applyQuickSwitch(ConditionToken& token, const StrategyComponent& entry);

// ---- Indicator attribute dialog

// The first catalogue entry with the token's value; nothing when there is none or its category is
// empty (the dialog does not open then).
std::optional<StrategyComponent> indicatorAttributeEntry(const ConditionToken& token);
// The categories of the catalogue's indicators, localised, in catalogue order, each once.
QStringList indicatorAttributeCategories();
// The indicators whose localised category is this one, in catalogue order.
QList<StrategyComponent> indicatorsInCategory(const QString& localisedCategory);
// The offset a typed text sets: an integer of 0 or more, cut down to the largest offset allowed;
// nothing for any other text.
std::optional<int> manualShiftOf(const QString& text);
// label and value of the entry (label localised); the offset stays.
void applyIndicatorEntry(ConditionToken& token, const StrategyComponent& entry);

// ---- Value editor of a constant

// The field's start: empty for the placeholder "自定义数值" (stored or localised), else the label.
QString valueEditorStartText(const ConditionToken& token);
// The text a confirmed field writes: a finite number as an integer when it is whole, else in its
// shortest decimal form, never with an exponent; nothing for any other text.
std::optional<QString> constantTextOf(const QString& typed);

// ---- Tag attribute dialog

// The mask the dialog works on: the token's, or 1 below 1.
int tagDialogMask(const ConditionToken& token);
// One tag row tapped: the bit flips; a mask left without tags keeps that bit.
int toggledTagMask(int mask, int bit);
// tagMask and its label.
void applyTagMask(ConditionToken& token, int mask);
// "特征形态列表 (N种 · 可多选组合)", localised.
QString tagListHeader(int tagCount);

} // namespace tavo
