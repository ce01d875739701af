/*
 * Replays one buy rule and three sale rules day by day over the daily closes of each stock and
 * writes the results as JSON text. devBacktestRows gets the calendar that the rows share, then the
 * rule columns of each code, and has devBacktestRow append one object or nothing. The text goes
 * straight into one string without a JSON tree, so the order of the writes is the order of the
 * fields. The calendar and the rule columns are kept in function-local statics between calls, so
 * runs must not overlap.
 */
#include "tools/devserver/dev_backtest.h"

#include "tools/devserver/dev_json.h"

#include <QHash>
#include <map>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavo::dev {

namespace {

const QString kBenchmarkCode = QStringLiteral("000300.SH");

// std::round's half away from zero, without a call into the maths library for every day of
// every stock: the truncation is exact below 2^62, and so is v - t.
double roundHalfAway(double v)
{
    if (!(std::fabs(v) < 4611686018427387904.0)) // 2^62; not a number too
        return std::round(v);
    // For 2.5 the truncation gives 2 and the rest is 0.5, so the result is 3; -2.5 gives -3 in the
    // same way.
    double t = double(qint64(v));
    if (std::fabs(v - t) >= 0.5)
        t += v < 0 ? -1.0 : 1.0;
    return std::copysign(t, v); // -0.3 rounds to -0 too
}

// Rounds to two decimals: 1.239 becomes 123.9, then 124, then 1.24.
double money(double v)
{
    return roundHalfAway(v * 100) / 100;
}

// JSON has no form for infinity or not-a-number, so these become 0 before they are written.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The benchmark's close on every day of the range (the last close before a day without one),
// scaled so that the first is the capital.
std::vector<double> benchmarkSeries(const QList<QDate>& days, double capital, const QDate& today)
{
    // Filled with the capital from the start, so a missing index gives a flat line of the right
    // length.
    std::vector<double> out(std::size_t(days.size()), capital);
    const auto index = devKline().series(kBenchmarkCode, today);
    if (!index || days.isEmpty())
        return out;
    const QList<DevDailyBar>& bars = index->bars;
    auto it = std::lower_bound(bars.cbegin(), bars.cend(), days.first(),
                               [](const DevDailyBar& b, const QDate& d) { return b.date < d; });
    // Starts from the last bar before the range, so that a first day without a bar still has a
    // close. 0 means that no close is known yet.
    double close = it != bars.cbegin() ? std::prev(it)->close : 0, base = 0;
    for (qsizetype j = 0; j < days.size(); ++j) {
        // Bars and days both ascend, so the iterator just moves forward and one pass covers the
        // range.
        while (it != bars.cend() && it->date <= days[j]) {
            close = it->close;
            ++it;
        }
        // The base is set once, at the first positive close. With a capital of 100000 and a base
        // of 4000, a close of 4200 gives 105000; days before that stay at the capital.
        if (base <= 0 && close > 0)
            base = close;
        out[std::size_t(j)] = base > 0 ? money(capital * close / base) : capital;
    }
    return out;
}

// The trading days from start to end, up to today.
QList<QDate> tradingDays(const QDate& start, const QDate& end, const QDate& today)
{
    // An end in the future is cut at today, and a start after the end gives an empty list.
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
    // A run over more than 16 codes drops its earliest ones before it ends, and they are built
    // again when asked for.
    constexpr qsizetype kKept = 16;
    static QHash<QString, std::shared_ptr<const DevRuleData>> kept;
    static QList<QString> order; // least recently used first
    const std::shared_ptr<const DevIndicatedBars> bars = devKline().indicated(code, today, QStringLiteral("101"));
    if (!bars)
        return nullptr;
    // Moves the code to the recent end. Without the removal it would stand in the list twice, and
    // the trim below could drop a code that was just used.
    order.removeOne(code);
    order.append(code);
    std::shared_ptr<const DevRuleData>& slot = kept[code];
    // Compares identity, not content: once the bars come as another object, the columns are read
    // again.
    if (!slot || &slot->source() != bars.get())
        slot = std::make_shared<const DevRuleData>(bars);
    // slot refers into the hash, and the trim below removes entries from it, so the result is
    // taken out first.
    const std::shared_ptr<const DevRuleData> out = slot;
    while (order.size() > kKept)
        kept.remove(order.takeFirst());
    return out;
}

// One pass with the running peak. For 100, 120, 90, 130 the worst fall is from 120 to 90, which is
// 25 percent.
double maxDrawdownPercent(const std::vector<double>& values)
{
    double peak = 0, worst = 0;
    for (double v : values) {
        peak = std::max(peak, v);
        if (peak > 0 && v < peak) // at the peak the fall is none
            worst = std::max(worst, (peak - v) / peak * 100);
    }
    return worst;
}

// Mean daily return over its sample deviation, scaled to a year of 252 trading days; no risk-free
// rate is taken off. Two values give a single return, for which the divisor n - 1 would be 0,
// hence the minimum of three.
double sharpeRatio(const std::vector<double>& values)
{
    if (values.size() < 3)
        return 0;
    std::vector<double> returns;
    returns.reserve(values.size() - 1);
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
    // A flat series has no deviation and gives 0 instead of a division by zero.
    return sd > 0 ? mean / sd * std::sqrt(252.0) : 0;
}

// The fields of one JSON object written in turn.
class ObjectText {
public:
    // Opens the object here and closes it in the destructor, so the instance must go out of scope
    // before anything that follows the object is appended.
    explicit ObjectText(std::string& out) : m_out(out) { m_out += '{'; }
    ~ObjectText() { m_out += '}'; }
    // A copy would write the closing brace a second time.
    ObjectText(const ObjectText&) = delete;
    ObjectText& operator=(const ObjectText&) = delete;

