#pragma once
// The reading of one condition row as a sentence kind with its operands, and the labels the
// sentences use (operators, signal tags).
#include "strategy/model/condition_node.h"

#include <QString>
#include <optional>

namespace tavo {

enum class SemanticConditionType {
    IndicatorCross,
    IndicatorCompareIndicator,
    IndicatorCompareConstant,
    IndicatorScaledCompare,
    TagMask,
    DvHistory,
    CustomExpression,
};

// Fields are plain so the row card's slots can write into them before rebuilding the tokens.
struct SemanticCondition {
    SemanticConditionType type = SemanticConditionType::CustomExpression;
    ConditionLeafPtr leaf;
    QString leftCode = QStringLiteral("Close");
    QString leftLabel = QStringLiteral("收盘价");
    int leftShift = 0;
    QString operatorCode = QStringLiteral(">=");
    QString operatorLabel = QStringLiteral("大于等于");
    std::optional<QString> rightCode;
    std::optional<QString> rightLabel;
    int rightShift = 0;
    std::optional<QString> constantValue;
    std::optional<QString> scaleFactor;
    int tagMask = 1;
    int windowDays = 30;
    int times = 2;

    // Never fails; a row it cannot classify reads as a custom expression.
    static SemanticCondition fromLeaf(const ConditionLeafPtr& leaf);
};

// "Gt" -> ">", "Gte" -> ">=", "Lt" -> "<", "Lte" -> "<=", "Eq" -> "==", "NEq" -> "!="; exact case.
QString normalizeOperatorCode(const QString& code);
// "向上穿过(金叉)", "大于 (>)", ...; the code itself when unknown.
QString operatorDisplayLabel(const QString& code);

// The name of a single known bit, else the names of all table bits set in the mask joined by "/";
// bit 1's name when none is set.
QString signalTagMaskLabel(int mask);

} // namespace tavo
