/*
 * Builds ready-made condition leaves and wraps some of them as JSON presets with a name, a
 * category and the node. Small helpers make single tokens, the build functions line them up into
 * one row, and leaf gives the row its id. The token values are codes that end up in the formula
 * text, while the labels do not reach it. presetCombinations prefers the schema's list and falls
 * back on the built-in one.
 */
#include "strategy/model/condition_templates.h"

#include "base/json_reader.h"
#include "strategy/model/strategy_schema.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

ConditionToken ind(const QString& label, const QString& value, int shift = 0)
{
    return ConditionToken::make(TokenType::Indicator, label, value, shift);
}
ConditionToken op(const QString& label, const QString& value)
{
    return ConditionToken::make(TokenType::Operator, label, value);
}
ConditionToken num(const QString& text)
{
    return ConditionToken::make(TokenType::Constant, text, text);
}

// The formula writer knows a cross by exactly these two codes and expands it into a comparison
// over two days.
ConditionToken cross(bool golden)
{
    return golden ? op(QStringLiteral("金叉"), QStringLiteral("OverUp")) : op(QStringLiteral("死叉"), QStringLiteral("OverDown"));
}

// An empty id means a new one from newConditionId. A passed id is the same on every call.
ConditionLeafPtr leaf(QList<ConditionToken> tokens, const QString& id = {})
{
    return ConditionLeaf::create(id.isEmpty() ? newConditionId() : id, std::move(tokens));
}

// The node goes in as JSON, not as the shared leaf, so later edits to the leaf do not show in the
// preset. The leaf must not be null.
Json preset(const QString& name, const char* category, const ConditionLeafPtr& node)
{
    Json j = Json::object();
    j["name"] = json::ss(name);
    j["category"] = category;
    j["isPreset"] = true;
    j["node"] = node->toJson();
    return j;
}

} // namespace

// Only the labels can be replaced; the codes compared stay MA5 and MA20 whatever the labels say.
ConditionLeafPtr buildMaCrossCondition(const std::optional<QString>& leftLabel, const std::optional<QString>& rightLabel)
{
    return leaf({ind(leftLabel.value_or(QStringLiteral("MA5")), QStringLiteral("MA5")), cross(true),
                 ind(rightLabel.value_or(QStringLiteral("MA20")), QStringLiteral("MA20"))});
}

// Five tokens written left to right as "Volume > VolMA5 * 2.0"; the factor belongs to the average,
// as multiplication binds tighter than the comparison.
ConditionLeafPtr buildVolumeSurgeCondition()
{
    return leaf({ind(QStringLiteral("成交量"), QStringLiteral("Volume")), op(QStringLiteral("大于"), QStringLiteral(">")),
                 ind(QStringLiteral("5日均量"), QStringLiteral("VolMA5")),
                 ConditionToken::make(TokenType::MathOp, QStringLiteral("×"), QStringLiteral("*")), num(QStringLiteral("2.0"))});
}

ConditionLeafPtr buildZxTrendCondition()
{
    return leaf({ind(QStringLiteral("知行短线"), QStringLiteral("ZxShort")), op(QStringLiteral("大于"), QStringLiteral(">")),
                 ind(QStringLiteral("知行长线"), QStringLiteral("ZxLong"))});
}

ConditionLeafPtr buildMacdCrossCondition(bool golden)
{
    return leaf({ind(QStringLiteral("DIFF"), QStringLiteral("DIFF")), cross(golden), ind(QStringLiteral("DEA"), QStringLiteral("DEA"))});
}

ConditionLeafPtr buildPriceCrossMaCondition(bool golden)
{
    return leaf({ind(QStringLiteral("收盘价"), QStringLiteral("Close")), cross(golden),
                 ind(QStringLiteral("20日均线"), QStringLiteral("MA20"))});
}

QString percentText(double percent)
{
    // The finite test and the bound come before the cast, because converting a double beyond the
    // range of qint64 is undefined. 10.0 gives "10", while 7.5 takes the other branch.
    if (std::isfinite(percent) && percent == std::trunc(percent) && std::abs(percent) < 1e15)
        return QString::number(qint64(percent));
    return QString::number(percent, 'g', QLocale::FloatingPointShortest);
}

