#pragma once
// How catalogue components become blocks of a condition row, shared by the free assembly of the
// add-condition dialog and the component sheet: the categories they offer, the palette of
// relations and arithmetic, the indicators of a category, and the token each pick becomes.
#include "strategy/model/condition_token.h"
#include "strategy/model/strategy_component.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace tavo {

// "关系与算术": the first category, holding the comparators, arithmetic and constants.
QString relationsCategoryName();
// "关系与算术", then indicatorCategories() of the catalogue in force (simplified Chinese).
QStringList blockCategories();

// The catalogue's operator components, in catalogue order.
QList<StrategyComponent> comparatorComponents();
// The catalogue's constant components whose value is + - * / ( or ), in catalogue order (not the
// custom-number entry).
QList<StrategyComponent> arithmeticComponents();
// The catalogue's indicator components of exactly this category, in catalogue order.
QList<StrategyComponent> indicatorComponentsIn(const QString& category);

// A comparator chip's text: the localised label and the code, "大于 (>) (Gt)".
QString comparatorChipText(const StrategyComponent& component);

// The block a component becomes: the label localised, the value as it is; shift only on an
// indicator; YdTags starts on the 缩量 bit, DvHistory on a count of two days. Logic and
// nested-group components become nothing.
std::optional<ConditionToken> tokenFromComponent(const StrategyComponent& component, int shift);

// A constant block from typed text: the text trimmed and kept as typed ("3" stays "3") when it is
// a plain decimal number (a sign, digits, one point); nothing for anything else.
std::optional<ConditionToken> constantTokenFromText(const QString& text);

// The quick constants of the free assembly: "0" "1" "2" "3.0" "5.0" "10" "20" "30" "50" "100".
const QStringList& quickConstants();

} // namespace tavo
