/*
 * Turns two constant tables, one of reminder types and one of signal-tag guides, into JSON arrays.
 * The reminder table has two readers: the configuration document publishes it as reminder_schema,
 * and devReminderType looks up a single row, so that a rule can be checked against the same limits
 * the schema states. Both readers expand the row's period flag into a list of codes on their own,
 * so a change to one has to be made in the other. The tables are function-local statics, built on
 * first use and then read without being changed.
 */
#include "tools/devserver/config_documents.h"

#include "tools/devserver/dev_json.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavo::dev {

namespace {

// Rows are filled by position, so a field added in the middle shifts the values of every row after
// it. The pointers are to string literals and stay valid for the whole run.
struct ReminderType {
    const char* key;
    const char* label;
    const char* category;
    bool needsValue;
    // An unset optional leaves its key out of the JSON, which is not the same as a bound of 0:
    // sentimentOversold has a minimum of 0 and does send it.
    std::optional<double> defaultValue;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    const char* unit;
    bool allPeriods;
    bool indexOnly;
    // Null when the type has no subtitle; the key is then left out.
    const char* subtitle;
};

// The order of the rows is the order of the published list. Keys must be unique: the lookup stops
// at the first match, so a second row with the same key would be published but not found.
const std::vector<ReminderType>& reminderTypes()
{
    using std::nullopt;
    static const std::vector<ReminderType> types{
        {"priceHigh", "价格上涨到", "价格预警", true, nullopt, nullopt, nullopt, "元", false, false, nullptr},
        {"priceLow", "价格下跌到", "价格预警", true, nullopt, nullopt, nullopt, "元", false, false, nullptr},
        {"incEvery", "价格每上涨", "价格预警", true, nullopt, 1, 50, "%", true, false, nullptr},
        {"decEvery", "价格每下跌", "价格预警", true, nullopt, 1, 50, "%", true, false, nullptr},
        {"limitUp", "封涨停", "盘口与涨跌停", false, nullopt, nullopt, nullopt, "", false, false, nullptr},
        {"limitUpBreak", "涨停打开", "盘口与涨跌停", false, nullopt, nullopt, nullopt, "", false, false, nullptr},
        {"limitDown", "封跌停", "盘口与涨跌停", false, nullopt, nullopt, nullopt, "", false, false, nullptr},
        {"limitDownBreak", "跌停打开", "盘口与涨跌停", false, nullopt, nullopt, nullopt, "", false, false, nullptr},
        {"zxShortUp", "知行短线突破", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false, nullptr},
        {"zxShortDown", "知行短线跌破", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false, nullptr},
        {"zxLongUp", "知行长线突破", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false, nullptr},
        {"zxLongDown", "知行长线跌破", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false, nullptr},
        {"renkoRed", "砖型图绿转红", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false, nullptr},
        {"renkoGreen", "砖型图红转绿", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false, nullptr},
        {"kdjUp", "KDJ.J突破", "策略与技术指标", true, nullopt, nullopt, nullopt, "值", true, false, nullptr},
        {"kdjDown", "KDJ.J跌破", "策略与技术指标", true, nullopt, nullopt, nullopt, "值", true, false, nullptr},
        {"fvgCreated", "FVG缺口诞生", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false,
         "确认形成新的多头或空头FVG价值缺口时提醒"},
        {"fvgTouchCe", "FVG进入缺口(触及边沿)", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false,
         "价格回落触及下方缺口顶沿，或反弹触及上方缺口底沿时提醒"},
        {"fvgFilled", "FVG缺口完全填补", "策略与技术指标", false, nullopt, nullopt, nullopt, "", true, false,
         "价格向下补完下方缺口底沿，或向上补完上方缺口顶沿时提醒"},
        {"recoverOpen", "探底收复开盘价(最低跌幅≥)", "策略与技术指标", true, nullopt, nullopt, nullopt, "%", false, false,
         "早盘下探达到设定跌幅后，盘中拉升重回开盘价上方时触发"},
        {"indexDeepV", "指数探底放量拐点(分时放量≥)", "盘中资金与异动", true, 1.3, 1.1, 10, "倍", false, true,
         "需盘中先恐慌急跌探底，底部拐点放量反攻时触发；单边大涨或未深跌不触发"},
        {"themePulseInflow", "板块15分钟净流入(≥)", "盘中资金与异动", true, 5, 0.1, 100, "亿", false, true,
         "板块15分钟内主力净流入达到设定金额时提醒"},
        {"sentimentOversold", "指数恐慌比例(OS)大于等于", "指数情绪", true, nullopt, 0, 100, "%", false, true,
         "全市场恐慌抛售占比达标，常现于情绪冰点与左侧博弈区"},
        {"sentimentOverbought", "指数亢奋比例(OB)大于等于", "指数情绪", true, nullopt, 0, 100, "%", false, true,
         "全市场亢奋追涨占比达标，常现于情绪高潮与分歧防守区"},
        {"sentimentSNI", "指数净情绪(SNI)临界值", "指数情绪", true, nullopt, -100, 100, "%", false, true,
         "综合多空净情绪跨越临界值（正值偏多，负值偏空）"},
    };
    return types;
}

Json reminderSchema()
{
    Json list = Json::array();
    for (const ReminderType& t : reminderTypes()) {
        Json e = Json::object();
        e["key"] = t.key;
        e["label"] = t.label;
        // The test keeps a null pointer away from the JSON string constructor, which needs a real
        // string.
        if (t.subtitle)
            e["subtitle"] = t.subtitle;
        e["category"] = t.category;
        e["needsValue"] = t.needsValue;
        if (t.defaultValue)
            e["defaultValue"] = *t.defaultValue;
        if (t.minValue)
            e["minValue"] = *t.minValue;
        if (t.maxValue)
            e["maxValue"] = *t.maxValue;
        e["unit"] = t.unit;
        // The codes are strings, not numbers. incEvery gets all three, priceHigh just 101.
        e["supportedKlts"] = t.allPeriods ? Json::array({"101", "102", "103"}) : Json::array({"101"});
        e["isIndexOnly"] = t.indexOnly;
        e["enabled"] = true;
        list.push_back(std::move(e));
    }
    return list;
}

} // namespace