    // Names are literals: their length is known.
    template <std::size_t N>
    std::string& key(const char (&name)[N])
    {
        // N counts the literal's terminating zero, so the name has N - 1 characters; a comma, two
        // quotes and a colon make it N + 3.
        char text[N + 3];
        char* p = text;
        if (!m_first)
            *p++ = ',';
        m_first = false;
        *p++ = '"';
        // Copied as it is, so a name must hold nothing that JSON would escape.
        std::memcpy(p, name, N - 1);
        p += N - 1;
        *p++ = '"';
        *p++ = ':';
        m_out.append(text, std::size_t(p - text));
        // The caller appends the value to the returned string. Exactly one value has to follow
        // before the next key.
        return m_out;
    }
    template <std::size_t N>
    void integer(const char (&name)[N], qint64 v) { appendJsonInteger(key(name), v); }
    template <std::size_t N>
    void number(const char (&name)[N], double v) { appendJsonNumber(key(name), v); }
    template <std::size_t N>
    void money(const char (&name)[N], double v) { appendJsonMoney(key(name), v); }
    template <std::size_t N>
    void text(const char (&name)[N], std::string_view v) { appendJsonString(key(name), v); }

private:
    std::string& m_out;
    bool m_first = true;
};

// Writes digits without a format call: 2025, 3 and 7 become 2025-03-07. The year must lie between
// 0 and 9999.
void appendDate(std::string& out, const QDate& day)
{
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    const char text[] = {char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                         char('0' + m / 10), char('0' + m % 10), '-', char('0' + d / 10), char('0' + d % 10)};
    out.append(text, sizeof text);
}

// The start of a trade reason's text as JSON, the opening quote and "表达式触发: " + the rule.
std::string reasonStart(const DevRule& rule)
{
    std::string out;
    appendJsonString(out, "表达式触发: " + rule.textUtf8());
    // Drops the closing quote, so that appendConditions can add the rule's values inside the same
    // string.
    out.pop_back();
    return out;
}

// The trade's one condition: the rule that fired with the values it read, "(name:value, ...)".
void appendConditions(std::string& out, const std::string& start, const DevRule& rule, const DevRuleData& data, int index,
                      const DevPosition& position, const DevRuleTrigger& trigger)
{
    out += "[{\"desc\":";
    out += start;
    // Still inside the string that reasonStart left open; the quote that closes it comes with the
    // result key below.
    if (rule.namesAny()) {
        out += " (";
        rule.appendValuesText(out, data, index, position);
        out += ')';
    }
    out += "\",\"result\":";
    appendJsonNumber(out, finiteOrZero(trigger.result));
    out += ",\"operator\":\"";
    out += trigger.symbol;
    out += "\",\"executeValue\":";
    appendJsonNumber(out, finiteOrZero(trigger.executeValue));
    out += "}]";
}

// One sale rule, the percentage of the holding it sells and the type shown in the trade. The rule
// points into the setup and its address is compared later, so it must not point to a copy.
struct Sale {
    const DevRule* rule;
    double percent;
    const char* type;
    std::vector<char> over; // where a rule without position values holds, over the range
};

// Enough for any share count the capital bound allows, far inside a qint64 (× 100).
constexpr double kMaxLots = 1e13;

// "ST…", "*ST…", and the older "SST…" and "S*ST…".
bool isStName(const QString& name)
{
    QStringView n(name);
    // Drops one leading S if ST or *ST follows: SST becomes ST, and S*ST becomes *ST, which loses
    // its star next. A plain ST name keeps its S, since just a T follows it.
    if (n.startsWith(u'S') && (n.mid(1).startsWith(u"ST") || n.mid(1).startsWith(u"*ST")))
        n = n.mid(1);
    if (n.startsWith(u'*'))
        n = n.mid(1);
    return n.startsWith(u"ST");
}

} // namespace

