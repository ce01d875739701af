/*
 * Turns the reading of a condition row into what its card displays, and turns edits back into
 * tokens. In the sentence view, rowSentence takes its texts from slotText, the request functions
 * open an input on a slot's current value, the apply functions write the answer into the
 * SemanticCondition, and rebuildRowTokens must then run to replace the leaf's tokens. In the block
 * view, labels, colours and edits work on one ConditionToken directly. switchCompareTarget and
 * applyPatternIndicator write the leaf's tokens themselves and need no rebuild. The fallbacks for
 * an empty value (0.0) and scale (2.0) occur in the display, request and rebuild paths and must
 * agree, so that the row stores what it shows.
 */
#include "strategy/conditions/condition_row_model.h"

#include "strategy/model/indicator_comparability.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"

#include <algorithm>

namespace tavo {

namespace {

// These two codes get special treatment throughout: such a token can carry its operands in its own
// fields (tagMask, and for DvHistory also dvDays and dvOp) instead of in separate operator and
// constant tokens.
const QString kYdTags = QStringLiteral("YdTags");
const QString kDvHistory = QStringLiteral("DvHistory");

// A cross needs two lines, so callers use this to keep the cross codes away from a constant or a
// count.
bool isCross(const QString& code)
{
    return code == QLatin1String("OverUp") || code == QLatin1String("OverDown");
}

ConditionToken indicatorToken(const QString& label, const QString& code, int shift)
{
    return ConditionToken::make(TokenType::Indicator, label, code, shift);
}

ConditionToken operatorToken(const QString& label, const QString& code)
{
    return ConditionToken::make(TokenType::Operator, label, code);
}

// Passes the text unparsed as both label and value, so "3.0" is not turned into "3".
ConditionToken constantToken(const QString& value)
{
    return ConditionToken::make(TokenType::Constant, value, value);
}

// Folds an unset optional and an empty string into one case. When the result is not empty, the
// optional is known to be set, which is why callers may dereference it after this test.
QString nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? *text : QString();
}

// The integer a typed text holds, if it holds one.
std::optional<int> integerOf(const QString& text)
{
    // The whole trimmed text must be a number: " 12 " gives 12, while "", "2.5" and a number too
    // large for int give nothing, so each caller can choose its own fallback.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString withUnit(const QString& number, const QString& unit)
{
    return number + QLatin1Char(' ') + localizeText(unit);
}

} // namespace

// Looks at the entries until one matches instead of taking the first with this code, so a code
// shared by several entries counts as boolean even if the first of them is not.
bool isBooleanIndicator(const QString& code)
{
    const QList<StrategyComponent>& all = StrategySchema::components();
    return std::any_of(all.cbegin(), all.cend(), [&](const StrategyComponent& c) { return c.value == code && c.isBoolean(); });
}

QString catalogueLabelOf(const QString& code)
{
    const StrategyComponent* entry = StrategySchema::findByValue(code);
    return entry ? entry->label : code;
}

std::optional<CrossPeer> defaultCrossPeer(const QString& code)
{
    const StrategyComponent* entry = nullptr;
    // Only indicator entries count here, and the first match decides both the default peer and the
    // category used below.
    for (const StrategyComponent& c : StrategySchema::components()) {
        if (c.type == ComponentType::Indicator && c.value == code) {
            entry = &c;
            break;
        }
    }
    if (!entry || entry->isBoolean())
        return std::nullopt;
    // A peer named by the catalogue wins over the category rules below. Its label may be missing;
    // then the peer's own catalogue label is used, or its code if it has no entry.
    if (entry->defaultPeerValue && !entry->defaultPeerValue->isEmpty()) {
        const QString peer = *entry->defaultPeerValue;
        const QString label = entry->defaultPeerLabel && !entry->defaultPeerLabel->isEmpty() ? *entry->defaultPeerLabel
                                                                                             : catalogueLabelOf(peer);
        return CrossPeer{peer, label};
    }
    const QString& category = entry->category;
    auto peer = [](const char* c, const char* l) { return CrossPeer{QString::fromUtf8(c), QString::fromUtf8(l)}; };
    // In each category one code is the usual peer, and that code itself is sent to a different
    // one, so no indicator is paired with itself: MA20 gets ZxLong, and the rest of this category
    // gets MA20.
    if (category == QStringLiteral("均线"))
        return code == QLatin1String("MA20") ? peer("ZxLong", "知行长线") : peer("MA20", "MA20");
    if (category == QLatin1String("MACD"))
        return code == QLatin1String("DEA") ? peer("DIFF", "DIFF") : peer("DEA", "DEA");
    if (category == QStringLiteral("KDJ&RSI&洗盘")) {
        // The exact test for RSI2 must stay ahead of the prefix test, which matches it too and
        // would pair RSI2 with itself. RSI3 fails the first test, passes the second and gets RSI2.
        if (code == QLatin1String("RSI2"))
            return peer("RSI3", "RSI(24)");
        if (code.startsWith(QLatin1String("RSI")))
            return peer("RSI2", "RSI(12)");
        if (code == QLatin1String("ZLong"))
            return peer("ZShort", "洗盘短线");
        if (code == QLatin1String("ZShort"))
            return peer("ZLong", "洗盘长线");
        if (code == QLatin1String("D"))
            return peer("K", "KDJ K");
        return peer("D", "KDJ D");
    }
    if (category == QStringLiteral("趋势"))
        return code == QLatin1String("ZxLongHit") ? peer("ZxShortHit", "知行短线趋势") : peer("ZxLongHit", "知行长线趋势");
    return std::nullopt;
}

bool isPatternRow(const SemanticCondition& s)
{
    // The leaf is tested before its tokens, and the size of exactly one makes first() valid below.
    if (s.type != SemanticConditionType::CustomExpression || !s.leaf || s.leaf->tokens.size() != 1)
        return false;
    const ConditionToken& t = s.leaf->tokens.first();
    return t.type == TokenType::Indicator && isBooleanIndicator(t.value);
}

RowBadge rowBadge(const SemanticCondition& s)
{
    // Custom expressions leave the switch so that the pattern check after it can choose between
    // two badges. The colours are 0xAARRGGBB, so the leading FF makes them opaque.
    switch (s.type) {
    case SemanticConditionType::IndicatorCross:
        return {QStringLiteral("趋势金叉"), QColor::fromRgba(0xFF448AFF)};
    case SemanticConditionType::IndicatorCompareIndicator:
        return {QStringLiteral("均线对比"), QColor::fromRgba(0xFF009688)};
    case SemanticConditionType::IndicatorCompareConstant:
        return {QStringLiteral("指标阈值"), QColor::fromRgba(0xFFFFAB40)};
    case SemanticConditionType::IndicatorScaledCompare:
        return {QStringLiteral("放量突破"), QColor::fromRgba(0xFFE040FB)};
    case SemanticConditionType::TagMask:
        return {QStringLiteral("异动标签"), QColor::fromRgba(0xFFFF5252)};
    case SemanticConditionType::DvHistory:
        return {QStringLiteral("倍量统计"), QColor::fromRgba(0xFFFFA000)};
    case SemanticConditionType::CustomExpression:
        break;
    }
    if (isPatternRow(s))
        return {QStringLiteral("形态信号"), QColor::fromRgba(0xFF536DFE)};
    return {QStringLiteral("自定义"), QColor::fromRgba(0xFF9E9E9E)};
}

// These are the types switchCompareTarget can rewrite. Keep both lists equal, or the switch would
// appear on a row where it changes nothing.
bool hasCompareTargetSwitch(SemanticConditionType type)
{
    return type == SemanticConditionType::IndicatorCross || type == SemanticConditionType::IndicatorCompareIndicator
        || type == SemanticConditionType::IndicatorCompareConstant;
}

// Does not check the type: anything but a compare-constant row gets the second text, so ask
// hasCompareTargetSwitch first.
QString compareTargetSwitchText(SemanticConditionType type)
{
    return type == SemanticConditionType::IndicatorCompareConstant ? QStringLiteral("改比指标") : QStringLiteral("改比数值");
}

bool hasViewSwitch(SemanticConditionType type)
{
    return type != SemanticConditionType::CustomExpression;
}

bool showsSentence(const SemanticCondition& s, bool blockView)
{
    if (blockView)
        return false;
    return s.type != SemanticConditionType::CustomExpression || isPatternRow(s);
}

SlotKind slotKindOf(SlotRole role)
{
    switch (role) {
    case SlotRole::LeftIndicator:
    case SlotRole::RightIndicator:
    case SlotRole::PatternIndicator:
        return SlotKind::Indicator;
    case SlotRole::Operator:
        return SlotKind::Operator;
    case SlotRole::Tags:
        return SlotKind::Tag;
    case SlotRole::Value:
    case SlotRole::Scale:
    case SlotRole::Window:
    case SlotRole::Count:
        break;
    }
    return SlotKind::Number;
}

QColor slotColor(SlotKind kind)
{
    switch (kind) {
    case SlotKind::Indicator:
        return QColor::fromRgba(0xFF448AFF);
    case SlotKind::Operator:
        return QColor::fromRgba(0xFFFFA000);
    case SlotKind::Number:
        return QColor::fromRgba(0xFF009688);
    case SlotKind::Tag:
        break;
    }
    return QColor::fromRgba(0xFFFF5252);
}

QString shiftMark(int shift)
{
    return shift > 0 ? QStringLiteral("[T-%1]").arg(shift) : QString();
}

namespace {

// The value slot's presets and unit, by the left code.
void valuePresets(const QString& code, QStringList& presets, std::optional<QString>& unit)
{
    // Every branch sets both outputs, so whatever they held before is overwritten. The unit is for
    // display: slotText appends it, while constantValue is used without it when the tokens are
    // written.
    if (code == QLatin1String("Inc") || code == QLatin1String("Tun") || code == QLatin1String("Ampl")) {
        presets = {QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("3.0"), QStringLiteral("5.0"),
                   QStringLiteral("7.0"), QStringLiteral("9.5")};
        unit = QStringLiteral("%");
    } else if (code == QLatin1String("VolInc")) {
        presets = {QStringLiteral("-50"), QStringLiteral("-30"), QStringLiteral("30"), QStringLiteral("50"),
                   QStringLiteral("100"), QStringLiteral("200")};
        unit = QStringLiteral("%");
    } else if (code.startsWith(QLatin1String("RSI"))) {
        // The prefix covers all RSI codes. They carry no unit, so a value of 30 is shown as plain
        // "30", where Inc would show "30 %".
        presets = {QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("70"), QStringLiteral("80")};
        unit.reset();
    } else {
        presets = {QStringLiteral("0.0"), QStringLiteral("1.0"), QStringLiteral("2.0")};
        unit = code == QLatin1String("TurnoverRatio") ? std::optional<QString>(QStringLiteral("%")) : std::nullopt;
    }
}

// Must name the same indicator that rightSlotText shows for an empty right side: VolMA5 here is
// the "5日均量" there, and MA20 is the same in both. Otherwise the picker would open on another
// indicator than the sentence displays.
QString rightDefaultCode(SemanticConditionType type)
{
    return type == SemanticConditionType::IndicatorScaledCompare ? QStringLiteral("VolMA5") : QStringLiteral("MA20");
}

QString rightSlotText(const SemanticCondition& s)
{
    const QString code = nonEmpty(s.rightCode);
    if (code.isEmpty())
        return s.type == SemanticConditionType::IndicatorScaledCompare ? localizeText(QStringLiteral("5日均量"))
                                                                       : QStringLiteral("MA20");
    // A right side without a label shows its code, so code MA5 with a shift of 1 reads "MA5[T-1]".
    const QString label = nonEmpty(s.rightLabel);
    return (label.isEmpty() ? code : label) + shiftMark(s.rightShift);
}

QString slotText(const SemanticCondition& s, SlotRole role)
{
    switch (role) {
    case SlotRole::LeftIndicator:
        return s.leftLabel + shiftMark(s.leftShift);
    case SlotRole::RightIndicator:
        return rightSlotText(s);
    case SlotRole::Operator:
        return localizeText(operatorDisplayLabel(s.operatorCode));
    case SlotRole::Value: {
        QStringList presets;
        std::optional<QString> unit;
        // Only the unit is wanted here; the presets are filled in because the function returns
        // both.
        valuePresets(s.leftCode, presets, unit);
        const QString value = nonEmpty(s.constantValue).isEmpty() ? QStringLiteral("0.0") : *s.constantValue;
        return unit ? withUnit(value, *unit) : value;
    }
    case SlotRole::Scale:
        return withUnit(nonEmpty(s.scaleFactor).isEmpty() ? QStringLiteral("2.0") : *s.scaleFactor, QStringLiteral("倍"));
    case SlotRole::Window:
        return withUnit(QString::number(s.windowDays), QStringLiteral("天"));
    case SlotRole::Count:
        return withUnit(QString::number(s.times), QStringLiteral("次"));
    case SlotRole::Tags:
        return signalTagMaskLabel(s.tagMask) + shiftMark(s.leftShift);
    case SlotRole::PatternIndicator: {
        // Needs a leaf with at least one token. rowSentence asks for this role only after
        // isPatternRow has confirmed exactly one.
        const ConditionToken& t = s.leaf->tokens.first();
        return t.label + shiftMark(t.shift);
    }
    }
    return {};
}

} // namespace

QList<SentencePart> rowSentence(const SemanticCondition& s)
{
    const auto word = [](const char* w) { return SentencePart{localizeText(QString::fromUtf8(w)), std::nullopt}; };
    // Each slot keeps its role beside its text, so a tapped part can be passed on to the request
    // and apply functions.
    const auto slot = [&s](SlotRole role) { return SentencePart{slotText(s, role), role}; };
    switch (s.type) {
    case SemanticConditionType::IndicatorCross:
    case SemanticConditionType::IndicatorCompareIndicator:
        return {word("当"), slot(SlotRole::LeftIndicator), slot(SlotRole::Operator), slot(SlotRole::RightIndicator)};
    // With the left label "RSI(12)", a left shift of 1, the operator ">" and the constant "70",
    // the parts are 当, "RSI(12)[T-1]", the localised label of ">", and "70".
    case SemanticConditionType::IndicatorCompareConstant:
        return {word("当"), slot(SlotRole::LeftIndicator), slot(SlotRole::Operator), slot(SlotRole::Value)};
    case SemanticConditionType::IndicatorScaledCompare:
        return {word("当"), slot(SlotRole::LeftIndicator), slot(SlotRole::Operator), slot(SlotRole::RightIndicator),
                word("的"), slot(SlotRole::Scale)};
    case SemanticConditionType::TagMask:
        return {word("当 异动标签 包含"), slot(SlotRole::Tags)};
    case SemanticConditionType::DvHistory:
        return {word("当"), slot(SlotRole::Window), word("内倍量次数"), slot(SlotRole::Operator), slot(SlotRole::Count)};
    case SemanticConditionType::CustomExpression:
        break;
    }
    if (isPatternRow(s))
        return {word("当"), slot(SlotRole::PatternIndicator)};
    return {};
}

NumberSlotRequest numberSlotRequest(const SemanticCondition& s, SlotRole role)
{
    // A role that holds no number leaves this request empty, without title or presets.
    NumberSlotRequest r;
    switch (role) {
    case SlotRole::Value:
        r.title = QStringLiteral("设置 ") + s.leftLabel + QStringLiteral(" 目标阈值");
        // Same fallback as in slotText and rebuildRowTokens, so the input opens on the number the
        // sentence already shows, with the unit kept apart.
        r.value = nonEmpty(s.constantValue).isEmpty() ? QStringLiteral("0.0") : *s.constantValue;
        valuePresets(s.leftCode, r.presets, r.unit);
        break;
    case SlotRole::Scale:
        r.title = QStringLiteral("设置倍数");
        r.value = nonEmpty(s.scaleFactor).isEmpty() ? QStringLiteral("2.0") : *s.scaleFactor;
        r.presets = {QStringLiteral("1.2"), QStringLiteral("1.5"), QStringLiteral("1.8"), QStringLiteral("2.0"),
                     QStringLiteral("2.5"), QStringLiteral("3.0")};
        r.unit = QStringLiteral("倍");
        break;
    case SlotRole::Window:
        r.title = QStringLiteral("统计周期跨度");
        r.value = QString::number(s.windowDays);
        r.presets = {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60")};
        r.unit = QStringLiteral("天");
        break;
    case SlotRole::Count:
        r.title = QStringLiteral("目标倍量次数");
        r.value = QString::number(s.times);
        // No "0": a count of 0 is the unset count, which reads as 2.
        r.presets = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")};
        r.unit = QStringLiteral("次");
        break;
    default:
        break;
    }
    return r;
}

IndicatorSlotRequest indicatorSlotRequest(const SemanticCondition& s, SlotRole role)
{
    switch (role) {
    case SlotRole::RightIndicator: {
        const QString code = nonEmpty(s.rightCode);
        // An empty right side opens the picker on the default for the row type, in step with the
        // text of rightSlotText.
        return {code.isEmpty() ? rightDefaultCode(s.type) : code, s.rightShift, true};
    }
    case SlotRole::PatternIndicator: {
        const ConditionToken& t = s.leaf->tokens.first();
        return {t.value, t.shift, false};
    }
    default:
        return {s.leftCode, s.leftShift, false};
    }
}

// Crosses stay available on the two types for which rebuildRowTokens writes a bare indicator on
// the right.
bool operatorSlotExcludesCross(SemanticConditionType type)
{
    return type != SemanticConditionType::IndicatorCross && type != SemanticConditionType::IndicatorCompareIndicator;
}

void applyIndicatorSlot(SemanticCondition& s, SlotRole role, const IndicatorChoice& c)
{
    // Every other role writes the left side. Picking a tag, count or pattern indicator there
    // changes only these fields; rebuildRowTokens then notices the new left code and gives the row
    // its new form.
    if (role == SlotRole::RightIndicator) {
        s.rightCode = c.indicator;
        s.rightLabel = c.label;
        s.rightShift = c.shift;
        return;
    }
    s.leftCode = c.indicator;
    s.leftLabel = c.label;
    s.leftShift = c.shift;
}

void applyOperatorSlot(SemanticCondition& s, const QString& code)
{
    // The type is left alone even when a comparison becomes a cross or the reverse: both types
    // give the same token shape in rebuildRowTokens, and the type follows when the tokens are read
    // again.
    s.operatorCode = code;
    const bool crossRow = s.type == SemanticConditionType::IndicatorCross || s.type == SemanticConditionType::IndicatorCompareIndicator;
    // This label goes into the stored operator token. slotText and rowBlockLabel work from the
    // code instead, so the wording chosen here does not change what they show.
    if (crossRow && code == QLatin1String("OverUp"))
        s.operatorLabel = localizeText(QStringLiteral("金叉"));
    else if (crossRow && code == QLatin1String("OverDown"))
        s.operatorLabel = localizeText(QStringLiteral("死叉"));
    else
        s.operatorLabel = operatorDisplayLabel(code);
}

void applyTagSlot(SemanticCondition& s, const SignalTagChoice& c)
{
    // A tag row has no shift of its own and uses leftShift. On such a row rebuildRowTokens derives
    // the label from the mask again, so the label set here lasts only until then.
    s.tagMask = c.mask;
    s.leftLabel = c.label;
    s.leftShift = c.shift;
}

NumberSlotOutcome applyNumberSlot(SemanticCondition& s, SlotRole role, const QString& text)
{
    switch (role) {
    case SlotRole::Value:
        // An empty text is accepted: slotText and rebuildRowTokens read it as 0.0, and an empty
        // scale as 2.0.
        s.constantValue = text;
        break;
    case SlotRole::Scale:
        s.scaleFactor = text;
        break;
    case SlotRole::Window:
        s.windowDays = integerOf(text).value_or(kDefaultDvDays);
        break;
    case SlotRole::Count: {
        const std::optional<int> n = integerOf(text);
        // Tested before the write so that a refusal leaves the reading untouched: "0" and "-1" are
        // refused, "3" is stored as 3, and "abc" holds no integer, passes this test and is stored
        // as 2.
        if (n && *n < 1)
            return NumberSlotOutcome::CountBelowOne;
        s.times = n.value_or(2);
        break;
    }
    default:
        break;
    }
    return NumberSlotOutcome::Written;
}

QString countBelowOneMessage()
{
    return localizeText(QStringLiteral("请输入大于 0 的有效整数"));
}

void applyPatternIndicator(ConditionLeaf& leaf, const IndicatorChoice& c)
{
    // Changing the token in place keeps its other fields and leaves the single boolean indicator
    // that isPatternRow looks for.
    if (isBooleanIndicator(c.indicator) && leaf.tokens.size() == 1) {
        ConditionToken& t = leaf.tokens.first();
        t.value = c.indicator;
        t.label = c.label;
        t.shift = c.shift;
        return;
    }
    // An indicator that is not boolean is no condition by itself, so it gets a comparison: picking
    // RSI2 gives RSI2 >= 0.0. The whole list is replaced, which also covers a leaf that did not
    // hold exactly one token.
    leaf.tokens = {indicatorToken(c.label, c.indicator, c.shift), operatorToken(QStringLiteral("大于等于"), QStringLiteral(">=")),
                   constantToken(QStringLiteral("0.0"))};
}

void rebuildRowTokens(SemanticCondition& s)
{
    // The content of a custom expression lives in its tokens alone, so writing them from the other
    // fields would lose it.
    if (!s.leaf || s.type == SemanticConditionType::CustomExpression)
        return;
    // A reference to the leaf's own list, so each assignment to it is the stored result. The order
    // of the cases matters: first the tag and count row types, then a left code that was just
    // changed to a tag, count or boolean indicator, and only then the general form with operator
    // and right side.
    QList<ConditionToken>& out = s.leaf->tokens;
    if (s.type == SemanticConditionType::TagMask) {
        // Derived from the mask each time so that label and mask cannot drift apart.
        s.leftLabel = signalTagMaskLabel(s.tagMask);
        ConditionToken t = indicatorToken(s.leftLabel, kYdTags, s.leftShift);
        t.tagMask = s.tagMask;
        out = {t};
        return;
    }
    if (s.type == SemanticConditionType::DvHistory) {
        ConditionToken t = indicatorToken(QStringLiteral("倍量统计"), kDvHistory, s.leftShift);
        t.dvDays = s.windowDays;
        const QString op = s.operatorCode.isEmpty() ? QStringLiteral(">=") : s.operatorCode;
        if (s.times < 1) {
            // A count below 1 only comes from a row that compares with its own constant: the one
            // token would read it as the unset count (2), so the row keeps that form.
            out = {t, operatorToken(operatorDisplayLabel(op), op), constantToken(QString::number(s.times))};
            return;
        }
        // In a count token tagMask holds the required count, not a mask of tags. "At least 3 times
        // in 20 days" becomes one token with dvDays 20, tagMask 3 and dvOp ">=".
        t.tagMask = s.times;
        t.dvOp = op;
        out = {t};
        return;
    }
    // Reached when YdTags was picked as the left indicator of another kind of row. The mask may
    // never have been set, so anything below 1 becomes 1; the operator and right side are dropped.
    if (s.leftCode == kYdTags) {
        const int m = s.tagMask < 1 ? 1 : s.tagMask;
        s.leftLabel = signalTagMaskLabel(m);
        ConditionToken t = indicatorToken(s.leftLabel, kYdTags, s.leftShift);
        t.tagMask = m;
        out = {t};
        return;
    }
    // Likewise for a count indicator picked on another kind of row: an unset count becomes 2, an
    // unset window the default, and an empty or cross operator ">=", since a count is compared
    // with a number and has no line to cross.
    if (s.leftCode == kDvHistory) {
        ConditionToken t = indicatorToken(QStringLiteral("倍量统计"), kDvHistory, s.leftShift);
        t.tagMask = s.times > 0 ? s.times : 2;
        t.dvDays = s.windowDays > 0 ? s.windowDays : kDefaultDvDays;
        t.dvOp = s.operatorCode.isEmpty() || isCross(s.operatorCode) ? QStringLiteral(">=") : s.operatorCode;
        out = {t};
        return;
    }
    // A pattern signal is a complete condition, so the operator and right side are dropped,
    // leaving the single token that isPatternRow expects.
    if (isBooleanIndicator(s.leftCode)) {
        out = {indicatorToken(s.leftLabel, s.leftCode, s.leftShift)};
        return;
    }
    // Only crosses are checked; any other comparison keeps its right side as it is. The shifts
    // take part in the test along with the codes.
    if (isCross(s.operatorCode) && !indicatorsComparable(s.leftCode, s.leftShift, nonEmpty(s.rightCode), s.rightShift)) {
        const std::optional<CrossPeer> peer = defaultCrossPeer(s.leftCode);
        // Without a peer the cross becomes a comparison with a constant; a constant already in the
        // reading is kept, and 3.0 only fills an empty one. The type still says what the row was
        // before, so this case must return here: the switch below would go by that type and append
        // a right-hand indicator.
        if (!peer) {
            s.operatorCode = QStringLiteral(">=");
            s.operatorLabel = operatorDisplayLabel(s.operatorCode);
            if (nonEmpty(s.constantValue).isEmpty())
                s.constantValue = QStringLiteral("3.0");
            out = {indicatorToken(s.leftLabel, s.leftCode, s.leftShift), operatorToken(s.operatorLabel, s.operatorCode),
                   constantToken(*s.constantValue)};
            return;
        }
        // The shift is cleared because it belonged to the indicator being replaced. If the
        // catalogue names no peer, MA20 in the 均线 category ends up crossing ZxLong at shift 0.
        s.rightCode = peer->code;
        s.rightLabel = peer->label;
        s.rightShift = 0;
    }
    QList<ConditionToken> tokens{indicatorToken(s.leftLabel, s.leftCode, s.leftShift), operatorToken(s.operatorLabel, s.operatorCode)};
    // Builds the right-hand token, with the code standing in for a missing label, as rightSlotText
    // does.
    const auto right = [&s] {
        const QString code = nonEmpty(s.rightCode);
        const QString label = nonEmpty(s.rightLabel);
        return indicatorToken(label.isEmpty() ? code : label, code, s.rightShift);
    };
    switch (s.type) {
    case SemanticConditionType::IndicatorCross:
    case SemanticConditionType::IndicatorCompareIndicator:
        tokens << right();
        break;
    case SemanticConditionType::IndicatorCompareConstant:
        tokens << constantToken(nonEmpty(s.constantValue).isEmpty() ? QStringLiteral("0.0") : *s.constantValue);
        break;
    case SemanticConditionType::IndicatorScaledCompare:
        // A scaled row has five tokens: left, operator, right, "*", factor. The multiplication
        // token shows × but carries "*" as its value.
        tokens << right() << ConditionToken::make(TokenType::MathOp, QStringLiteral("×"), QStringLiteral("*"))
               << constantToken(nonEmpty(s.scaleFactor).isEmpty() ? QStringLiteral("2.0") : *s.scaleFactor);
        break;
    default:
        break;
    }
    out = tokens;
}

bool switchCompareTarget(const SemanticCondition& s, ConditionLeaf& leaf)
{
    // The result goes straight into the leaf and the reading stays as it was, so it has to be
    // taken again from the tokens before it is used for anything else.
    const ConditionToken left = indicatorToken(s.leftLabel, s.leftCode, s.leftShift);
    if (s.type == SemanticConditionType::IndicatorCompareConstant) {
        // The operator carries over unchanged; only the right side is replaced.
        leaf.tokens = {left, operatorToken(s.operatorLabel, s.operatorCode), indicatorToken(QStringLiteral("MA20"), QStringLiteral("MA20"), 0)};
        return true;
    }
    if (s.type == SemanticConditionType::IndicatorCompareIndicator || s.type == SemanticConditionType::IndicatorCross) {
        // Only a cross loses its operator, as it cannot be drawn against a constant. An ordinary
        // comparison keeps it: MA5 < MA20 becomes MA5 < 3.0, and MA5 OverUp MA20 becomes MA5 >=
        // 3.0.
        const QString op = isCross(s.operatorCode) ? QStringLiteral(">=") : s.operatorCode;
        leaf.tokens = {left, operatorToken(operatorDisplayLabel(op), op), constantToken(QStringLiteral("3.0"))};
        return true;
    }
    return false;
}

bool leafHasOperator(const ConditionLeaf& leaf)
{
    // Supplies the flag for rowBlockLabel: false for a count row held in one token, true once the
    // row has a comparator block of its own.
    return std::any_of(leaf.tokens.cbegin(), leaf.tokens.cend(), [](const ConditionToken& t) { return t.type == TokenType::Operator; });
}

QString rowBlockLabel(const ConditionToken& t, bool hasOperator)
{
    QString text;
    switch (t.type) {
    case TokenType::Indicator:
        if (t.value == kYdTags) {
            // The tag names come from the mask rather than the token's label, so they match the
            // sentence view; an unset mask reads as 1.
            text = localizeText(QStringLiteral("异动")) + QStringLiteral(": ") + signalTagMaskLabel(t.tagMask > 0 ? t.tagMask : 1);
        } else if (t.value == kDvHistory) {
            const QString days = QString::number(t.dvDays > 0 ? t.dvDays : kDefaultDvDays);
            // When the row has its own operator, comparator and number are separate blocks, and
            // naming them here as well would show them twice.
            if (hasOperator) {
                text = days + localizeText(QStringLiteral("天倍量次数"));
            } else {
                // 0 is the unset count and reads 2, as in the sentence and the expression.
                const int count = t.tagMask > 0 ? t.tagMask : 2;
                text = days + localizeText(QStringLiteral("天倍量")) + QLatin1Char(' ') + (t.dvOp.isEmpty() ? QStringLiteral(">=") : t.dvOp)
                     + QLatin1Char(' ') + QString::number(count) + localizeText(QStringLiteral("次"));
            }
        } else {
            text = t.label;
        }
        return text + shiftMark(t.shift);
    case TokenType::Operator:
        // Taken from the code, so the block reads the same whatever label the token was stored
        // with.
        return localizeText(operatorDisplayLabel(t.value));
    // Shown by label because the value can differ from it: "*" appears as ×.
    case TokenType::MathOp:
    case TokenType::Bracket:
        return t.label;
    case TokenType::Constant:
        return t.value;
    }
    return t.label;
}

// Indicators, tags, operators and numbers use the colours of slotColor, so a change in one place
// needs the same change in the other for the two views to match. Count blocks, arithmetic and
// brackets have colours of their own.
QColor rowBlockColor(const ConditionToken& t)
{
    switch (t.type) {
    case TokenType::Indicator:
        if (t.value == kYdTags)
            return QColor::fromRgba(0xFFFF5252);
        if (t.value == kDvHistory)
            return QColor::fromRgba(0xFFFF8F00);
        return QColor::fromRgba(0xFF448AFF);
    case TokenType::Operator:
        return QColor::fromRgba(0xFFFFA000);
    case TokenType::MathOp:
        return QColor::fromRgba(0xFFE040FB);
    case TokenType::Bracket:
        return QColor::fromRgba(0xFF607D8B);
    case TokenType::Constant:
        break;
    }
    return QColor::fromRgba(0xFF009688);
}

TokenEdit tokenEditOf(const ConditionToken& t)
{
    switch (t.type) {
    case TokenType::Indicator:
        // Tag and count blocks are indicator tokens too, so their codes must be tested before the
        // general case. A tap on a count block edits its window, not its count or comparator.
        if (t.value == kYdTags)
            return TokenEdit::SignalTags;
        if (t.value == kDvHistory)
            return TokenEdit::Window;
        return TokenEdit::Indicator;
    case TokenType::Operator:
        return TokenEdit::Operator;
    case TokenType::MathOp:
        return TokenEdit::CycleMathOp;
    case TokenType::Bracket:
        return TokenEdit::SwapBracket;
    case TokenType::Constant:
        break;
    }
    return TokenEdit::Constant;
}

void cycleMathOp(ConditionToken& t)
{
    // The two lists are read with the same index, so they must keep the same length and order.
    static const QStringList codes{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")};
    static const QStringList labels{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("×"), QStringLiteral("÷")};
    const qsizetype i = codes.indexOf(t.value);
    // The modulo closes the circle: "/" has index 3, and (3 + 1) % 4 is 0, which is "+". An
    // unknown value has index -1 and also starts at 0.
    const qsizetype next = i < 0 ? 0 : (i + 1) % codes.size();
    t.value = codes.at(next);
    t.label = labels.at(next);
}

void swapBracket(ConditionToken& t)
{
    t.value = t.value == QLatin1String("(") ? QStringLiteral(")") : QStringLiteral("(");
    t.label = t.value;
}

void applyIndicatorToToken(ConditionToken& t, const IndicatorChoice& c)
{
    t.value = c.indicator;
    t.label = c.label;
    t.shift = c.shift;
    // Tested after the new code is in place. tagMask is a mask for a tag block and a count for a
    // count block, so a missing one becomes 1 here and 2 below, the same defaults rebuildRowTokens
    // uses.
    if (t.value == kYdTags && t.tagMask < 1)
        t.tagMask = 1;
    if (t.value == kDvHistory) {
        if (t.dvDays < 1)
            t.dvDays = kDefaultDvDays;
        if (t.tagMask < 1)
            t.tagMask = 2;
    }
}

void applySignalTagsToToken(ConditionToken& t, const SignalTagChoice& c)
{
    t.tagMask = c.mask;
    t.label = c.label;
    t.shift = c.shift;
}

int blockWindowDays(const QString& text)
{
    // The fallback applies before the limits: "400" gives 250, "0" gives 1, and a text without an
    // integer gives the default window.
    return std::clamp(integerOf(text).value_or(kDefaultDvDays), 1, 250);
}

NumberSlotRequest blockWindowRequest(const ConditionToken& t)
{
    // Opens on the number rowBlockLabel shows, with the default standing in for an unset window.
    return {QStringLiteral("统计周期跨度"), QString::number(t.dvDays > 0 ? t.dvDays : kDefaultDvDays),
            {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60")},
            QStringLiteral("天")};
}

NumberSlotRequest blockConstantRequest(const ConditionToken& t)
{
    // No unit here: a constant block does not know which indicator it is compared with, so there
    // is nothing to derive one from.
    return {QStringLiteral("修改常数数值"), t.value,
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3.0"), QStringLiteral("5.0"),
             QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")},
            std::nullopt};
}

QList<RelationOption> relationOptions(bool excludeCross)
{
    QList<RelationOption> out;
    // The first field of each option is the operator code itself. isCross and applyOperatorSlot
    // compare against "OverUp" and "OverDown" literally, so the spelling must stay the same here.
    if (!excludeCross) {
        out << RelationOption{QStringLiteral("OverUp"), QStringLiteral("向上穿过 (金叉突破)"), QStringLiteral("当前周期向上穿过目标线位")}
            << RelationOption{QStringLiteral("OverDown"), QStringLiteral("向下跌破 (死叉破位)"), QStringLiteral("当前周期向下跌破目标线位")};
    }
    out << RelationOption{QStringLiteral(">"), QStringLiteral("大于 (>)"), QStringLiteral("严格大于目标数值或指标")}
        << RelationOption{QStringLiteral(">="), QStringLiteral("大于等于 (>=)"), QStringLiteral("大于或触碰目标数值")}
        << RelationOption{QStringLiteral("<"), QStringLiteral("小于 (<)"), QStringLiteral("严格小于目标数值或指标")}
        << RelationOption{QStringLiteral("<="), QStringLiteral("小于等于 (<=)"), QStringLiteral("小于或触碰目标数值")}
        << RelationOption{QStringLiteral("=="), QStringLiteral("等于 (==)"), QStringLiteral("数值完全对齐")}
        << RelationOption{QStringLiteral("!="), QStringLiteral("不等于 (!=)"), QStringLiteral("排除特定状态")};
    return out;
}

} // namespace tavo
