/*
 * Reads a theme's tier ladder from JSON and derives from it what the two theme views share: row
 * labels, amount texts, the lists of stocks to walk through and the queries to send. A walk list
 * is made from the ladder's three lists, and themeWalkStart then finds the opening place in it.
 * Stocks are compared by bare code, so "600000.SH" and "600000" count as one stock.
 */
#include "market/boards/theme_tier_ladder.h"

#include "base/json_reader.h"
#include "base/stock_code_helpers.h"
#include "market/overview/market_json.h"
#include "text/formatters.h"

namespace tavo {

using namespace market_json;

ThemeTierStock ThemeTierStock::fromJson(const Json& v)
{
    requireObject(v, "ThemeTierStock");
    ThemeTierStock s;
    s.code = text(v, "code");
    s.name = text(v, "name");
    s.limitTimes = integer(v, "limit_times");
    s.firstTime = text(v, "first_time");
    s.fdAmount = real(v, "fd_amount");
    s.price = real(v, "price");
    s.pctChg = real(v, "pct_chg");
    s.amount = real(v, "amount");
    s.turnoverRate = real(v, "turnover_rate");
    s.reason = text(v, "reason");
    return s;
}

Json ThemeTierStock::toJson() const
{
    Json o = Json::object();
    o["code"] = json::ss(code);
    o["name"] = json::ss(name);
    o["limit_times"] = limitTimes;
    o["first_time"] = json::ss(firstTime);
    o["fd_amount"] = fdAmount;
    o["price"] = price;
    o["pct_chg"] = pctChg;
    o["amount"] = amount;
    o["turnover_rate"] = turnoverRate;
    o["reason"] = json::ss(reason);
    return o;
}

QString ThemeTierStock::bareCode() const
{
    return stripExchangeSuffix(code);
}

QString ThemeTierStock::label() const
{
    // A reason wins whatever the number of boards. Without one, limitTimes 0 gives the member
    // label and 3 gives "3连板".
    if (!reason.isEmpty())
        return reason;
    if (limitTimes < 1)
        return QStringLiteral("核心成分股");
    return QString::number(limitTimes) + QStringLiteral("连板");
}

ThemeTierLadder ThemeTierLadder::fromJson(const Json& v)
{
    requireObject(v, "ThemeTierLadder");
    ThemeTierLadder l;
    l.themeSymbol = text(v, "theme_symbol");
    l.themeName = text(v, "theme_name");
    // The ladder has no field for these two keys, so nothing of them reaches the result.
    textNotKept(v, "trade_date");
    textNotKept(v, "updated_at");
    l.limitUpCount = integer(v, "limit_up_count");
    l.maxHeight = integer(v, "max_height");
    l.totalAmount = real(v, "total_amount");
    l.leadingStocks = list<ThemeTierStock>(v, "leading_stocks");
    l.followingStocks = list<ThemeTierStock>(v, "following_stocks");
    l.volumeLeaders = list<ThemeTierStock>(v, "volume_leaders");
    return l;
}

bool ThemeTierLadder::followersAtLimit() const
{
    for (const ThemeTierStock& s : followingStocks)
        if (s.limitTimes >= 1)
            return true;
    return false;
}

QString formatTierAmount(double value)
{
    // The unit is picked before rounding: 250000000 gives "2.5亿", while 99999999 still falls in
    // the 万 branch.
    if (value >= 1e8)
        return formatFixed(value / 1e8, 1) + QStringLiteral("亿");
    if (value >= 1e4)
        return formatFixed(value / 1e4, 0) + QStringLiteral("万");
    return formatFixed(value, 0);
}

QList<ThemeTierStock> themePanelWalkList(const ThemeTierLadder& ladder)
{
    QList<ThemeTierStock> out;
    // Gives the place of a bare code among the stocks gathered so far, or -1 when it is not there
    // yet.
    const auto at = [&out](const QString& bare) {
        for (int i = 0; i < out.size(); ++i)
            if (out[i].bareCode() == bare)
                return i;
        return -1;
    };
    for (const ThemeTierStock& s : ladder.leadingStocks) {
        const int i = at(s.bareCode());
        // A repeated leader replaces the record but not the place: A, B and a second A come out as
        // the second A, then B.
        if (i >= 0)
            out[i] = s;
        else
            out << s;
    }
    // These two lists only add codes that are still absent, so a stock that also leads keeps its
    // leader record.
    for (const QList<ThemeTierStock>* list : {&ladder.followingStocks, &ladder.volumeLeaders})
        for (const ThemeTierStock& s : *list)
            if (at(s.bareCode()) < 0)
                out << s;
    return out;
}

QList<ThemeTierStock> themeMatrixWalkList(const ThemeTierLadder& ladder)
{
    // A stock in two of the lists stands here twice, and themeWalkStart then lands on its first
    // place.
    return ladder.leadingStocks + ladder.followingStocks + ladder.volumeLeaders;
}

int themeWalkStart(const QList<ThemeTierStock>& walk, const QString& bareCode)
{
    for (int i = 0; i < walk.size(); ++i)
        if (walk[i].bareCode() == bareCode)
            return i;
    // An unknown code and an empty walk both give 0, so a caller has to check that the walk has
    // entries before it uses the index.
    return 0;
}

Json themePanelQuery(const QString& symbol, const QString& name, const std::optional<QString>& date)
{
    Json q = Json{{"theme_symbol", json::ss(symbol)}, {"theme_name", json::ss(name)}};
    if (date && !date->isEmpty())
        q["date"] = json::ss(*date);
    return q;
}

Json themeMatrixQuery(const QString& symbol, const QString& name, const std::optional<QString>& date)
{
    Json q = Json::object();
    if (!symbol.isEmpty())
        q["theme_symbol"] = json::ss(symbol);
    if (!name.isEmpty())
        q["theme_name"] = json::ss(name);
    if (date && !date->isEmpty())
        q["date"] = json::ss(*date);
    return q;
}

} // namespace tavo
