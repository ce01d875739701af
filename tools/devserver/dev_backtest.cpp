#include "tools/devserver/dev_backtest.h"

#include "tools/devserver/dev_json.h"

#include <QHash>
#include <map>
#include <algorithm>
#include <cmath>

namespace tavo::dev {

namespace {

const QString kBenchmarkCode = QStringLiteral("000300.SH");

double money(double v)
{
    return std::round(v * 100) / 100;
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The benchmark's close on every day of the range (the last close before a day without one),
// scaled so that the first is the capital.
std::vector<double> benchmarkSeries(const QList<QDate>& days, double capital, const QDate& today)
{
    std::vector<double> out(std::size_t(days.size()), capital);
    const auto index = devKline().series(kBenchmarkCode, today);
    if (!index || days.isEmpty())
        return out;
    const QList<DevDailyBar>& bars = index->bars;
    auto it = std::lower_bound(bars.cbegin(), bars.cend(), days.first(),
                               [](const DevDailyBar& b, const QDate& d) { return b.date < d; });
    double close = it != bars.cbegin() ? std::prev(it)->close : 0, base = 0;
    for (qsizetype j = 0; j < days.size(); ++j) {
        while (it != bars.cend() && it->date <= days[j]) {
            close = it->close;
            ++it;
        }
        if (base <= 0 && close > 0)
            base = close;
        out[std::size_t(j)] = base > 0 ? money(capital * close / base) : capital;
    }
    return out;
}

// The trading days from start to end, up to today.
QList<QDate> tradingDays(const QDate& start, const QDate& end, const QDate& today)
{
    QList<QDate> days;
    const DevKline& kline = devKline();
    for (QDate d = start; d <= end && d <= today; d = d.addDays(1))
        if (kline.isTradingDay(d))
            days.append(d);
    return days;
}

// The rule columns of a code's day bars, kept beside the bars they were read from.
std::shared_ptr<const DevRuleData> ruleDataOf(const QString& code, const QDate& today)
{
    constexpr qsizetype kKept = 16;
    static QHash<QString, std::shared_ptr<const DevRuleData>> kept;
    static QList<QString> order; // least recently used first
    const std::shared_ptr<const DevIndicatedBars> bars = devKline().indicated(code, today, QStringLiteral("101"));
    if (!bars)
        return nullptr;
    order.removeOne(code);
    order.append(code);
    std::shared_ptr<const DevRuleData>& slot = kept[code];
    if (!slot || &slot->source() != bars.get())
        slot = std::make_shared<const DevRuleData>(bars);
    const std::shared_ptr<const DevRuleData> out = slot;
    while (order.size() > kKept)
        kept.remove(order.takeFirst());
    return out;
}

double maxDrawdownPercent(const std::vector<double>& values)
{
    double peak = 0, worst = 0;
    for (double v : values) {
        peak = std::max(peak, v);
        if (peak > 0)
            worst = std::max(worst, (peak - v) / peak * 100);
    }
    return worst;
}

double sharpeRatio(const std::vector<double>& values)
{
    if (values.size() < 3)
        return 0;
    std::vector<double> returns;
    for (std::size_t i = 1; i < values.size(); ++i)
        returns.push_back(values[i - 1] > 0 ? values[i] / values[i - 1] - 1 : 0);
    double mean = 0;
    for (double r : returns)
        mean += r;
    mean /= double(returns.size());
    double var = 0;
    for (double r : returns)
        var += (r - mean) * (r - mean);
    var /= double(returns.size() - 1);
    const double sd = std::sqrt(var);
    return sd > 0 ? mean / sd * std::sqrt(252.0) : 0;
}

QString conditionText(const DevRule& rule, const DevRuleData& data, int index, const DevPosition& position)
{
    const QString values = rule.valuesText(data, index, position);
    QString text = QStringLiteral("表达式触发: ") + rule.text();
    if (!values.isEmpty())
        text += QStringLiteral(" (") + values + QLatin1Char(')');
    return text;
}

Json conditionJson(const DevRule& rule, const DevRuleData& data, int index, const DevPosition& position,
                   const DevRuleTrigger& trigger)
{
    Json c = Json::object();
    c["desc"] = conditionText(rule, data, index, position).toStdString();
    c["result"] = double(finiteOrZero(trigger.result));
    c["operator"] = trigger.op.toStdString();
    c["executeValue"] = double(finiteOrZero(trigger.executeValue));
    return Json::array({std::move(c)});
}

struct Sale {
    const DevRule* rule;
    double percent;
    const char* type;
};

// Enough for any share count the capital bound allows, far inside a qint64 (× 100).
constexpr double kMaxLots = 1e13;

// "ST…", "*ST…", and the older "SST…" and "S*ST…".
bool isStName(const QString& name)
{
    QStringView n(name);
    if (n.startsWith(u'S') && (n.mid(1).startsWith(u"ST") || n.mid(1).startsWith(u"*ST")))
        n = n.mid(1);
    if (n.startsWith(u'*'))
        n = n.mid(1);
    return n.startsWith(u"ST");
}

} // namespace

int devLimitPercent(const QString& code, const QString& name, DevSecurityKind kind)
{
    if (kind == DevSecurityKind::Index)
        return 0;
    const int board = int(std::lround(DevKline::limitPctOf(code, kind) * 100));
    // The growth boards and the Beijing exchange keep their limit for ST names.
    if (board == 10 && kind == DevSecurityKind::Stock && isStName(name))
        return 5;
    return board;
}

bool devClosesAtLimit(double prevClose, double close, int percent, int decimals, bool up)
{
    if (percent <= 0 || !(prevClose > 0) || !std::isfinite(close))
        return false;
    const double scale = decimals >= 3 ? 1000 : 100;
    const qint64 now = std::llround(close * scale);
    const qint64 limit = std::llround(devLimitPrice(prevClose, percent, decimals, up) * scale);
    return up ? now >= limit : now <= limit;
}

std::optional<Json> devBacktestRow(const DevBacktestSetup& setup, const DevRuleData& data, const QList<QDate>& days,
                                   const std::vector<double>& benchmark)
{
    const QList<DevBar>& bars = data.source().bars;
    const auto byDate = [](const DevBar& b, const QDate& d) { return b.date < d; };
    const int from = int(std::lower_bound(bars.cbegin(), bars.cend(), setup.start, byDate) - bars.cbegin());
    int to = from; // one past the last
    while (to < data.size() && data.bar(to).date <= setup.end)
        ++to;
    if (to <= from || days.isEmpty())
        return std::nullopt;

    const std::shared_ptr<const DevSeries>& series = data.source().series;
    const QString code = series ? series->code : QString();
    const DevSecurityKind kind = series ? series->kind : DevSecurityKind::Stock;
    const int limitPercent = devLimitPercent(code, series ? series->name : QString(), kind);
    const int decimals = kind == DevSecurityKind::Etf ? 3 : 2;

    const double capital = setup.initialCapital;
    double cash = capital;
    qint64 shares = 0;
    double cost = 0; // what the shares held cost, fees included
    int buyIndex = -1;
    double lastClose = 0;
    double totalFee = 0, sumProfit = 0, winSum = 0, lossSum = 0, maxProfit = 0, maxLoss = 0;
    qint64 buys = 0, sells = 0, wins = 0, losses = 0, stopLosses = 0, fullDays = 0, emptyDays = 0;
    double maxPosition = 0, minPosition = 100;
    Json trades = Json::array();
    std::vector<double> net;
    net.reserve(std::size_t(days.size()));
    std::map<int, std::pair<double, double>> months; // year * 100 + month → first and last value

    const std::string codeText = code.toStdString();
    const auto trade = [&](const char* type, qint64 quantity, double price, double avgPrice, double profit, double fee,
                           Json conditions, const QDate& day) {
        Json t = Json::object();
        t["code"] = codeText;
        t["type"] = type;
        t["quantity"] = quantity;
        t["price"] = double(price);
        t["hold"] = shares;
        t["created"] = (day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 15:00:00")).toStdString();
        t["hour"] = "15:00";
        t["avgPrice"] = double(money(avgPrice * 1000) / 1000);
        t["profit"] = double(money(profit));
        t["fee"] = double(money(fee));
        t["earnings"] = double(money(profit));
        t["sumEarnings"] = double(money(sumProfit));
        t["canUse"] = setup.t0 ? shares : qint64(0);
        t["conditions"] = std::move(conditions);
        trades.push_back(std::move(t));
    };

    const Sale saleRules[] = {
        {&setup.stopLoss, setup.slPercent, "SL"}, {&setup.takeProfit, setup.tpPercent, "TP"}, {&setup.sell, setup.sellPercent, "S"}};
    int i = from;
    for (const QDate& day : days) {
        while (i < to && data.bar(i).date < day)
            ++i;
        // A day without a bar: before the listing the share is cash, later the last close holds.
        if (i < to && data.bar(i).date == day) {
            const DevBar& bar = data.bar(i);
            const double close = bar.close;
            lastClose = close;
            const auto position = [&]() {
                DevPosition p;
                if (shares > 0) {
                    p.costPrice = cost / double(shares);
                    p.profitRatio = p.costPrice > 0 ? (close / p.costPrice - 1) * 100 : 0;
                    p.quantity = double(shares);
                    p.holdDays = i - buyIndex;
                }
                return p;
            };
            DevRuleTrigger trigger;
            // No buy at a close on the upper limit and no sale on the lower one: nobody sells
            // into the one, nobody buys out of the other. The next day's rules decide afresh.
            const bool limitUp = devClosesAtLimit(bar.prevClose, close, limitPercent, decimals, true);
            const bool limitDown = devClosesAtLimit(bar.prevClose, close, limitPercent, decimals, false);
            if (shares == 0 && close > 0 && !limitUp) {
                const DevPosition flat = position();
                if (setup.buy.holds(data, i, flat, &trigger)) {
                    const double budget = std::min(cash, capital * setup.buyPercent / 100);
                    const double lots = std::min(std::floor(budget / (close * (1 + setup.buyFee)) / 100), kMaxLots);
                    if (lots >= 1) {
                        const qint64 quantity = qint64(lots) * 100;
                        const double fee = money(double(quantity) * close * setup.buyFee);
                        cash -= double(quantity) * close + fee;
                        shares = quantity;
                        cost = double(quantity) * close + fee;
                        buyIndex = i;
                        totalFee += fee;
                        ++buys;
                        trade("B", quantity, close, cost / double(shares), 0, fee, conditionJson(setup.buy, data, i, flat, trigger), day);
                    }
                }
            }
            if (shares > 0 && (i != buyIndex || setup.t0) && !limitDown) {
                const DevPosition held = position();
                for (const Sale& sale : saleRules) {
                    if (!sale.rule->holds(data, i, held, &trigger))
                        continue;
                    qint64 quantity = qint64(std::floor(double(shares) * std::clamp(sale.percent, 0.0, 100.0) / 100 / 100)) * 100;
                    if (quantity > 0 && shares - quantity < 100)
                        quantity = shares;
                    if (quantity > 0) {
                        const double avg = cost / double(shares);
                        const double fee = money(double(quantity) * close * setup.sellFee);
                        const double proceeds = double(quantity) * close - fee;
                        const double profit = proceeds - avg * double(quantity);
                        cash += proceeds;
                        cost -= avg * double(quantity);
                        shares -= quantity;
                        if (shares == 0) {
                            cost = 0;
                            buyIndex = -1;
                        }
                        totalFee += fee;
                        sumProfit += profit;
                        ++sells;
                        if (profit > 0) {
                            ++wins;
                            winSum += profit;
                        } else {
                            ++losses;
                            lossSum += -profit;
                        }
                        maxProfit = sells == 1 ? profit : std::max(maxProfit, profit);
                        maxLoss = sells == 1 ? profit : std::min(maxLoss, profit);
                        if (sale.rule == &setup.stopLoss)
                            ++stopLosses;
                        trade(sale.type, quantity, close, avg, profit, fee, conditionJson(*sale.rule, data, i, held, trigger), day);
                    }
                    break; // the first rule that holds decides the day
                }
            }
        }
        const double value = money(cash + double(shares) * lastClose);
        net.push_back(value);
        const double positionPercent = value > 0 ? double(shares) * lastClose / value * 100 : 0;
        maxPosition = std::max(maxPosition, positionPercent);
        minPosition = std::min(minPosition, positionPercent);
        (shares > 0 ? fullDays : emptyDays) += 1;
        const int month = day.year() * 100 + day.month();
        if (const auto m = months.find(month); m == months.end())
            months.emplace(month, std::pair(net.size() > 1 ? net[net.size() - 2] : capital, value));
        else
            m->second.second = value;
    }

    const double finalValue = net.back();
    const qint64 spanDays = days.first().daysTo(days.last());
    const double growth = capital > 0 ? finalValue / capital : 1;
    const double annualized = spanDays > 0 && growth > 0 ? (std::pow(growth, 365.0 / double(spanDays)) - 1) * 100 : 0;
    Json monthMap = Json::object();
    for (const auto& [month, values] : months) {
        const std::string key = QString::asprintf("%04d-%02d", month / 100, month % 100).toStdString();
        monthMap[key] = double(values.first > 0 ? std::round((values.second / values.first - 1) * 10000) / 100 : 0);
    }
    double maxValue = net.front(), minValue = net.front();
    for (double v : net) {
        maxValue = std::max(maxValue, v);
        minValue = std::min(minValue, v);
    }
    Json netValues(Json::value_t::array), benchmarkValues(Json::value_t::array);
    netValues.get_ref<Json::array_t&>().reserve(net.size());
    benchmarkValues.get_ref<Json::array_t&>().reserve(benchmark.size());
    for (double v : net)
        netValues.push_back(double(v));
    for (double v : benchmark)
        benchmarkValues.push_back(double(v));

    Json r = Json::object();
    r["sid"] = setup.sid;
    r["code"] = codeText;
    r["name"] = series ? series->name.toStdString() : std::string();
    r["totalFee"] = double(money(totalFee));
    r["transactionCount"] = buys + sells;
    r["sellCount"] = sells;
    r["success"] = wins;
    r["fail"] = losses;
    r["buyCount"] = buys;
    r["stopLessCount"] = stopLosses;
    r["winningRate"] = double(sells > 0 ? std::round(double(wins) / double(sells) * 10000) / 100 : 0);
    r["rewardRatio"] = double(wins > 0 && losses > 0 && lossSum > 0 ? std::round(winSum / double(wins) / (lossSum / double(losses)) * 100) / 100 : 0);
    r["totalReturnRate"] = double(capital > 0 ? std::round((finalValue / capital - 1) * 10000) / 100 : 0);
    r["netValues"] = std::move(netValues);
    r["benchmarkValues"] = std::move(benchmarkValues);
    r["data"] = std::move(trades);
    r["maxDrawdown"] = double(std::round(maxDrawdownPercent(net) * 100) / 100);
    r["maxSingleProfit"] = double(money(maxProfit));
    r["maxSingleLoss"] = double(money(maxLoss));
    r["annualizedReturn"] = double(std::round(finiteOrZero(annualized) * 100) / 100);
    r["sharpeRatio"] = double(std::round(finiteOrZero(sharpeRatio(net)) * 100) / 100);
    r["expectedValue"] = double(sells > 0 ? money(sumProfit / double(sells)) : 0);
    r["sumEarnings"] = double(money(sumProfit));
    r["maxEarnings"] = double(money(maxValue - capital));
    r["minEarnings"] = double(money(minValue - capital));
    r["maxPosition"] = double(std::round(maxPosition * 100) / 100);
    r["minPosition"] = double(std::round(minPosition * 100) / 100);
    r["timingSuccRate"] = double(sells > 0 ? std::round(double(wins) / double(sells) * 10000) / 100 : 0);
    r["timingSucc"] = wins;
    r["timingFail"] = losses;
    r["fullPositionDays"] = fullDays;
    r["emptyPositionDays"] = emptyDays;
    r["monthMap"] = std::move(monthMap);
    return r;
}

Json devBacktestRows(const DevBacktestSetup& setup, const QDate& today)
{
    Json rows = Json::array();
    const QList<QDate> days = tradingDays(setup.start, setup.end, today);
    if (days.isEmpty())
        return rows;
    const std::vector<double> benchmark = benchmarkSeries(days, setup.initialCapital, today);
    for (const QString& code : setup.codes)
        if (const std::shared_ptr<const DevRuleData> data = ruleDataOf(code, today))
            if (std::optional<Json> row = devBacktestRow(setup, *data, days, benchmark))
                rows.push_back(std::move(*row));
    return rows;
}

} // namespace tavo::dev
