/*
 * Reads a sector's member stocks from JSON into plain values and turns compact date texts into
 * dates. The list reader builds each stock through SectorConstituent::fromJson, and the trade date
 * stays text until parseCompactDate is asked for it.
 */
#include "market/boards/sector_constituents.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

SectorConstituent SectorConstituent::fromJson(const Json& v)
{
    requireObject(v, "SectorConstituent");
    SectorConstituent c;
    c.symbol = anyText(v, "symbol");
    c.name = anyText(v, "name");
    c.close = real(v, "close");
    c.pctChg = real(v, "pct_chg");
    c.mainNetAmount = real(v, "main_net_amount");
    c.mainBuyAmount = real(v, "main_buy_amount");
    c.mainSellAmount = real(v, "main_sell_amount");
    c.turnover = real(v, "tun");
    c.marketCap = real(v, "mcap");
    c.tags = integer64(v, "tags");
    c.weekTags = integer64(v, "week_tags");
    c.monthTags = integer64(v, "month_tags");
    c.score = integer64(v, "score");
    c.limitTag = anyText(v, "limit_tag");
    // Read without storing: the struct has no member for it.
    numberNotKept(v, "amount");
    if (const Json* badges = arrayOf(v, "quant_badges"))
        for (const Json& b : *badges) {
            // A null element is no badge (its text form would be the word "null").
            const QString t = b.is_null() ? QString() : textForm(b);
            // An empty badge must not get in, since hasQuantSignal() takes a non-empty list as a
            // signal.
            if (!t.isEmpty())
                c.quantBadges << t;
        }
    return c;
}

SectorConstituents SectorConstituents::fromJson(const Json& v)
{
    requireObject(v, "SectorConstituents");
    SectorConstituents s;
    const auto own = v.find("trade_date");
    // trade_date wins; when it is missing or null, tradedate is read instead.
    s.tradeDate = own != v.end() && !own->is_null() ? textForm(*own) : anyText(v, "tradedate");
    s.stocks = list<SectorConstituent>(v, "stocks");
    anyText(v, "theme_symbol");
    anyText(v, "theme_name");
    numberNotKept(v, "total");
    anyText(v, "updated_at");
    return s;
}

std::optional<QDate> parseCompactDate(const QString& text)
{
    if (text.size() != 8)
        return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const int year = text.left(4).toInt(&okYear);
    const int month = text.mid(4, 2).toInt(&okMonth);
    const int day = text.mid(6, 2).toInt(&okDay);
    // toInt() accepts a sign, so "2024+1+2" would pass as 2 January without this check.
    for (QChar c : text)
        if (!c.isDigit())
            return std::nullopt;
    // Still needed after the loop, because isDigit() also accepts digits of other scripts that
    // toInt() may refuse.
    if (!okYear || !okMonth || !okDay)
        return std::nullopt;
    // Digits alone are not enough: 20240230 stops at isValid().
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace tavo