// atLeast only picks the comparator; percent brings its own sign. A stop at a five percent loss is
// (false, -5), which reads "RuntimeProfitRatio <= -5".
ConditionLeafPtr buildProfitCondition(bool atLeast, double percent)
{
    return leaf({ind(QStringLiteral("当前盈利%"), QStringLiteral("RuntimeProfitRatio")),
                 atLeast ? op(QStringLiteral("大于等于"), QStringLiteral(">=")) : op(QStringLiteral("小于等于"), QStringLiteral("<=")),
                 num(percentText(percent))});
}

ConditionLeafPtr buildRsiOversoldCondition()
{
    return leaf({ind(QStringLiteral("RSI(6)"), QStringLiteral("RSI1")), op(QStringLiteral("小于"), QStringLiteral("<")),
                 num(QStringLiteral("20.0"))});
}

ConditionLeafPtr buildShrinkVolumeTagCondition()
{
    ConditionToken tag = ind(QStringLiteral("缩量"), QStringLiteral("YdTags"));
    // Selects the lowest tag bit. The row needs no comparator, since the formula writer turns this
    // one token into "((YdTags & 1) != 0)".
    tag.tagMask = 1;
    return leaf({tag});
}

ConditionLeafPtr buildVolumeMultipleCountCondition()
{
    // tagMask carries the required count of days on this block.
    ConditionToken count = ind(QStringLiteral("倍量统计"), QStringLiteral("DvHistory"));
    // The block carries its own comparator and count, which apply because the row has no operator
    // token: it is written as "dvCount(30) >= 2".
    count.tagMask = 2;
    count.dvDays = kDefaultDvDays;
    count.dvOp = QStringLiteral(">=");
    return leaf({count});
}

QList<Json> builtInPresetCombinations()
{
    // The first eight leaves take new ids from the counter on each call; the three FVG ones pass a
    // fixed id and keep it. The last row looks one day back on its right side only: "Close <
    // prev1_FvgBullBot".
    return {
        preset(QStringLiteral("均线金叉 (MA5 上穿 MA20)"), "buy", buildMaCrossCondition(QStringLiteral("MA5"), QStringLiteral("MA20"))),
        preset(QStringLiteral("放量突破 (成交量 > 5日均量×2)"), "buy", buildVolumeSurgeCondition()),
        preset(QStringLiteral("知行多头 (知行短线 > 知行长线)"), "buy", buildZxTrendCondition()),
        preset(QStringLiteral("MACD 金叉 (DIFF 上穿 DEA)"), "buy", buildMacdCrossCondition(true)),
        preset(QStringLiteral("跌破20日线 (收盘价 下破 MA20)"), "sell", buildPriceCrossMaCondition(false)),
        preset(QStringLiteral("MACD 死叉 (DIFF 下穿 DEA)"), "sell", buildMacdCrossCondition(false)),
        preset(QStringLiteral("止盈离场 (当前盈利% >= 10)"), "tp", buildProfitCondition(true, 10)),
        preset(QStringLiteral("止损离场 (当前盈利% <= -5)"), "sl", buildProfitCondition(false, -5)),
        preset(QStringLiteral("FVG回踩缺口中轴企稳 (FVG回踩缺口中轴 == 1)"), "buy",
               leaf({ind(QStringLiteral("FVG回踩缺口中轴"), QStringLiteral("FvgTouchCe")), op(QStringLiteral("等于"), QStringLiteral("==")),
                     num(QStringLiteral("1"))},
                    QStringLiteral("preset_fvg_touch_ce"))),
        preset(QStringLiteral("FVG补齐缺口止盈 (FVG完全补齐缺口 == 1)"), "tp",
               leaf({ind(QStringLiteral("FVG完全补齐缺口"), QStringLiteral("FvgFillBear")), op(QStringLiteral("等于"), QStringLiteral("==")),
                     num(QStringLiteral("1"))},
                    QStringLiteral("preset_fvg_fill_bear"))),
        preset(QStringLiteral("跌破多头缺口下沿 (收盘价 < 昨日多头缺口下沿)"), "sl",
               leaf({ind(QStringLiteral("收盘价"), QStringLiteral("Close")), op(QStringLiteral("小于"), QStringLiteral("<")),
                     ind(QStringLiteral("多头缺口下沿"), QStringLiteral("FvgBullBot"), 1)},
                    QStringLiteral("preset_fvg_break_bot"))),
    };
}

QList<Json> presetCombinations()
{
    // An empty schema list counts the same as none, so the result here is never empty.
    const auto& fromSchema = StrategySchema::presetCombinations();
    if (fromSchema && !fromSchema->isEmpty())
        return *fromSchema;
    return builtInPresetCombinations();
}

} // namespace tavo