// The daily price limit in whole percent. An index gives 0, which devClosesAtLimit takes as having
// no limit; an ST stock on a 10 percent board gives 5.
int devLimitPercent(const QString& code, const QString& name, DevSecurityKind kind)
{
    if (kind == DevSecurityKind::Index)
        return 0;
    // The source is a fraction such as 0.1. Rounding keeps a product that lands just below a whole
    // number from losing a full percent.
    const int board = int(std::lround(DevKline::limitPctOf(code, kind) * 100));
    // The growth boards and the Beijing exchange keep their limit for ST names.
    if (board == 10 && kind == DevSecurityKind::Stock && isStName(name))
        return 5;
    return board;
}

// Compares whole units of the last price decimal, since two doubles for the same printed price may
// differ in their last bits: 11.00 is 1100 at two decimals. A close beyond the limit counts as
// being at it.
bool devClosesAtLimit(double prevClose, double close, int percent, int decimals, bool up)
{
    // The negated comparison also turns away a previous close that is not a number.
    if (percent <= 0 || !(prevClose > 0) || !std::isfinite(close))
        return false;
    const double scale = decimals >= 3 ? 1000 : 100;
    const qint64 now = std::llround(close * scale);
    const qint64 limit = std::llround(devLimitPrice(prevClose, percent, decimals, up) * scale);
    return up ? now >= limit : now <= limit;
}

// Works out once what the rows of a run share: the month number of each day, 202503 for March
// 2025, and the benchmark as finished text. The months run parallel to the days and are read by
// the same index.
DevBacktestDays devBacktestDays(QList<QDate> days, std::vector<double> benchmark)
{
    DevBacktestDays out;
    out.days = std::move(days);
    out.benchmark = std::move(benchmark);
    out.months.reserve(std::size_t(out.days.size()));
    for (const QDate& d : out.days)
        out.months.push_back(d.year() * 100 + d.month());
    appendJsonMoneyList(out.benchmarkText, out.benchmark);
    return out;
}