// Walks the table and compares the key exactly, case included; an unknown or empty key gives
// nullopt. The result is a copy in Qt types that carries what a check needs and leaves out
// category, unit, default value and subtitle.
std::optional<DevReminderType> devReminderType(const QString& key)
{
    for (const ReminderType& t : reminderTypes()) {
        if (key != QLatin1String(t.key))
            continue;
        DevReminderType d;
        d.key = key;
        // Labels hold Chinese text and have to be decoded as UTF-8, while the keys are plain
        // ASCII, for which the Latin-1 comparison above is enough.
        d.label = QString::fromUtf8(t.label);
        d.needsValue = t.needsValue;
        d.minValue = t.minValue;
        d.maxValue = t.maxValue;
        // Must give the same codes as supportedKlts in reminderSchema, or a period offered in the
        // schema would be missing here.
        d.periods = t.allPeriods ? QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}
                                 : QStringList{QStringLiteral("101")};
        d.indexOnly = t.indexOnly;
        return d;
    }
    return std::nullopt;
}

// Builds a new document at each call, so a caller may change its copy. The keys come out in the
// order they are assigned, since the returned type is an ordered JSON.
Json appConfigDocument()
{
    Json doc = Json::object();
    doc["config_version"] = "dev-2025.12.1";
    doc["compliance_disclaimer"] = "行情延时展示 · 仅供客观量化与复盘 · 不构成投资建议";
    doc["compliance_disclaimer_compact_line1"] = "行情延时展示 · 仅供量化与复盘";
    doc["compliance_disclaimer_compact_line2"] = "不构成任何投资建议";
    doc["text_hotfix"] = Json::object({{"意见与工单反馈", "意见反馈与工单"}});
    doc["feature_flags"] = Json::object({
        {"market_money_flow", true},
        {"market_limit_ladder", true},
        {"market_dragon_tiger", true},
        {"market_daily_wrap", true},
        {"auction_push", true},
        {"washout_from_dzh", true},
    });
    // The list mixes two forms: month and day without a year, and full dates. 10-01 to 10-05 stand
    // without a year, while 10-06 to 10-08 are given for 2025 but only 10-06 and 10-07 for 2026.
    Json holidays = Json::array({"01-01", "05-01", "05-02", "10-01", "10-02", "10-03", "10-04", "10-05"});
    for (const char* d : {"2025-01-28", "2025-01-29", "2025-01-30", "2025-01-31", "2025-02-03", "2025-02-04", "2025-04-04",
                          "2025-05-05", "2025-06-02", "2025-10-06", "2025-10-07", "2025-10-08", "2026-02-16", "2026-02-17",
                          "2026-02-18", "2026-02-19", "2026-02-20", "2026-02-23", "2026-04-06", "2026-06-19", "2026-09-25",
                          "2026-10-06", "2026-10-07"})
        holidays.push_back(d);
    // The holiday list is moved in here, so it has to be complete before this statement.
    doc["market_poll"] = Json::object({
        {"quote_poll_sec", 30},
        {"sentiment_poll_sec", 60},
        {"emotion_calendar_days", 30},
        {"holidays", std::move(holidays)},
    });
    doc["reminder_schema"] = reminderSchema();
    return doc;
}

