// The built-in component catalogue: the vocabulary of conditions before any server schema
// refines it. Order matters: the pickers list entries in this order.
#include "strategy/model/builtin_catalogue.h"

namespace tavo {

namespace {

// One catalogue entry as plain C strings, which build() turns into a StrategyComponent.
// Initialisers are positional, so the field order here is the column order of kRows. Nine of the
// fields are const char*, so two swapped columns still compile, and columns left out at the end of
// a row silently become null.
struct Row {
    // Unique in the table, with a prefix that follows the kind: idx_ for indicators, op_ for
    // operators, log_grp_ for groups, math_ for constants. build() doesn't look for duplicates.
    const char* id;
    // Also repeated in the peerLabel of the rows that pair with this one: renaming 收盘价 means
    // changing the four FVG price rows too.
    const char* label;
    ComponentType type;
    // Separates judgements from quantities: IsLimitUp is Boolean and stands alone, while DzHit is
    // 1 or 0 but Number, so it is written as a comparison with 1. Operators, groups and arithmetic
    // rows are Number as well, so look at type first.
    DataType dataType;
    // Spelling matters: the volume-multiple editors compare a token's value with DvHistory and
    // don't open for anything else. A leading ! marks a negated condition, which is a row of its
    // own, as !IsLimitUp. Comparison operators use words such as Gt and NEq, arithmetic rows the
    // sign itself, and math_const the number 1.0.
    const char* value;
    // Rows of one category stand together, so a new row belongs inside its block, not at the end
    // of the table.
    const char* category;
    const char* desc;
    // Filled only where desc is filled too. The Boolean rows leave it null except DvHistory and
    // YdTags. Line breaks are part of the text: \n ends the heading and separates the * items.
    const char* example;
    // Key of the set that the row and its peer both belong to: price_ma, trend, kdj_rsi or macd.
    // This and the two peer columns are either all filled or all null.
    const char* crossGroup;
    // The value of another row in the same crossGroup, never of the row itself: most price rows
    // name MA20, but MA20 names MA60, MA60 names MA250, and MA250 goes back to MA60. Nothing
    // checks that the named row exists.
    const char* peerValue;
    // The label of the row named by peerValue, written out by hand because build() copies it
    // without a lookup: RSI2 goes with RSI(12).
    const char* peerLabel;
};

// These short names are typed constants in the unnamed namespace, so unlike the macros below they
// need no #undef at the end.
constexpr ComponentType I = ComponentType::Indicator;
constexpr DataType N = DataType::Number;
constexpr DataType B = DataType::Boolean;

// Each indicator category is spelled once, so a typo in a row can't split a group in two. The
// operator, crossing, logic and arithmetic categories are written out in the rows and must match
// exactly from row to row.
#define C_POS "持仓与账户"
#define C_PRICE "价格与基础"
#define C_MA "均线"
#define C_TREND "趋势"
#define C_KDJ "KDJ&RSI&洗盘"
#define C_MACD "MACD"
#define C_DV "异动与倍量"
#define C_FVG "价值缺口(FVG)"

// A macro because the compiler joins adjacent string literals: the sentence on 涨停 followed by
// STANDALONE becomes one desc, which a const char* variable couldn't do. The two break-line rows
// carry a shorter wording of their own.
#define STANDALONE "该组件为独立判定条件，直接拖入画布使用即可，无需且不支持拼接比较运算符。"

// Read idx_close as an example: label 收盘价, an Indicator of type Number, value Close, category
// C_PRICE, no desc or example, then crossGroup price_ma with MA20 as peer value and peer label.
// DvHistory is Boolean although its example says 倍量 > 2, because the comparator is part of the
// block's own token, where CountRelationDialog writes it to dvOp, and not a separate operator.
const Row kRows[] = {
    {"idx_rt_profit_ratio", "当前盈利%", I, N, "RuntimeProfitRatio", C_POS, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_rt_cost_price", "持仓成本价", I, N, "RuntimeCostPrice", C_POS, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_rt_hold_qty", "持仓股数", I, N, "RuntimeHoldQty", C_POS, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_rt_hold_days", "持仓天数", I, N, "RuntimeHoldDays", C_POS, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_close", "收盘价", I, N, "Close", C_PRICE, nullptr, nullptr, "price_ma", "MA20", "MA20"},
    {"idx_open", "开盘价", I, N, "Open", C_PRICE, nullptr, nullptr, "price_ma", "MA20", "MA20"},
    {"idx_high", "最高价", I, N, "High", C_PRICE, nullptr, nullptr, "price_ma", "MA20", "MA20"},
    {"idx_low", "最低价", I, N, "Low", C_PRICE, nullptr, nullptr, "price_ma", "MA20", "MA20"},
    {"idx_prev_close", "昨收价", I, N, "PrevClose", C_PRICE, "前一交易日的收盘价，常用来与今日价格比较涨跌。",
     "用法示例：\n* 收盘价 > 昨收价：今日收涨。\n* 开盘价 > 昨收价 * 1.02：高开超过 2%。", "price_ma", "MA20", "MA20"},
    {"idx_inc", "涨幅", I, N, "Inc", C_PRICE, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_ampl", "振幅", I, N, "Ampl", C_PRICE, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_tun", "换手率", I, N, "Tun", C_PRICE, "当日成交股数占流通股本的百分比，单位为 %，衡量交易活跃程度。",
     "用法示例：\n* 换手率 > 5：当日换手超过 5%，交投活跃。\n* 换手率 < 1：交投清淡。", nullptr, nullptr, nullptr},
    {"idx_vol", "成交量", I, N, "Volume", C_PRICE, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"idx_vol_r", "成交额", I, N, "VolumeR", C_PRICE, "当日成交金额，单位为元。",
     "用法示例：\n* 成交额 > 100000000：当日成交额超过 1 亿元。", nullptr, nullptr, nullptr},
    {"idx_vol_inc", "成交量涨幅", I, N, "VolInc", C_PRICE, "当日成交量相对前一交易日成交量的变化百分比。",
     "用法示例：\n* 成交量涨幅 > 100：成交量比昨日翻倍。", nullptr, nullptr, nullptr},
    {"idx_vol_ma5", "5日均量", I, N, "VolMA5", C_PRICE, "最近 5 个交易日成交量的平均值。",
     "用法示例：\n* 成交量 > 5日均量 * 2：当日放量到 5 日均量的两倍以上。", nullptr, nullptr, nullptr},
    {"idx_vol_ma10", "10日均量", I, N, "VolMA10", C_PRICE, "最近 10 个交易日成交量的平均值。",
     "用法示例：\n* 5日均量 > 10日均量：近期量能温和放大。", nullptr, nullptr, nullptr},
    {"idx_limit_up", "涨停", I, B, "IsLimitUp", C_PRICE, "表示当日股价触发涨停板。" STANDALONE, nullptr, nullptr, nullptr, nullptr},
    {"idx_limit_down", "跌停", I, B, "IsLimitDown", C_PRICE, "表示当日股价触发跌停板。" STANDALONE, nullptr, nullptr, nullptr, nullptr},
    {"idx_not_limit_up", "非涨停", I, B, "!IsLimitUp", C_PRICE, "表示当日股价未触发涨停板。" STANDALONE, nullptr, nullptr, nullptr, nullptr},
    {"idx_not_limit_down", "非跌停", I, B, "!IsLimitDown", C_PRICE, "表示当日股价未触发跌停板。" STANDALONE, nullptr, nullptr, nullptr, nullptr},
    {"idx_ma5", "MA5", I, N, "MA5", C_MA, "最近 5 个交易日收盘价的算术平均，反映短期趋势。",
     "用法示例：\n* 收盘价 > MA5：股价站上 5 日均线。\n* MA5 金叉 MA20：短期均线上穿中期均线。", "price_ma", "MA20", "MA20"},
    {"idx_ma10", "MA10", I, N, "MA10", C_MA, "最近 10 个交易日收盘价的算术平均，反映短中期趋势。",
     "用法示例：\n* MA5 > MA10：短期均线在上，多头排列。", "price_ma", "MA20", "MA20"},
    {"idx_ma20", "MA20", I, N, "MA20", C_MA, "最近 20 个交易日收盘价的算术平均，常被视为中期生命线。",
     "用法示例：\n* 收盘价 > MA20：股价位于 20 日均线之上。", "price_ma", "MA60", "MA60"},
    {"idx_ma30", "MA30", I, N, "MA30", C_MA, "最近 30 个交易日收盘价的算术平均。",
     "用法示例：\n* MA20 > MA30：中期均线向上发散。", "price_ma", "MA60", "MA60"},
    {"idx_ma60", "MA60", I, N, "MA60", C_MA, "最近 60 个交易日收盘价的算术平均，常被视为季度趋势线。",
     "用法示例：\n* 收盘价 > MA60：股价站上季线。", "price_ma", "MA250", "MA250"},
    {"idx_ma90", "MA90", I, N, "MA90", C_MA, "最近 90 个交易日收盘价的算术平均。",
     "用法示例：\n* MA60 > MA90：中长期趋势向上。", "price_ma", "MA250", "MA250"},
    {"idx_ma120", "MA120", I, N, "MA120", C_MA, "最近 120 个交易日收盘价的算术平均，常被视为半年线。",
     "用法示例：\n* 收盘价 > MA120：股价位于半年线之上。", "price_ma", "MA250", "MA250"},
    {"idx_ma250", "MA250", I, N, "MA250", C_MA, "最近 250 个交易日收盘价的算术平均，常被视为年线（牛熊分界线）。",
     "用法示例：\n* 收盘价 金叉 MA250：股价向上突破年线。", "price_ma", "MA60", "MA60"},
    {"idx_bbi", "BBI", I, N, "BBI", C_MA, "多空指标：3、6、12、24 日均线的平均值，综合反映多周期均线位置。",
     "用法示例：\n* 收盘价 > BBI：多方占优。", "price_ma", "MA20", "MA20"},
    {"idx_ema10", "EMA10", I, N, "EMA10", C_MA, "10 日指数移动平均，近期价格权重更高，比简单均线反应更快。",
     "用法示例：\n* 收盘价 > EMA10：短线走势偏强。", "price_ma", "MA20", "MA20"},
    {"idx_ema20", "EMA20", I, N, "EMA20", C_MA, "20 日指数移动平均，近期价格权重更高。",
     "用法示例：\n* EMA10 金叉 EMA20：短期指数均线上穿中期。", "price_ma", "MA20", "MA20"},
    {"idx_zx_short", "知行短线", I, N, "ZxShort", C_MA, "知行体系的短期趋势线（白线），对价格变化反应灵敏。",
     "用法示例：\n* 收盘价 > 知行短线：股价位于白线之上。\n* 知行短线 > 知行长线：短线在长线之上，多头格局。", "price_ma", "MA20", "MA20"},
    {"idx_zx_long", "知行长线", I, N, "ZxLong", C_MA, "知行体系的长期趋势线（黄线），反映中长期多空方向。",
     "用法示例：\n* 收盘价 > 知行长线：股价位于黄线之上。", "price_ma", "MA20", "MA20"},
    {"idx_zx_short_p", "知行短线距收盘价涨幅", I, N, "ZxShortP", C_MA, "收盘价相对知行短线的偏离百分比，正值表示收盘价在短线之上。",
     "用法示例：\n* 知行短线距收盘价涨幅 < 3：股价贴近白线。", "price_ma", "MA20", "MA20"},
    {"idx_zx_long_p", "知行长线距收盘价涨幅", I, N, "ZxLongP", C_MA, "收盘价相对知行长线的偏离百分比，正值表示收盘价在长线之上。",
     "用法示例：\n* 知行长线距收盘价涨幅 < 5：股价回踩黄线附近。", "price_ma", "MA20", "MA20"},
    {"idx_break_white_line", "破白线", I, B, "BreakWhiteLine", C_MA,
     "判定昨日收盘价大于昨日知行短线，且今日收盘价小于今日知行短线。独立判定条件，直接拖入画布即可。", nullptr, nullptr, nullptr, nullptr},
    {"idx_break_yellow_line", "破黄线", I, B, "BreakYellowLine", C_MA,
     "判定昨日收盘价大于昨日知行长线，且今日收盘价小于今日知行长线。独立判定条件，直接拖入画布即可。", nullptr, nullptr, nullptr, nullptr},
    {"idx_zx_short_hit", "知行短线趋势", I, N, "ZxShortHit", C_TREND, "知行短线的方向：1 表示向上，-1 表示向下，0 表示走平。",
     "用法示例：\n* 知行短线趋势 == 1：白线拐头向上。", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zx_long_hit", "知行长线趋势", I, N, "ZxLongHit", C_TREND, "知行长线的方向：1 表示向上，-1 表示向下，0 表示走平。",
     "用法示例：\n* 知行长线趋势 == 1：黄线向上，中期趋势向好。", "trend", "ZxShortHit", "知行短线趋势"},
    {"idx_zx_s_angle", "知行短线趋势强度", I, N, "ZxSAngle", C_TREND, "知行短线的倾斜角度，数值越大表示短线上行越陡峭。",
     "用法示例：\n* 知行短线趋势强度 > 30：短线加速上行。", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zx_l_angle", "知行长线趋势强度", I, N, "ZxLAngle", C_TREND, "知行长线的倾斜角度，数值越大表示长线上行越陡峭。",
     "用法示例：\n* 知行长线趋势强度 > 10：中期趋势稳步抬升。", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zxt_hit", "砖型趋势", I, N, "ZxtHit", C_TREND, "砖型图当日的砖块方向：1 为红砖（上涨），-1 为绿砖（下跌）。",
     "用法示例：\n* 砖型趋势 == 1：当日出现红砖。", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zxt_height", "砖型图高度", I, N, "ZxtHeight", C_TREND, "砖型图当日砖块的高度，反映当日动能大小。",
     "用法示例：\n* 砖型图高度 > 昨日砖型图高度：动能增强。", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zxt_prev_wave", "砖型图上波趋势", I, N, "ZxtPrevWave", C_TREND, "砖型图上一波段的方向：1 表示上一波为上涨波，-1 表示下跌波。",
     "用法示例：\n* 砖型图上波趋势 == -1 且 砖型趋势 == 1：由跌转涨的第一块红砖。", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_rsi1", "RSI(6)", I, N, "RSI1", C_KDJ, "6 日相对强弱指标，数值范围 0 ~ 100，高于 80 偏超买，低于 20 偏超卖。",
     "用法示例：\n* RSI(6) < 20：短线超卖。\n* RSI(6) 金叉 RSI(12)：短线强弱转强。", "kdj_rsi", "RSI2", "RSI(12)"},
    {"idx_rsi2", "RSI(12)", I, N, "RSI2", C_KDJ, "12 日相对强弱指标，数值范围 0 ~ 100。",
     "用法示例：\n* RSI(12) > 50：中短期多方占优。", "kdj_rsi", "RSI3", "RSI(24)"},
    {"idx_rsi3", "RSI(24)", I, N, "RSI3", C_KDJ, "24 日相对强弱指标，数值范围 0 ~ 100，反映中期强弱。",
     "用法示例：\n* RSI(24) > 50：中期走势偏强。", "kdj_rsi", "RSI2", "RSI(12)"},
    {"idx_k", "KDJ K", I, N, "K", C_KDJ, "随机指标的 K 值，是 RSV 的平滑结果，反映价格在近期区间中的位置。",
     "用法示例：\n* KDJ K 金叉 KDJ D：KDJ 金叉。", "kdj_rsi", "D", "KDJ D"},
    {"idx_d", "KDJ D", I, N, "D", C_KDJ, "随机指标的 D 值，是 K 值的再平滑，走势更稳。",
     "用法示例：\n* KDJ D < 20：处于低位区域。", "kdj_rsi", "K", "KDJ K"},
    {"idx_j", "KDJ J", I, N, "J", C_KDJ, "随机指标的 J 值（3K - 2D），波动最大，可低于 0 或高于 100。",
     "用法示例：\n* KDJ J < 0：J 值进入负值区，短线极度超卖。", "kdj_rsi", "D", "KDJ D"},
    {"idx_j_up", "J线向上", I, B, "JUp", C_KDJ, "当日 J 值高于前一日 J 值。" STANDALONE, nullptr, nullptr, nullptr, nullptr},
    {"idx_j_down", "J线向下", I, B, "JDown", C_KDJ, "当日 J 值低于前一日 J 值。" STANDALONE, nullptr, nullptr, nullptr, nullptr},
    {"idx_z_long", "洗盘长线", I, N, "ZLong", C_KDJ,
     "中期筹码结构定位指标。计算当前股价在过去21日区间（最低价与最高收盘价）的相对百分比位置。数值范围：0 ~ 100。",
     "用法示例：\n* 洗盘长线 > 74：股价处于 21 日区间的高位。", "kdj_rsi", "ZShort", "洗盘短线"},
    {"idx_z_short", "洗盘短线", I, N, "ZShort", C_KDJ,
     "超短期价格剧烈波动定位指标。计算当前股价在过去3日区间的相对百分比位置。数值范围：0 ~ 100。",
     "用法示例：\n* 洗盘短线 < 20：短线急跌到 3 日区间底部。", "kdj_rsi", "ZLong", "洗盘长线"},
    {"idx_dz_hit", "短线洗盘", I, N, "DzHit", C_KDJ,
     "判定当日是否触发21日洗盘信号（洗盘长线>74 且 洗盘长线-洗盘短线>=50）。触发时值为 1，未触发为 0。",
     "用法示例：\n* 短线洗盘 == 1：当日触发洗盘信号。", nullptr, nullptr, nullptr},
    {"idx_diff", "DIFF", I, N, "DIFF", C_MACD, "MACD 的快线：12 日 EMA 与 26 日 EMA 之差。",
     "用法示例：\n* DIFF 金叉 DEA：MACD 金叉。\n* DIFF > 0：快线位于零轴之上。", "macd", "DEA", "DEA"},
    {"idx_dea", "DEA", I, N, "DEA", C_MACD, "MACD 的慢线：DIFF 的 9 日指数移动平均。",
     "用法示例：\n* DEA > 0：慢线位于零轴之上，中期偏多。", "macd", "DIFF", "DIFF"},
    {"idx_macd", "MACD", I, N, "MACD", C_MACD, "MACD 柱：(DIFF - DEA) × 2，红柱为正、绿柱为负。",
     "用法示例：\n* MACD > 0：红柱区间。\n* MACD > 昨日MACD：红柱放大或绿柱缩短。", "macd", "DEA", "DEA"},
    {"idx_dv_history", "倍量", I, B, "DvHistory", C_DV,
     "过去30天内（可自定义统计周期），收阳线且成交量比前一日增长>=90%（倍量）的累计天数。",
     "用法示例：\n* 倍量 > 2：代表在过去的统计周期（默认30天）内，累计出现阳线放量翻倍的次数大于 2 次。", nullptr, nullptr, nullptr},
    {"idx_yd_tags", "异动标签", I, B, "YdTags", C_DV, "当日命中的信号标签（缩量、低J、知长、知短等），可多选，命中任意一个即成立。",
     "用法示例：\n* 异动标签 含 缩量：当日出现缩量信号。", nullptr, nullptr, nullptr},
    {"idx_yd_score", "异动分数", I, N, "YdScore", C_DV, "综合当日各项异动信号得出的分数，分数越高异动越显著。",
     "用法示例：\n* 异动分数 >= 3：异动信号较强。", nullptr, nullptr, nullptr},
    {"idx_yd_vol_ratio", "异动量比", I, N, "YdVolRatio", C_DV,
     "过去30日内最大阳线成交量与当前成交量的比值，用于精确度量当前成交量相对于近期天花板的缩量程度。",
     "用法示例：\n* 异动量比 > 3：当前成交量不足近期最大阳量的三分之一。", nullptr, nullptr, nullptr},
    {"idx_amv_pct", "活跃市值涨幅", I, N, "AmvPct", C_DV, "全市场活跃市值（0AMV）当日的涨跌幅，单位为 %，反映场内资金整体强弱。",
     "用法示例：\n* 活跃市值涨幅 > 2：场内资金大幅回流。", nullptr, nullptr, nullptr},
    {"idx_amv_pct2d", "活跃市值2日涨幅", I, N, "AmvPct2d", C_DV, "全市场活跃市值（0AMV）最近 2 日的累计涨跌幅，单位为 %。",
     "用法示例：\n* 活跃市值2日涨幅 >= 4：两日内资金明显回流。", nullptr, nullptr, nullptr},
    {"idx_amv_hit", "活跃市值反转", I, N, "AmvHit", C_DV,
     "全市场活跃市值（0AMV）波段反转点火信号（近5日内首次单日涨幅>=4%或连续2日红柱且累计涨幅>=4%）。触发时值为 1，未触发为 0。",
     "用法示例：\n* 活跃市值反转 == 1：市场情绪出现反转点火。", nullptr, nullptr, nullptr},
    {"idx_fvg_touch_ce", "FVG回踩缺口中轴", I, N, "FvgTouchCe", C_FVG, "当日最低价回踩到未回补多头缺口的中轴并收在其上方时为 1，否则为 0。",
     "用法示例：\n* FVG回踩缺口中轴 == 1：回踩缺口中轴企稳。", nullptr, nullptr, nullptr},
    {"idx_fvg_fill_bear", "FVG完全补齐缺口", I, N, "FvgFillBear", C_FVG, "当日价格向上完全补齐上方空头缺口时为 1，否则为 0。",
     "用法示例：\n* FVG完全补齐缺口 == 1：上方缺口已被回补，可考虑止盈。", nullptr, nullptr, nullptr},
    {"idx_fvg_dir", "FVG新缺口诞生", I, N, "FvgDir", C_FVG, "当日确认形成未回补的价值缺口 (1=看涨FVG, -1=看跌FVG, 0=无)。",
     "用法示例：\n* FVG新缺口诞生 == 1：当日形成新的看涨缺口。", nullptr, nullptr, nullptr},
    {"idx_fvg_bull_ce", "多头缺口中轴", I, N, "FvgBullCe", C_FVG, "最近一个未回补多头缺口的中轴价格（上沿与下沿的中点）。",
     "用法示例：\n* 收盘价 > 多头缺口中轴：股价守住缺口中轴。", "price_ma", "Close", "收盘价"},
    {"idx_fvg_bull_bot", "多头缺口下沿", I, N, "FvgBullBot", C_FVG, "最近一个未回补多头缺口的下沿价格，跌破通常意味着缺口支撑失效。",
     "用法示例：\n* 收盘价 < 昨日多头缺口下沿：跌破缺口支撑。", "price_ma", "Close", "收盘价"},
    {"idx_fvg_bear_ce", "空头缺口中轴", I, N, "FvgBearCe", C_FVG, "最近一个未回补空头缺口的中轴价格（上沿与下沿的中点）。",
     "用法示例：\n* 收盘价 > 空头缺口中轴：股价向上收复缺口一半。", "price_ma", "Close", "收盘价"},
    {"idx_fvg_bear_top", "空头缺口上沿", I, N, "FvgBearTop", C_FVG, "最近一个未回补空头缺口的上沿价格，站上通常意味着压力被突破。",
     "用法示例：\n* 收盘价 > 空头缺口上沿：突破上方缺口压力。", "price_ma", "Close", "收盘价"},
    {"op_gt", "大于 (>)", ComponentType::Operator, N, "Gt", "运算条件", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"op_gte", "大于等于 (>=)", ComponentType::Operator, N, "Gte", "运算条件", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"op_lt", "小于 (<)", ComponentType::Operator, N, "Lt", "运算条件", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"op_lte", "小于等于 (<=)", ComponentType::Operator, N, "Lte", "运算条件", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"op_eq", "等于 (==)", ComponentType::Operator, N, "Eq", "运算条件", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"op_neq", "不等于 (!=)", ComponentType::Operator, N, "NEq", "运算条件", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"op_overup", "金叉", ComponentType::Operator, N, "OverUp", "交叉关系",
     "短线（快速线）自下而上穿过长线（慢速线），技术分析中常被称为黄金交叉。",
     "公式原理：\n* 昨日 快速线 < 昨日 慢速线\n* 今日 快速线 > 今日 慢速线", nullptr, nullptr, nullptr},
    {"op_overdown", "死叉", ComponentType::Operator, N, "OverDown", "交叉关系",
     "短线（快速线）自上而下穿过长线（慢速线），技术分析中常被称为死亡交叉。",
     "公式原理：\n* 昨日 快速线 > 昨日 慢速线\n* 今日 快速线 < 今日 慢速线", nullptr, nullptr, nullptr},
    {"log_grp_and", "嵌套组 (AND)", ComponentType::LogicGroup, N, "GROUP_AND", "逻辑组合",
     "逻辑“与”连接条件组。要求放入该嵌套组里的所有子条件，在回测判定时必须全部同时成立。",
     "用法示例：\n* 把 MA5 > MA20 与 成交量 > 5日均量 放入同一组：两者必须同时满足。", nullptr, nullptr, nullptr},
    {"log_grp_or", "嵌套组 (OR)", ComponentType::LogicGroup, N, "GROUP_OR", "逻辑组合",
     "逻辑“或”连接条件组。要求放入该嵌套组里的所有子条件，只要有任意一个条件成立即可判定通过。",
     "用法示例：\n* 把 MACD 金叉 与 KDJ 金叉 放入同一组：满足其一即可。", nullptr, nullptr, nullptr},
    {"math_add", "+", ComponentType::Constant, N, "+", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"math_sub", "-", ComponentType::Constant, N, "-", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"math_mul", "*", ComponentType::Constant, N, "*", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"math_div", "/", ComponentType::Constant, N, "/", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"math_lbr", "(", ComponentType::Constant, N, "(", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"math_rbr", ")", ComponentType::Constant, N, ")", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"math_const", "自定义数值", ComponentType::Constant, N, "1.0", "算术与符号", nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Carries a nullable column over: nullptr gives nullopt, any other pointer an optional holding a
// decoded copy, even when the text is empty.
std::optional<QString> opt(const char* s)
{
    // Without this test fromUtf8(nullptr) would give a null QString inside a filled optional, and
    // a row without a peer would seem to have one.
    if (!s)
        return std::nullopt;
    return QString::fromUtf8(s);
}

// Converts the table row by row in its own order, with no sorting, filtering or checks. A field
// added to Row reaches the components only when it is copied here too.
QList<StrategyComponent> build()
{
    QList<StrategyComponent> out;
    // The count comes from the array itself, so adding a row needs no change here.
    out.reserve(int(std::size(kRows)));
    for (const Row& r : kRows) {
        StrategyComponent c;
        // id, label, value and category skip opt() and so must not be null: a null would turn into
        // an empty string without any error. The literals must also be compiled as UTF-8, or the
        // Chinese text decodes to wrong characters.
        c.id = QString::fromUtf8(r.id);
        c.label = QString::fromUtf8(r.label);
        c.type = r.type;
        c.dataType = r.dataType;
        c.value = QString::fromUtf8(r.value);
        c.category = QString::fromUtf8(r.category);
        // The last five columns may be null, and opt() preserves that. For idx_inc all five become
        // nullopt; for idx_close the first two do, and the others hold price_ma, MA20 and MA20.
        c.desc = opt(r.desc);
        c.example = opt(r.example);
        c.crossGroup = opt(r.crossGroup);
        c.defaultPeerValue = opt(r.peerValue);
        c.defaultPeerLabel = opt(r.peerLabel);
        // Moving avoids a second copy of the strings; c is made anew on each pass and not read
        // again.
        out.append(std::move(c));
    }
    return out;
}

} // namespace

// Gives every caller the same list by const reference, so a caller that wants to change entries
// has to work on its own copy.
const QList<StrategyComponent>& builtInComponents()
{
    // Built on the first call and only once. Initialising a local static is thread-safe, so
    // threads that call at the same moment wait for one finished list. kRows consists of
    // compile-time constants, so a call from another static initialiser also finds it filled.
    static const QList<StrategyComponent> list = build();
    return list;
}

} // namespace tavo

#undef C_POS
#undef C_PRICE
#undef C_MA
#undef C_TREND
#undef C_KDJ
#undef C_MACD
#undef C_DV
#undef C_FVG
#undef STANDALONE
