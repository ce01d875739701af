// The strategy schema the development server publishes: the 90-entry catalogue (73 indicators
// and 17 operator, group and arithmetic blocks), the alias table and the day-offset limit.
#include "tools/devserver/strategy_schema_document.h"

#include <string_view>
#include <vector>

namespace tavo::dev {

namespace {

// Fixed tables of rows become one JSON document that describes the blocks a strategy can be built
// from. The builder first settles the order of the rows, optionally slipping in a second small
// table, then turns each row into a component object and looks up its longer description by id.
// Aliases, limits and rule switches are added last, beside the components. Rows refer to one
// another by plain strings that no code here checks, so a renamed value has to be followed by hand
// through the peers, the aliases and the forced list.
struct Entry {
    // Descriptions and the insertion point of the extra category are both found by this string, so
    // renaming an id here silently drops them unless those comparisons change too.
    const char* id;
    const char* label;
    // One of "indicator", "operator", "logicGroup" or "constant", copied to the document as it
    // stands. The arithmetic signs and brackets count as "constant", just like the custom number.
    const char* type;
    // Selects the published dataType: true gives "boolean", false gives "number". Operators,
    // groups and arithmetic rows hold false, so they go out as "number" as well.
    bool boolean;
    // The name that peers, aliases and the forced list use to point at a row, as opposed to the
    // id. It need not be a bare identifier: the negated limit rows put a "!" in front, and the
    // custom number carries "1.0".
    const char* value;
    const char* category;
    // Null when the row has no default peer. This field alone decides whether the three peer keys
    // are published, so it and the two fields below must be set together or left null together.
    const char* crossGroup;
    // The value, not the id, of another row in the same crossGroup. RSI1, for example, names RSI2,
    // whose id is idx_rsi2.
    const char* peerValue;
    // A copy of the peer row's label. Nothing derives it, so a changed label must be repeated in
    // each row that names it as peer.
    const char* peerLabel;
};

// Row order is the order of the published components. A row never names itself as peer, which is
// why MA20 points to MA60 while MA5 points to MA20, and MA250 points back to MA60. Boolean rows
// have no peer at all.
const Entry kEntries[] = {
    {"idx_rt_profit_ratio", "当前盈利%", "indicator", false, "RuntimeProfitRatio", "持仓与账户", nullptr, nullptr, nullptr},
    {"idx_rt_cost_price", "持仓成本价", "indicator", false, "RuntimeCostPrice", "持仓与账户", nullptr, nullptr, nullptr},
    {"idx_rt_hold_qty", "持仓股数", "indicator", false, "RuntimeHoldQty", "持仓与账户", nullptr, nullptr, nullptr},
    {"idx_rt_hold_days", "持仓天数", "indicator", false, "RuntimeHoldDays", "持仓与账户", nullptr, nullptr, nullptr},
    {"idx_close", "收盘价", "indicator", false, "Close", "价格与基础", "price_ma", "MA20", "MA20"},
    {"idx_open", "开盘价", "indicator", false, "Open", "价格与基础", "price_ma", "MA20", "MA20"},
    {"idx_high", "最高价", "indicator", false, "High", "价格与基础", "price_ma", "MA20", "MA20"},
    {"idx_low", "最低价", "indicator", false, "Low", "价格与基础", "price_ma", "MA20", "MA20"},
    {"idx_prev_close", "昨收价", "indicator", false, "PrevClose", "价格与基础", "price_ma", "MA20", "MA20"},
    {"idx_inc", "涨幅", "indicator", false, "Inc", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_ampl", "振幅", "indicator", false, "Ampl", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_tun", "换手率", "indicator", false, "Tun", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_vol", "成交量", "indicator", false, "Volume", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_vol_r", "成交额", "indicator", false, "VolumeR", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_vol_inc", "成交量涨幅", "indicator", false, "VolInc", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_vol_ma5", "5日均量", "indicator", false, "VolMA5", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_vol_ma10", "10日均量", "indicator", false, "VolMA10", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_limit_up", "涨停", "indicator", true, "IsLimitUp", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_limit_down", "跌停", "indicator", true, "IsLimitDown", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_not_limit_up", "非涨停", "indicator", true, "!IsLimitUp", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_not_limit_down", "非跌停", "indicator", true, "!IsLimitDown", "价格与基础", nullptr, nullptr, nullptr},
    {"idx_ma5", "MA5", "indicator", false, "MA5", "均线", "price_ma", "MA20", "MA20"},
    {"idx_ma10", "MA10", "indicator", false, "MA10", "均线", "price_ma", "MA20", "MA20"},
    {"idx_ma20", "MA20", "indicator", false, "MA20", "均线", "price_ma", "MA60", "MA60"},
    {"idx_ma30", "MA30", "indicator", false, "MA30", "均线", "price_ma", "MA60", "MA60"},
    {"idx_ma60", "MA60", "indicator", false, "MA60", "均线", "price_ma", "MA250", "MA250"},
    {"idx_ma90", "MA90", "indicator", false, "MA90", "均线", "price_ma", "MA250", "MA250"},
    {"idx_ma120", "MA120", "indicator", false, "MA120", "均线", "price_ma", "MA250", "MA250"},
    {"idx_ma250", "MA250", "indicator", false, "MA250", "均线", "price_ma", "MA60", "MA60"},
    {"idx_bbi", "BBI", "indicator", false, "BBI", "均线", "price_ma", "MA20", "MA20"},
    {"idx_ema10", "EMA10", "indicator", false, "EMA10", "均线", "price_ma", "MA20", "MA20"},
    {"idx_ema20", "EMA20", "indicator", false, "EMA20", "均线", "price_ma", "MA20", "MA20"},
    {"idx_zx_short", "知行短线", "indicator", false, "ZxShort", "均线", "price_ma", "MA20", "MA20"},
    {"idx_zx_long", "知行长线", "indicator", false, "ZxLong", "均线", "price_ma", "MA20", "MA20"},
    {"idx_zx_short_p", "知行短线距收盘价涨幅", "indicator", false, "ZxShortP", "均线", "price_ma", "MA20", "MA20"},
    {"idx_zx_long_p", "知行长线距收盘价涨幅", "indicator", false, "ZxLongP", "均线", "price_ma", "MA20", "MA20"},
    {"idx_break_white_line", "破白线", "indicator", true, "BreakWhiteLine", "均线", nullptr, nullptr, nullptr},
    {"idx_break_yellow_line", "破黄线", "indicator", true, "BreakYellowLine", "均线", nullptr, nullptr, nullptr},
    {"idx_zx_short_hit", "知行短线趋势", "indicator", false, "ZxShortHit", "趋势", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zx_long_hit", "知行长线趋势", "indicator", false, "ZxLongHit", "趋势", "trend", "ZxShortHit", "知行短线趋势"},
    {"idx_zx_s_angle", "知行短线趋势强度", "indicator", false, "ZxSAngle", "趋势", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zx_l_angle", "知行长线趋势强度", "indicator", false, "ZxLAngle", "趋势", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zxt_hit", "砖型趋势", "indicator", false, "ZxtHit", "趋势", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zxt_height", "砖型图高度", "indicator", false, "ZxtHeight", "趋势", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_zxt_prev_wave", "砖型图上波趋势", "indicator", false, "ZxtPrevWave", "趋势", "trend", "ZxLongHit", "知行长线趋势"},
    {"idx_rsi1", "RSI(6)", "indicator", false, "RSI1", "KDJ&RSI&洗盘", "kdj_rsi", "RSI2", "RSI(12)"},
    {"idx_rsi2", "RSI(12)", "indicator", false, "RSI2", "KDJ&RSI&洗盘", "kdj_rsi", "RSI3", "RSI(24)"},
    {"idx_rsi3", "RSI(24)", "indicator", false, "RSI3", "KDJ&RSI&洗盘", "kdj_rsi", "RSI2", "RSI(12)"},
    {"idx_k", "KDJ K", "indicator", false, "K", "KDJ&RSI&洗盘", "kdj_rsi", "D", "KDJ D"},
    {"idx_d", "KDJ D", "indicator", false, "D", "KDJ&RSI&洗盘", "kdj_rsi", "K", "KDJ K"},
    {"idx_j", "KDJ J", "indicator", false, "J", "KDJ&RSI&洗盘", "kdj_rsi", "D", "KDJ D"},
    {"idx_j_up", "J线向上", "indicator", true, "JUp", "KDJ&RSI&洗盘", nullptr, nullptr, nullptr},
    {"idx_j_down", "J线向下", "indicator", true, "JDown", "KDJ&RSI&洗盘", nullptr, nullptr, nullptr},
    {"idx_z_long", "洗盘长线", "indicator", false, "ZLong", "KDJ&RSI&洗盘", "kdj_rsi", "ZShort", "洗盘短线"},
    {"idx_z_short", "洗盘短线", "indicator", false, "ZShort", "KDJ&RSI&洗盘", "kdj_rsi", "ZLong", "洗盘长线"},
    {"idx_dz_hit", "短线洗盘", "indicator", false, "DzHit", "KDJ&RSI&洗盘", nullptr, nullptr, nullptr},
    {"idx_diff", "DIFF", "indicator", false, "DIFF", "MACD", "macd", "DEA", "DEA"},
    {"idx_dea", "DEA", "indicator", false, "DEA", "MACD", "macd", "DIFF", "DIFF"},
    {"idx_macd", "MACD", "indicator", false, "MACD", "MACD", "macd", "DEA", "DEA"},
    {"idx_dv_history", "倍量", "indicator", true, "DvHistory", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_yd_tags", "异动标签", "indicator", true, "YdTags", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_yd_score", "异动分数", "indicator", false, "YdScore", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_yd_vol_ratio", "异动量比", "indicator", false, "YdVolRatio", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_amv_pct", "活跃市值涨幅", "indicator", false, "AmvPct", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_amv_pct2d", "活跃市值2日涨幅", "indicator", false, "AmvPct2d", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_amv_hit", "活跃市值反转", "indicator", false, "AmvHit", "异动与倍量", nullptr, nullptr, nullptr},
    {"idx_fvg_touch_ce", "FVG回踩缺口中轴", "indicator", false, "FvgTouchCe", "价值缺口(FVG)", nullptr, nullptr, nullptr},
    {"idx_fvg_fill_bear", "FVG完全补齐缺口", "indicator", false, "FvgFillBear", "价值缺口(FVG)", nullptr, nullptr, nullptr},
    {"idx_fvg_dir", "FVG新缺口诞生", "indicator", false, "FvgDir", "价值缺口(FVG)", nullptr, nullptr, nullptr},
    {"idx_fvg_bull_ce", "多头缺口中轴", "indicator", false, "FvgBullCe", "价值缺口(FVG)", "price_ma", "Close", "收盘价"},
    {"idx_fvg_bull_bot", "多头缺口下沿", "indicator", false, "FvgBullBot", "价值缺口(FVG)", "price_ma", "Close", "收盘价"},
    {"idx_fvg_bear_ce", "空头缺口中轴", "indicator", false, "FvgBearCe", "价值缺口(FVG)", "price_ma", "Close", "收盘价"},
    {"idx_fvg_bear_top", "空头缺口上沿", "indicator", false, "FvgBearTop", "价值缺口(FVG)", "price_ma", "Close", "收盘价"},
    {"op_gt", "大于 (>)", "operator", false, "Gt", "运算条件", nullptr, nullptr, nullptr},
    {"op_gte", "大于等于 (>=)", "operator", false, "Gte", "运算条件", nullptr, nullptr, nullptr},
    {"op_lt", "小于 (<)", "operator", false, "Lt", "运算条件", nullptr, nullptr, nullptr},
    {"op_lte", "小于等于 (<=)", "operator", false, "Lte", "运算条件", nullptr, nullptr, nullptr},
    {"op_eq", "等于 (==)", "operator", false, "Eq", "运算条件", nullptr, nullptr, nullptr},
    {"op_neq", "不等于 (!=)", "operator", false, "NEq", "运算条件", nullptr, nullptr, nullptr},
    {"op_overup", "金叉", "operator", false, "OverUp", "交叉关系", nullptr, nullptr, nullptr},
    {"op_overdown", "死叉", "operator", false, "OverDown", "交叉关系", nullptr, nullptr, nullptr},
    {"log_grp_and", "嵌套组 (AND)", "logicGroup", false, "GROUP_AND", "逻辑组合", nullptr, nullptr, nullptr},
    {"log_grp_or", "嵌套组 (OR)", "logicGroup", false, "GROUP_OR", "逻辑组合", nullptr, nullptr, nullptr},
    {"math_add", "+", "constant", false, "+", "算术与符号", nullptr, nullptr, nullptr},
    {"math_sub", "-", "constant", false, "-", "算术与符号", nullptr, nullptr, nullptr},
    {"math_mul", "*", "constant", false, "*", "算术与符号", nullptr, nullptr, nullptr},
    {"math_div", "/", "constant", false, "/", "算术与符号", nullptr, nullptr, nullptr},
    {"math_lbr", "(", "constant", false, "(", "算术与符号", nullptr, nullptr, nullptr},
    {"math_rbr", ")", "constant", false, ")", "算术与符号", nullptr, nullptr, nullptr},
    {"math_const", "自定义数值", "constant", false, "1.0", "算术与符号", nullptr, nullptr, nullptr},};

// A few entries carry the explanation the pickers show under them.
const char* descriptionOf(const char* id)
{
    // The view makes the == tests below compare characters; comparing the raw pointers would only
    // test whether two strings share an address.
    const std::string_view v(id);
    if (v == "op_overup")
        return "短线（快速线）自下而上穿过长线（慢速线），技术分析中常被称为黄金交叉。";
    if (v == "op_overdown")
        return "短线（快速线）自上而下穿过长线（慢速线），技术分析中常被称为死亡交叉。";
    if (v == "idx_dz_hit")
        return "判定当日是否触发21日洗盘信号（洗盘长线>74 且 洗盘长线-洗盘短线>=50）。触发时值为 1，未触发为 0。";
    if (v == "idx_dv_history")
        return "过去30天内（可自定义统计周期），收阳线且成交量比前一日增长>=90%（倍量）的累计天数。";
    if (v == "idx_fvg_dir")
        return "当日确认形成未回补的价值缺口 (1=看涨FVG, -1=看跌FVG, 0=无)。";
    // Null means there is no text, and the caller then leaves out the desc key or falls back to
    // the chip text.
    return nullptr;
}

// The extra-category variant: a ninth category the client has never seen, placed after the
// last indicator entry.
const Entry kChipEntries[] = {
    {"idx_chip_profit", "获利盘比例", "indicator", false, "ChipProfit", "筹码分布", nullptr, nullptr, nullptr},
    {"idx_chip_avg_cost", "筹码平均成本", "indicator", false, "ChipAvgCost", "筹码分布", "price_ma", "Close", "收盘价"},
    {"idx_chip_conc", "筹码集中度", "indicator", false, "ChipConc90", "筹码分布", nullptr, nullptr, nullptr},
};

} // namespace

// Builds a fresh document on each call and keeps no state between calls. With extraCategory the
// components grow from 90 to 93, while the aliases, limits and rules stay the same.
Json strategySchemaDocument(bool extraCategory)
{
    // Pointers are enough here because both tables are constants that live as long as the program;
    // no row is copied.
    std::vector<const Entry*> entries;
    for (const Entry& e : kEntries) {
        entries.push_back(&e);
        // The chip rows go in straight after this row, ahead of op_gt. The match is on the id, not
        // on a position, so an indicator added below idx_fvg_bear_top would end up behind the
        // chips, and removing that row would lose them without any error.
        if (extraCategory && std::string_view(e.id) == "idx_fvg_bear_top")
            for (const Entry& chip : kChipEntries)
                entries.push_back(&chip);
    }
    Json components = Json::array();
    // The order is already settled, so table rows and chip rows take the same path from here on.
    for (const Entry* entry : entries) {
        const Entry& e = *entry;
        Json c = Json::object();
        c["id"] = e.id;
        c["label"] = e.label;
        c["type"] = e.type;
        c["dataType"] = e.boolean ? "boolean" : "number";
        c["value"] = e.value;
        c["category"] = e.category;
        // A specific description wins. Otherwise an id starting with the nine characters
        // "idx_chip_" gets the shared sample text, and other rows get no desc key. Shorter ids
        // such as "idx_k" are fine, since substr stops at the end of the string.
        if (const char* d = descriptionOf(e.id))
            c["desc"] = d;
        else if (std::string_view(e.id).substr(0, 9) == "idx_chip_")
            c["desc"] = "基于筹码分布估算的指标（示例数据）。";
        // Rows without a group omit all three keys instead of publishing nulls.
        if (e.crossGroup) {
            c["crossGroup"] = e.crossGroup;
            c["defaultPeerValue"] = e.peerValue;
            c["defaultPeerLabel"] = e.peerLabel;
        }
        components.push_back(std::move(c));
    }
    Json aliases = Json::object();
    // Adds one alternative name, keyed by that name, so a second call with the same name would
    // replace the first. It writes to aliases by reference, so calls belong before aliases is
    // moved into the document.
    const auto alias = [&aliases](const char* from, const char* value, const char* label) {
        aliases[from] = Json{{"targetValue", value}, {"targetLabel", label}};
    };
    // Each target is the value and label of a row in the main table, and must be kept in step with
    // it.
    alias("DIF", "DIFF", "DIFF");
    alias("Vol", "Volume", "成交量");
    alias("MA_Vol5", "VolMA5", "5日均量");
    alias("VOLUME5", "VolMA5", "5日均量");
    alias("MA_Vol10", "VolMA10", "10日均量");
    alias("VOLUME10", "VolMA10", "10日均量");
    // The bare name resolves to the same row as RSI6, the 6-day one. The numbers in the aliases
    // are periods while those in the targets are positions, so RSI12 leads to RSI2 and RSI24 to
    // RSI3.
    alias("RSI", "RSI1", "RSI(6)");
    alias("RSI6", "RSI1", "RSI(6)");
    alias("RSI12", "RSI2", "RSI(12)");
    alias("RSI24", "RSI3", "RSI(24)");

    Json doc = Json::object();
    doc["version"] = "2024.06.1";
    // Taken from the header constant, so code that includes the header can use the same limit that
    // is announced here.
    doc["maxSupportedShift"] = kDevMaxSupportedShift;
    // Moved to avoid copying the whole array; components must not be read after this point.
    doc["components"] = std::move(components);
    doc["indicatorAliases"] = std::move(aliases);
    // These are row values, not ids, and they match the four rows of the first category, "持仓与账户".
    // A row added there is not picked up automatically.
    doc["forceIndicatorValues"] = Json::array({"RuntimeProfitRatio", "RuntimeCostPrice", "RuntimeHoldQty", "RuntimeHoldDays"});
    doc["semanticRules"] = Json{{"enabled", true}, {"checkStopLossDirection", true}, {"checkTakeProfitDirection", true}};
    return doc;
}

} // namespace tavo::dev