// Simulates one code. On each calendar day it moves to that day's bar, tries the buy rule when
// flat, then the sale rules when holding, and values the account at the last close. Trades happen
// at the close of the day whose rule holds. It returns false with nothing appended if the code has
// no bar in the range or the calendar is empty. The calendar must match the setup's dates and
// capital.
bool devBacktestRow(const DevBacktestSetup& setup, const DevRuleData& data, const DevBacktestDays& calendar, std::string& out,
                    bool fractionalCount)
{
    const QList<DevBar>& bars = data.source().bars;
    const QList<QDate>& days = calendar.days;
    const auto byDate = [](const DevBar& b, const QDate& d) { return b.date < d; };
    // from and to bound the range within all bars, which must ascend by date. They stay indexes
    // into the full list, as the rules take them that way.
    const int from = int(std::lower_bound(bars.cbegin(), bars.cend(), setup.start, byDate) - bars.cbegin());
    const int to = int(std::upper_bound(bars.cbegin() + from, bars.cend(), setup.end,
                                        [](const QDate& d, const DevBar& b) { return d < b.date; })
                       - bars.cbegin()); // one past the last
    if (to <= from || days.isEmpty())
        return false;

    const std::shared_ptr<const DevSeries>& series = data.source().series;
    const QString code = series ? series->code : QString();
    const DevSecurityKind kind = series ? series->kind : DevSecurityKind::Stock;
    const int limitPercent = devLimitPercent(code, series ? series->name : QString(), kind);
    const int decimals = kind == DevSecurityKind::Etf ? 3 : 2;

    const double capital = setup.initialCapital;
    double cash = capital;
    qint64 shares = 0;
    double cost = 0; // what the shares held cost, fees included
    // Index of the bar of the open buy, -1 while flat. It decides whether a sale is allowed that
    // day and is where the holding days start.
    int buyIndex = -1;
    // Stays 0 until the first bar; no shares are held by then, so the account is worth its cash.
    double lastClose = 0;
    double totalFee = 0, sumProfit = 0, winSum = 0, lossSum = 0, maxProfit = 0, maxLoss = 0;
    qint64 buys = 0, sells = 0, wins = 0, losses = 0, stopLosses = 0, fullDays = 0, emptyDays = 0;
    // The minimum starts at the top of the scale, so that the first day replaces it.
    double maxPosition = 0, minPosition = 100;
    std::string trades = "[";
    trades.reserve(32768);
    std::vector<double> net;
    net.reserve(std::size_t(days.size()));
    std::vector<std::pair<int, std::pair<double, double>>> months; // year * 100 + month → first and last value

    const std::string codeText = code.toStdString();
    // Built once for the row, not for each trade. The order of buy, stop loss, take profit and
    // sale must match the index that trade picks by the rule's address.
    const std::string reasonStarts[] = {reasonStart(setup.buy), reasonStart(setup.stopLoss), reasonStart(setup.takeProfit),
                                        reasonStart(setup.sell)};
    std::string created;
    // Appends one trade. It reads shares and sumProfit by reference, so both must be updated
    // before the call. The rule has to be one of the setup's own, as it is recognised by address.
    const auto trade = [&](const char* type, qint64 quantity, double price, double avgPrice, double profit, double fee,
                           const DevRule& rule, int index, const DevPosition& position, const DevRuleTrigger& trigger,
                           const QDate& day) {
        if (trades.size() > 1)
            trades += ',';
        created.clear();
        appendDate(created, day);
        created += " 15:00:00";
        ObjectText t(trades);
        t.text("code", codeText);
        t.text("type", type);
        t.integer("quantity", quantity);
        t.number("price", price);
        t.integer("hold", shares);
        t.text("created", created);
        t.text("hour", "15:00");
        // Keeps five decimals: 12.3456789 becomes 12345.68 and then 12.34568.
        t.number("avgPrice", money(avgPrice * 1000) / 1000);
        t.money("profit", money(profit));
        t.money("fee", money(fee));
        t.money("earnings", money(profit));
        t.money("sumEarnings", money(sumProfit));
        t.integer("canUse", setup.t0 ? shares : qint64(0));
        appendConditions(t.key("conditions"), reasonStarts[&rule == &setup.buy ? 0 : &rule == &setup.stopLoss ? 1 : &rule == &setup.takeProfit ? 2 : 3],
                         rule, data, index, position, trigger);
    };

    // A rule that reads no position value is run over the whole range at once; the run of one
    // day then tells only what made it true.
    const auto over = [&](const DevRule& rule) { return rule.readsPosition() ? std::vector<char>() : rule.holdsOver(data, from, to); };
    // What made the rule true is read only on the days it is: most days it is not.
    const auto holdsOn = [&](const DevRule& rule, const std::vector<char>& where, int index, const DevPosition& p, DevRuleTrigger* t) {
        // The flags start at the range's first bar, hence index - from. An empty list means the
        // rule reads the position and has to be run for the day.
        return (where.empty() || where[std::size_t(index - from)]) && rule.holds(data, index, p) && rule.holds(data, index, p, t);
    };
    const std::vector<char> buyOver = over(setup.buy);
    // The order is the priority: if stop loss and take profit hold on the same day, the stop loss
    // sells.
    const Sale saleRules[] = {{&setup.stopLoss, setup.slPercent, "SL", over(setup.stopLoss)},
                              {&setup.takeProfit, setup.tpPercent, "TP", over(setup.takeProfit)},
                              {&setup.sell, setup.sellPercent, "S", over(setup.sell)}};
    int i = from;
    for (qsizetype j = 0; j < days.size(); ++j) {
        const QDate& day = days[j];
        while (i < to && data.bar(i).date < day)
            ++i;
        // A day without a bar: before the listing the share is cash, later the last close holds.
        if (i < to && data.bar(i).date == day) {
            const DevBar& bar = data.bar(i);
            const double close = bar.close;
            lastClose = close;
            // Reads the holding as it is at the moment of the call, so it is asked again after a
            // buy. A cost of 10.00 and a close of 10.50 give a ratio of 5, in percent, and the
            // holding days count bars, not calendar days.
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
            if (shares == 0 && close > 0) {
                const DevPosition flat = position();
                if (holdsOn(setup.buy, buyOver, i, flat, &trigger) && !devClosesAtLimit(bar.prevClose, close, limitPercent, decimals, true)) {
                    // The percentage is of the starting capital, not of the present value; after
                    // losses the cash left is the cap.
                    const double budget = std::min(cash, capital * setup.buyPercent / 100);
                    // Whole lots of 100 shares with the fee counted in. A budget of 50000 at 12.34
                    // with a fee rate of 0.001 pays for 4047.8 shares, so 40 lots or 4000 shares
                    // are bought.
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
                        // flat is the position the rule was judged on, not the one just bought.
                        trade("B", quantity, close, cost / double(shares), 0, fee, setup.buy, i, flat, trigger, day);
                    }
                }
            }
            // Shares bought today can be sold today only with t0. This is no else branch, so with
            // t0 a buy and a sale can share one bar.
            if (shares > 0 && (i != buyIndex || setup.t0)) {
                const DevPosition held = position();
                for (const Sale& sale : saleRules) {
                    if (!holdsOn(*sale.rule, sale.over, i, held, &trigger))
                        continue;
                    // Leaves the loop instead of trying the next rule, since every rule would sell
                    // at this same close.
                    if (devClosesAtLimit(bar.prevClose, close, limitPercent, decimals, false))
                        break;
                    // Rounds down to whole lots: 25 percent of 500 shares is 125, so 100 are sold.
                    qint64 quantity = qint64(std::floor(double(shares) * std::clamp(sale.percent, 0.0, 100.0) / 100 / 100)) * 100;
                    if (quantity > 0 && shares - quantity < 100)
                        quantity = shares;
                    // Half of a single lot rounds to none. No trade is recorded then, yet the rule
                    // still ends the day's search.
                    if (quantity > 0) {
                        // The average includes the buy fee, so the profit is net of both fees.
                        // 1000 shares bought at 10 with a fee of 10 average 10.01; sold at 11 with
                        // a fee of 11 they bring 10989 - 10010 = 979.
                        const double avg = cost / double(shares);
                        const double fee = money(double(quantity) * close * setup.sellFee);
                        const double proceeds = double(quantity) * close - fee;
                        const double profit = proceeds - avg * double(quantity);
                        cash += proceeds;
                        // Takes out the sold part at the average, which leaves the average of the
                        // rest as it was.
                        cost -= avg * double(quantity);
                        shares -= quantity;
                        if (shares == 0) {
                            // The subtraction can leave a tiny remainder, which must not enter the
                            // cost of the next buy.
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
                            // A profit of exactly 0 counts here too, and adds nothing to lossSum.
                            ++losses;
                            lossSum += -profit;
                        }
                        // The first sale sets both, so if all sales lose, the best one is reported
                        // as the loss it was and not as the initial 0.
                        maxProfit = sells == 1 ? profit : std::max(maxProfit, profit);
                        maxLoss = sells == 1 ? profit : std::min(maxLoss, profit);
                        if (sale.rule == &setup.stopLoss)
                            ++stopLosses;
                        trade(sale.type, quantity, close, avg, profit, fee, *sale.rule, i, held, trigger, day);
                    }
                    break; // the first rule that holds decides the day
                }
            }
        }
        // Runs for every calendar day, with or without a bar, so net has one value for each day,
        // in line with the benchmark.
        const double value = money(cash + double(shares) * lastClose);
        net.push_back(value);
        const double positionPercent = value > 0 && shares > 0 ? double(shares) * lastClose / value * 100 : 0;
        maxPosition = std::max(maxPosition, positionPercent);
        minPosition = std::min(minPosition, positionPercent);
        (shares > 0 ? fullDays : emptyDays) += 1;
        const int month = calendar.months[std::size_t(j)];
        // A month opens with the value of the day before it, so its change includes its own first
        // day; the first month opens with the capital. net already holds today's value, so
        // yesterday's is the one before the last.
        if (months.empty() || months.back().first != month)
            months.push_back({month, {net.size() > 1 ? net[net.size() - 2] : capital, value}});
        else
            months.back().second.second = value;
    }
    trades += ']';

    const double finalValue = net.back();
    const qint64 spanDays = days.first().daysTo(days.last());
    const double growth = capital > 0 ? finalValue / capital : 1;
    // Scales the growth to 365 calendar days: 10 percent in 73 days is 1.1 to the fifth power, or
    // 61.05 percent. A range of one day has no span and gives 0.
    const double annualized = spanDays > 0 && growth > 0 ? (std::pow(growth, 365.0 / double(spanDays)) - 1) * 100 : 0;
    double maxValue = net.front(), minValue = net.front();
    for (double v : net) {
        maxValue = std::max(maxValue, v);
        minValue = std::min(minValue, v);
    }

    // The first write to out; the checks that return false lie before it. The closing brace
    // follows when r is destroyed on return.
    ObjectText r(out);
    r.integer("sid", setup.sid);
    r.text("code", codeText);
    r.text("name", series ? series->name.toStdString() : std::string());
    r.money("totalFee", money(totalFee));
    if (fractionalCount)
        r.number("transactionCount", double(buys + sells));
    else
        r.integer("transactionCount", buys + sells);
    r.integer("sellCount", sells);
    r.integer("success", wins);
    r.integer("fail", losses);
    r.integer("buyCount", buys);
    r.integer("stopLessCount", stopLosses);
    // Two wins in three sales give 6667 after rounding, then 66.67.
    r.number("winningRate", sells > 0 ? std::round(double(wins) / double(sells) * 10000) / 100 : 0);
    // Average win over average loss: 300 against 200 gives 1.5. If every losing sale ended at
    // exactly 0, lossSum is 0 and the ratio is reported as 0.
    r.number("rewardRatio", wins > 0 && losses > 0 && lossSum > 0 ? std::round(winSum / double(wins) / (lossSum / double(losses)) * 100) / 100 : 0);
    r.number("totalReturnRate", capital > 0 ? std::round((finalValue / capital - 1) * 10000) / 100 : 0);
    appendJsonMoneyList(r.key("netValues"), net);
    r.key("benchmarkValues") += calendar.benchmarkText;
    r.key("data") += trades;
    r.number("maxDrawdown", std::round(maxDrawdownPercent(net) * 100) / 100);
    r.money("maxSingleProfit", money(maxProfit));
    r.money("maxSingleLoss", money(maxLoss));
    r.number("annualizedReturn", std::round(finiteOrZero(annualized) * 100) / 100);
    r.number("sharpeRatio", std::round(finiteOrZero(sharpeRatio(net)) * 100) / 100);
    r.money("expectedValue", sells > 0 ? money(sumProfit / double(sells)) : 0);
    r.money("sumEarnings", money(sumProfit));
    // Taken from the daily values, so this is negative if no day's value reached the capital.
    r.money("maxEarnings", money(maxValue - capital));
    r.money("minEarnings", money(minValue - capital));
    r.number("maxPosition", std::round(maxPosition * 100) / 100);
    r.number("minPosition", std::round(minPosition * 100) / 100);
    r.number("timingSuccRate", sells > 0 ? std::round(double(wins) / double(sells) * 10000) / 100 : 0);
    r.integer("timingSucc", wins);
    r.integer("timingFail", losses);
    r.integer("fullPositionDays", fullDays);
    r.integer("emptyPositionDays", emptyDays);
    // This is the output string itself, so no other field may be written until the map's brace is
    // closed.
    std::string& monthMap = r.key("monthMap");
    monthMap += '{';
    for (std::size_t m = 0; m < months.size(); ++m) {
        const auto& [month, values] = months[m];
        if (m > 0)
            monthMap += ',';
        const int y = month / 100, mm = month % 100;
        const char key[] = {'"', char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                            '-', char('0' + mm / 10), char('0' + mm % 10), '"', ':'};
        monthMap.append(key, sizeof key);
        appendJsonNumber(monthMap, values.first > 0 ? std::round((values.second / values.first - 1) * 10000) / 100 : 0);
    }
    monthMap += '}';
    return true;
}

