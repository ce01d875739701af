/*
 * Reads the dragon-tiger answer into records and writes the records back as JSON under the same
 * keys. The board's reader pulls in the stats and the three stock lists through the shared
 * market_json helpers, which call each record's own fromJson, so a mistyped value under a key that
 * is read throws out of the whole parse. Absent or null keys leave zeros, empty texts or empty
 * lists. reasonLabel works apart from the JSON, on the first stored reason alone.
 */
#include "market/overview/dragon_tiger_board.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

DragonTigerStats DragonTigerStats::fromJson(const Json& v)
{
    requireObject(v, "DragonTigerStats");
    DragonTigerStats s;
    s.totalStocks = integer(v, "total_stocks");
    s.totalBuy = real(v, "total_buy");
    s.totalSell = real(v, "total_sell");
    s.totalNet = real(v, "total_net");
    return s;
}

Json DragonTigerStats::toJson() const
{
    return Json{{"total_stocks", totalStocks}, {"total_buy", totalBuy}, {"total_sell", totalSell}, {"total_net", totalNet}};
}

DragonTigerEntry DragonTigerEntry::fromJson(const Json& v)
{
    requireObject(v, "DragonTigerEntry");
    DragonTigerEntry e;
    e.code = text(v, "code");
    e.name = text(v, "name");
    e.close = real(v, "close");
    e.pctChg = real(v, "pct_chg");
    e.turnoverRate = real(v, "turnover_rate");
    e.totalAmount = real(v, "total_amount");
    e.lhbBuy = real(v, "lhb_buy");
    e.lhbSell = real(v, "lhb_sell");
    e.lhbAmount = real(v, "lhb_amount");
    e.netAmount = real(v, "net_amount");
    e.amountRate = real(v, "amount_rate");
    // Elements need not be strings, and a null element becomes the text "null", so the list keeps
    // the length of the array.
    e.reasons = anyTextList(v, "reasons");
    return e;
}

Json DragonTigerEntry::toJson() const
{
    // Reasons go out as strings, so one that arrived as the number 7 is written back as "7".
    Json reasonList = Json::array();
    for (const QString& r : reasons)
        reasonList.push_back(json::ss(r));
    return Json{{"code", json::ss(code)},   {"name", json::ss(name)},     {"close", close},
                {"pct_chg", pctChg},        {"turnover_rate", turnoverRate}, {"total_amount", totalAmount},
                {"lhb_buy", lhbBuy},        {"lhb_sell", lhbSell},        {"lhb_amount", lhbAmount},
                {"net_amount", netAmount},  {"amount_rate", amountRate},  {"reasons", std::move(reasonList)}};
}

// The tests run from top to bottom and the first hit wins, so their order decides for a reason
// that matches several. A text with both 连续三个交易日 and 涨幅偏离值 gets 涨幅偏离; 3日偏离 is left for texts that
// name the three days without any of the earlier phrases.
QString DragonTigerEntry::reasonLabel() const
{
    if (reasons.isEmpty())
        return QStringLiteral("龙虎榜");
    const QString& r = reasons.first();
    const auto has = [&r](const char* a, const char* b = nullptr) {
        return r.contains(QString::fromUtf8(a)) || (b && r.contains(QString::fromUtf8(b)));
    };
    if (has("换手率"))
        return QStringLiteral("换手异动");
    if (has("涨幅偏离值", "涨幅达到"))
        return QStringLiteral("涨幅偏离");
    if (has("跌幅偏离值", "跌幅达到"))
        return QStringLiteral("跌幅偏离");
    if (has("振幅"))
        return QStringLiteral("振幅过大");
    if (has("连续三个交易日", "3个交易日"))
        return QStringLiteral("3日偏离");
    // Counted in whole characters, as the limit-up labels are.
    const QList<uint> chars = r.toUcs4();
    if (chars.size() <= 6)
        return r;
    // Cutting the list of code points cannot split a surrogate pair, which a cut in the QString
    // could.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 5) + QStringLiteral("...");
}

DragonTigerBoard DragonTigerBoard::fromJson(const Json& v)
{
    requireObject(v, "DragonTigerBoard");
    DragonTigerBoard b;
    b.date = text(v, "date");
    // Without a "stats" object the board still parses, with zeroed totals.
    b.stats = record<DragonTigerStats>(v, "stats");
    b.netInflowStocks = list<DragonTigerEntry>(v, "net_inflow_stocks");
    b.netOutflowStocks = list<DragonTigerEntry>(v, "net_outflow_stocks");
    b.totalGameStocks = list<DragonTigerEntry>(v, "total_game_stocks");
    return b;
}

Json DragonTigerBoard::toJson() const
{
    return Json{{"date", json::ss(date)},
                {"stats", stats.toJson()},
                {"net_inflow_stocks", listJson(netInflowStocks)},
                {"net_outflow_stocks", listJson(netOutflowStocks)},
                {"total_game_stocks", listJson(totalGameStocks)}};
}

} // namespace tavo
