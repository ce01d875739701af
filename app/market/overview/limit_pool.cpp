/*
 * Turns the limit pool answer into nested records, from pool to tiers to stocks to theme chips,
 * and writes them back under the same keys. Each reader first checks that its value is an object
 * and then takes its keys through market_json, where an absent or null key yields the default and
 * another type throws. An exception in a nested record passes through the outer readers, so the
 * caller gets a complete pool or none.
 */
#include "market/overview/limit_pool.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

ThemeChip ThemeChip::fromJson(const Json& v)
{
    requireObject(v, "ThemeChip");
    ThemeChip c;
    c.themeSymbol = text(v, "theme_symbol");
    c.themeName = text(v, "theme_name");
    // The fallback repeats the member's default in the header; the two have to change together, or
    // an absent level would differ from a chip that was never parsed.
    c.level = text(v, "level", QStringLiteral("child"));
    return c;
}

Json ThemeChip::toJson() const
{
    return Json{{"theme_symbol", json::ss(themeSymbol)}, {"theme_name", json::ss(themeName)}, {"level", json::ss(level)}};
}

LimitUpStock LimitUpStock::fromJson(const Json& v)
{
    requireObject(v, "LimitUpStock");
    LimitUpStock s;
    s.code = text(v, "code");
    s.name = text(v, "name");
    s.type = text(v, "type", QStringLiteral("u"));
    // A stock without the key counts as one limit, not as zero; a fraction is cut off, so 2.9
    // reads as 2.
    s.limitTimes = integer(v, "limit_times", 1);
    s.limitTypeName = text(v, "limit_type_name", QStringLiteral("涨停板"));
    s.firstTime = text(v, "first_time");
    s.lastTime = text(v, "last_time");
    s.openTimes = integer(v, "open_times");
    s.fdAmount = real(v, "fd_amount");
    s.price = real(v, "price");
    s.pctChg = real(v, "pct_chg");
    s.amount = real(v, "amount");
    s.turnoverRate = real(v, "turnover_rate");
    s.reason = text(v, "reason");
    // For these three an absent or null key gives nothing, while an empty string is kept as a
    // value. toJson keeps the difference: it leaves the key out in the first case and writes an
    // empty text in the second.
    s.reasonXgb = optionalText(v, "reason_xgb");
    s.reasonKpl = optionalText(v, "reason_kpl");
    s.reasonJygs = optionalText(v, "reason_jygs");
    // An absent list gives no chips, but a null or any other non-object element in it throws.
    s.themes = list<ThemeChip>(v, "themes");
    return s;
}

Json LimitUpStock::toJson() const
{
    Json o = Json::object();
    o["code"] = json::ss(code);
    o["name"] = json::ss(name);
    o["type"] = json::ss(type);
    o["limit_times"] = limitTimes;
    o["limit_type_name"] = json::ss(limitTypeName);
    o["first_time"] = json::ss(firstTime);
    o["last_time"] = json::ss(lastTime);
    o["open_times"] = openTimes;
    o["fd_amount"] = fdAmount;
    o["price"] = price;
    o["pct_chg"] = pctChg;
    o["amount"] = amount;
    o["turnover_rate"] = turnoverRate;
    o["reason"] = json::ss(reason);
    if (reasonXgb)
        o["reason_xgb"] = json::ss(*reasonXgb);
    if (reasonKpl)
        o["reason_kpl"] = json::ss(*reasonKpl);
    if (reasonJygs)
        o["reason_jygs"] = json::ss(*reasonJygs);
    // Reading this object back gives an empty theme list, so a pool does not survive a round trip
    // through JSON unchanged when its stocks carry chips.
    return o;
}

LadderTier LadderTier::fromJson(const Json& v)
{
    requireObject(v, "LadderTier");
    LadderTier t;
    t.height = integer(v, "height", 1);
    t.title = text(v, "title");
    // The stocks keep the order of the answer; nothing here sorts them or compares their
    // limitTimes with the tier's height.
    t.stocks = list<LimitUpStock>(v, "stocks");
    return t;
}

Json LadderTier::toJson() const
{
    return Json{{"height", height}, {"title", json::ss(title)}, {"stocks", listJson(stocks)}};
}

LimitPoolStats LimitPoolStats::fromJson(const Json& v)
{
    requireObject(v, "LimitPoolStats");
    LimitPoolStats s;
    s.limitUpCount = integer(v, "limit_up_count");
    s.limitDownCount = integer(v, "limit_down_count");
    s.brokenCount = integer(v, "broken_count");
    // The rate and the average below keep their fraction, unlike the counts around them, which are
    // truncated.
    s.brokenRate = real(v, "broken_rate");
    s.yesLimitAvgPct = real(v, "yes_limit_avg_pct");
    s.maxHeight = integer(v, "max_height");
    return s;
}

Json LimitPoolStats::toJson() const
{
    return Json{{"limit_up_count", limitUpCount}, {"limit_down_count", limitDownCount}, {"broken_count", brokenCount},
                {"broken_rate", brokenRate},      {"yes_limit_avg_pct", yesLimitAvgPct}, {"max_height", maxHeight}};
}

LimitPool LimitPool::fromJson(const Json& v)
{
    requireObject(v, "LimitPool");
    LimitPool p;
    p.date = text(v, "date");
    // The numbers are taken as sent and are not compared with the lengths of the lists read below.
    p.stats = record<LimitPoolStats>(v, "stats");
    p.ladderGroups = list<LadderTier>(v, "ladder_groups");
    p.brokenStocks = list<LimitUpStock>(v, "broken_stocks");
    p.limitDown = list<LimitUpStock>(v, "limit_down");
    return p;
}

Json LimitPool::toJson() const
{
    return Json{{"date", json::ss(date)},
                {"stats", stats.toJson()},
                {"ladder_groups", listJson(ladderGroups)},
                {"broken_stocks", listJson(brokenStocks)},
                {"limit_down", listJson(limitDown)}};
}

} // namespace tavo
