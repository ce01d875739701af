/*
 * Supplies the fixed table behind the ready-made condition cards: texts, icon, colour and a
 * builder for each entry. The table holds no finished condition; a caller runs an entry's builder
 * and takes the leaf it returns. The add-condition dialog makes one card per entry and finds a
 * tapped entry again by its position, so the order here sets the display order and also identifies
 * a tap.
 */
#include "strategy/conditions/condition_template_list.h"

#include "strategy/model/condition_templates.h"

namespace tavo {

// Built on the first call and shared by reference afterwards. The builder field takes no
// arguments, so each lambda fixes its own, such as the true passed for an upward cross.
const QList<ConditionTemplate>& conditionTemplates()
{
    // Token labels are stored as the builders write them; only titles and descriptions are shown
    // localised.
    static const QList<ConditionTemplate> list{
        {QStringLiteral("均线金叉 (MA5 上穿 MA20)"), QStringLiteral("短期均线向上金叉突破长期均线，趋势转强信号"), MaterialIconName("trending_up"),
         0xFF2196F3, [] { return buildMaCrossCondition(); }},
        {QStringLiteral("价格突破均线 (收盘价 上穿 MA20)"), QStringLiteral("当日收盘价向上穿过20日均线，波段走强参考"), MaterialIconName("rocket_launch"),
         0xFFFF7043, [] { return buildPriceCrossMaCondition(true); }},
        {QStringLiteral("知行多头排列 (知行短线 > 知行长线)"), QStringLiteral("短期趋势线运行在中长期趋势线上方，顺势结构过滤"),
         MaterialIconName("horizontal_rule"), 0xFF26A69A, [] { return buildZxTrendCondition(); }},
        {QStringLiteral("放量突破 (成交量 > 5日均量 × 2.0)"), QStringLiteral("当日成交量超过5日均量的2倍，放量活跃特征"), MaterialIconName("bolt"),
         0xFFFFA726, [] { return buildVolumeSurgeCondition(); }},
        {QStringLiteral("MACD 金叉 (DIFF 上穿 DEA)"), QStringLiteral("指数平滑异同移动平均线金叉，动能由弱转强"), MaterialIconName("waves"),
         0xFF7E57C2, [] { return buildMacdCrossCondition(true); }},
        {QStringLiteral("RSI 超跌区间 (RSI(6) < 20.0)"), QStringLiteral("相对强弱指标处于低位区间，观察超跌修复"), MaterialIconName("shield"),
         0xFF43A047, [] { return buildRsiOversoldCondition(); }},
        {QStringLiteral("异动标签 (缩量 / 低J / 金叉 / 蓄势 等10类)"), QStringLiteral("支持10类盘面异动特征标签单选或多选组合匹配"),
         MaterialIconName("label_important"), 0xFFEC407A, [] { return buildShrinkVolumeTagCondition(); }},
        {QStringLiteral("历史倍量统计 (支持 >= / == / < 等任意比较)"), QStringLiteral("统计指定周期跨度内出现倍量柱的累计次数并自由比较"),
         MaterialIconName("bar_chart"), 0xFF5C6BC0, [] { return buildVolumeMultipleCountCondition(); }},
    };
    return list;
}

} // namespace tavo