// Collects pointers to the guides in the wanted order, then writes one object for each. The plain
// call gives the table's eleven guides by rising tag id; the reordered one gives twelve.
Json tagGuidesDocument(bool reordered)
{
    struct Guide {
        // The tag's id, a single power of two. The table has no entry for 256 or 1024.
        int bit;
        const char* title;
        const char* description;
        const char* practice;
        const char* color;
        std::vector<std::pair<const char*, const char*>> examples; // code, name
        // One date serves all examples of the guide.
        const char* date;
    };
    static const std::vector<Guide> guides{
        {1, "缩量", "成交量较前几日明显萎缩，抛压减轻。", "缩量回踩均线时留意承接力度。", "#558B2F",
         {{"SH600519", "贵州茅台"}, {"SZ000858", "五粮液"}}, "2025-11-20"},
        {2, "低J", "KDJ指标的J值进入低位区域。", "J值低位拐头向上时结合趋势判断。", "#E91E63",
         {{"SZ000001", "平安银行"}}, "2025-11-18"},
        {4, "知长", "价格站上知行长线，中期趋势转强。", "站稳长线后回踩不破可视为确认。", "#FB8C00",
         {{"SZ300750", "宁德时代"}}, "2025-11-12"},
        {8, "知短", "价格站上知行短线，短期动能增强。", "短线与长线同向时信号更可靠。", "#2196F3",
         {{"SH601318", "中国平安"}}, "2025-11-10"},
        {16, "蓄势", "窄幅整理后量价配合，蓄势待发。", "留意放量突破整理区间上沿。", "#3F51B5",
         {{"SZ002594", "比亚迪"}}, "2025-11-06"},
        {32, "金叉", "MACD快线上穿慢线。", "零轴上方的金叉强于零轴下方。", "#F4511E",
         {{"SH600036", "招商银行"}}, "2025-11-04"},
        {64, "银跃", "短期均线向上穿越中期均线。", "配合成交量放大更有参考价值。", "#90A4AE",
         {{"SH600900", "长江电力"}}, "2025-10-30"},
        {128, "整理", "价格在区间内横向整理。", "区间突破方向决定后续走势。", "#0097A7",
         {{"SH601012", "隆基绿能"}}, "2025-10-28"},
        {512, "B2", "二次买点形态出现。", "首次买点后的回踩确认。", "#9C27B0",
         {{"SH688981", "中芯国际"}}, "2025-10-24"},
        {2048, "下引", "K线带较长下影线，下方有承接。", "低位长下影更值得关注。", "#8B5CF6",
         {{"SZ000333", "美的集团"}}, "2025-10-22"},
        {4096, "洗盘", "主力洗盘迹象，短线震荡加剧。", "洗盘结束后的放量阳线是观察点。", "#00BFA5",
         {{"SH600519", "贵州茅台"}, {"SZ300750", "宁德时代"}}, "2025-10-20"},
    };
    // The reordered variant: newest signals first, and a tag the client has no built-in name for.
    static const Guide extra{256, "新高", "股价创出阶段新高，上方抛压较轻。", "新高后回踩不破前高可视为确认。", "#D84315",
                             {{"SH601899", "紫金矿业"}}, "2025-11-24"};
    // Pointers into static data, so they outlive the loop below. The reversal touches just this
    // local list, and the next plain call finds the table's order unchanged.
    std::vector<const Guide*> order;
    for (const Guide& g : guides)
        order.push_back(&g);
    if (reordered) {
        std::reverse(order.begin(), order.end());
        // After the reversal the list starts 4096, 2048, 512, 128, so offset 3 puts 256 between
        // 512 and 128. The table must keep at least three guides for that offset to be valid.
        order.insert(order.begin() + 3, &extra);
    }
    Json list = Json::array();
    for (const Guide* guide : order) {
        const Guide& g = *guide;
        Json examples = Json::array();
        for (const auto& [code, name] : g.examples)
            examples.push_back(Json::object({{"code", code}, {"name", name}, {"date", g.date}}));
        list.push_back(Json::object({
            {"tagId", g.bit},
            {"title", g.title},
            {"description", g.description},
            {"practiceDesc", g.practice},
            {"colorHex", g.color},
            {"enabled", true},
            {"examples", std::move(examples)},
        }));
    }
    return list;
}

} // namespace tavo::dev
