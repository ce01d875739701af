/*
 * Reads the close review from JSON into plain value structs. DailyWrap::fromJson is the entry
 * point; it reads its own texts and has the nested lists and records built from the other types
 * here. A caller must be ready for an exception on a mistyped answer, as the panel state is.
 */
#include "market/overview/daily_wrap.h"

#include "base/json_reader.h"
#include "base/stock_code_helpers.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

WrapSentiment WrapSentiment::fromJson(const Json& v)
{
    requireObject(v, "WrapSentiment");
    WrapSentiment s;
    // The fallbacks for score and level repeat the struct's member defaults; change both together,
    // or a default-built sentiment and a parsed one disagree.
    s.score = integer(v, "score", 50);
    s.level = text(v, "level", QStringLiteral("中性平衡"));
    s.maxLadder = integer(v, "max_ladder");
    s.maxLadderStock = text(v, "max_ladder_stock");
    s.ladderAdvancementRate = real(v, "ladder_advancement_rate");
    s.yesLimitAvgPct = real(v, "yes_limit_avg_pct");
    return s;
}

WrapStats WrapStats::fromJson(const Json& v)
{
    requireObject(v, "WrapStats");
    WrapStats s;
    s.totalTurnover = real(v, "total_turnover");
    s.turnoverDiff = real(v, "turnover_diff");
    s.turnoverDiffPct = real(v, "turnover_diff_pct");
    s.upCount = integer(v, "up_count");
    s.downCount = integer(v, "down_count");
    s.flatCount = integer(v, "flat_count");
    s.limitUpCount = integer(v, "limit_up_count");
    s.limitDownCount = integer(v, "limit_down_count");
    s.brokenCount = integer(v, "broken_count");
    s.brokenRate = real(v, "broken_rate");
    s.mainNetInflow = real(v, "main_net_inflow");
    return s;
}

WrapIndustryMover WrapIndustryMover::fromJson(const Json& v)
{
    requireObject(v, "WrapIndustryMover");
    WrapIndustryMover m;
    m.symbol = text(v, "symbol");
    m.name = text(v, "name");
    m.pctChg = real(v, "pct_chg");
    m.amount = real(v, "amount");
    return m;
}

WrapIndexQuote WrapIndexQuote::fromJson(const Json& v)
{
    requireObject(v, "WrapIndexQuote");
    WrapIndexQuote q;
    q.name = text(v, "name");
    // The name has to be read first, because it is passed on to find the canonical code; with the
    // two lines swapped an empty name would go in.
    q.code = canonicalIndexCode(text(v, "code"), q.name).trimmed();
    q.close = real(v, "close");
    // WrapIndexQuote has no member for "change", so nothing from this call reaches the result.
    numberNotKept(v, "change");
    q.pctChg = real(v, "pct_chg");
    q.amount = real(v, "amount");
    return q;
}

DailyWrap DailyWrap::fromJson(const Json& v)
{
    requireObject(v, "DailyWrap");
    DailyWrap w;
    // Dates stay as the text received; wrapBaseDate turns one into a QDate when needed.
    w.date = text(v, "date");
    w.tradeDate = text(v, "trade_date");
    w.updateTime = text(v, "update_time");
    w.indices = list<WrapIndexQuote>(v, "indices");
    w.stats = record<WrapStats>(v, "stats");
    w.sentiment = record<WrapSentiment>(v, "sentiment");
    w.gainTop = list<WrapIndustryMover>(v, "gain_top");
    w.lossTop = list<WrapIndustryMover>(v, "loss_top");
    return w;
}

} // namespace tavo
