#include "tools/devserver/dev_backtest.h"

#include "tools/devserver/dev_json.h"

#include <QMap>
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
    auto it = bars.cbegin();
    double close = 0, base = 0;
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

// One stock's run; nothing when it has no bars in the range.
std::optional<Json> runOne(const DevBacktestSetup& setup, const QString& code, const QDate& today)
{
    const std::optional<DevIndicatedBars> indicated = devKline().indicated(code, today, QStringLiteral("101"));
    if (!indicated)
        return std::nullopt;
    const DevRuleData data(*indicated);
    int from = 0;
    while (from < data.size() && data.bar(from).date < setup.start)
        ++from;
    int to = from; // one past the last
    while (to < data.size() && data.bar(to).date <= setup.end)
        ++to;
    if (to <= from)
        return std::nullopt;

    const double capital = setup.initialCapital;
    double cash = capital;
    qint64 shares = 0;
    double cost = 0; // what the shares held cost, fees included
    int buyIndex = -1;
    double totalFee = 0, sumProfit = 0, winSum = 0, lossSum = 0, maxProfit = 0, maxLoss = 0;
    qint64 buys = 0, sells = 0, wins = 0, losses = 0, stopLosses = 0, fullDays = 0, emptyDays = 0;
    double maxPosition = 0, minPosition = 100;
    Json trades = Json::array();
    std::vector<double> net;
    QList<QDate> days;
    QMap<QString, std::pair<double, double>> months; // yyyy-MM → first and last value

    const std::string codeText = code.toStdString();
    const auto trade = [&](const char* type, qint64 quantity, double price, double avgPrice, double profit, double fee,
                           const Json& conditions, const QDate& day) {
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
        t["conditions"] = conditions;
        trades.push_back(std::move(t));
    };

    const Sale saleRules[] = {
        {&setup.stopLoss, setup.slPercent, "SL"}, {&setup.takeProfit, setup.tpPercent, "TP"}, {&setup.sell, setup.sellPercent, "S"}};
    for (int i = from; i < to; ++i) {
        const DevBar& bar = data.bar(i);
        const double close = bar.close;
        const auto position = [&]() {
            DevPosition p;
            if (shares > 0) {
                p.costPrice = cost / double(shares);
                p.profitRatio = p.costPrice > 0 ? std::round((close / p.costPrice - 1) * 10000) / 100 : 0;
                p.quantity = double(shares);
                p.holdDays = i - buyIndex;
            }
            return p;
        };
        DevRuleTrigger trigger;
        if (shares == 0 && close > 0) {
            const DevPosition flat = position();
            if (setup.buy.holds(data, i, flat, &trigger)) {
                const double budget = std::min(cash, capital * setup.buyPercent / 100);
                const qint64 lots = qint64(std::floor(budget / (close * (1 + setup.buyFee)) / 100));
                if (lots > 0) {
                    const qint64 quantity = lots * 100;
                    const double fee = money(double(quantity) * close * setup.buyFee);
                    cash -= double(quantity) * close + fee;
                    shares = quantity;
                    cost = double(quantity) * close + fee;
                    buyIndex = i;
                    totalFee += fee;
                    ++buys;
                    trade("B", quantity, close, cost / double(shares), 0, fee, conditionJson(setup.buy, data, i, flat, trigger), bar.date);
                }
            }
        }
        if (shares > 0 && (i != buyIndex || setup.t0)) {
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
                    trade(sale.type, quantity, close, avg, profit, fee, conditionJson(*sale.rule, data, i, held, trigger), bar.date);
                }
                break; // the first rule that holds decides the day
            }
        }
        const double value = money(cash + double(shares) * close);
        net.push_back(value);
        days.append(bar.date);
        const double positionPercent = value > 0 ? double(shares) * close / value * 100 : 0;
        maxPosition = std::max(maxPosition, positionPercent);
        minPosition = std::min(minPosition, positionPercent);
        (shares > 0 ? fullDays : emptyDays) += 1;
        const QString month = bar.date.toString(QStringLiteral("yyyy-MM"));
        auto m = months.find(month);
        if (m == months.end())
            months.insert(month, {net.size() > 1 ? net[net.size() - 2] : capital, value});
        else
            m->second = value;
    }

    const double finalValue = net.back();
    const qint64 spanDays = days.first().daysTo(days.last());
    const double growth = capital > 0 ? finalValue / capital : 1;
    const double annualized = spanDays > 0 && growth > 0 ? (std::pow(growth, 365.0 / double(spanDays)) - 1) * 100 : 0;
    Json monthMap = Json::object();
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        monthMap[it.key().toStdString()] = double(it->first > 0 ? std::round((it->second / it->first - 1) * 10000) / 100 : 0);
    double maxValue = net.front(), minValue = net.front();
    for (double v : net) {
        maxValue = std::max(maxValue, v);
        minValue = std::min(minValue, v);
    }
    Json netValues = Json::array(), benchmarkValues = Json::array();
    for (double v : net)
        netValues.push_back(double(v));
    for (double v : benchmarkSeries(days, capital, today))
        benchmarkValues.push_back(double(v));

    Json r = Json::object();
    r["sid"] = setup.sid;
    r["code"] = codeText;
    r["name"] = indicated->series->name.toStdString();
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

} // namespace

Json devBacktestRows(const DevBacktestSetup& setup, const QDate& today)
{
    Json rows = Json::array();
    for (const QString& code : setup.codes)
        if (std::optional<Json> row = runOne(setup, code, today))
            rows.push_back(std::move(*row));
    return rows;
}

} // namespace tavo::dev