namespace {

// What every row of a run shares, kept for the next run over the same days: a client asks for the
// same range again and again (each new strategy, each change of the stocks). Made again when the
// benchmark's bars are (the generator's cache emptied, another day).
std::shared_ptr<const DevBacktestDays> calendarOf(const DevBacktestSetup& setup, const QDate& today)
{
    struct Kept {
        QDate start, end, today;
        double capital = 0;
        // Holding the pointer keeps that series alive, so a newer one cannot appear at the same
        // address and pass for it.
        std::shared_ptr<const DevSeries> index;
        std::shared_ptr<const DevBacktestDays> days;
    };
    static Kept kept;
    std::shared_ptr<const DevSeries> index = devKline().series(kBenchmarkCode, today);
    if (kept.days && kept.start == setup.start && kept.end == setup.end && kept.today == today
        && kept.capital == setup.initialCapital && kept.index == index)
        return kept.days;
    QList<QDate> days = tradingDays(setup.start, setup.end, today);
    // An empty range leaves the kept calendar as it was and gives the caller an empty list.
    if (days.isEmpty())
        return nullptr;
    std::vector<double> benchmark = benchmarkSeries(days, setup.initialCapital, today);
    kept = Kept{setup.start, setup.end, today, setup.initialCapital, std::move(index),
                std::make_shared<const DevBacktestDays>(devBacktestDays(std::move(days), std::move(benchmark)))};
    return kept.days;
}

} // namespace

// Writes the rows in the order of the setup's codes. A code without data or without bars in the
// range leaves no trace, and a range without trading days gives [].
std::string devBacktestRows(const DevBacktestSetup& setup, const QDate& today, bool fractionalFirstCount)
{
    std::string out = "[";
    if (const std::shared_ptr<const DevBacktestDays> calendar = calendarOf(setup, today)) {
        // Two series of about 10 bytes a day and a few tens of kilobytes of trades a row.
        out.reserve(std::size_t(setup.codes.size()) * (std::size_t(calendar->days.size()) * 24 + 49152));
        for (const QString& code : setup.codes) {
            const std::shared_ptr<const DevRuleData> data = ruleDataOf(code, today);
            if (!data)
                continue;
            // Taken before the comma, so that cutting back to it removes the comma of a failed row
            // as well. A mark of 1 means just the bracket is there, so the fractional count goes
            // to the first row written, which need not be the first code.
            const std::size_t mark = out.size();
            if (mark > 1)
                out += ',';
            if (!devBacktestRow(setup, *data, *calendar, out, fractionalFirstCount && mark == 1))
                out.resize(mark);
        }
    }
    out += ']';
    return out;
}

} // namespace tavo::dev
