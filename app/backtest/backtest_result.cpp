/*
 * Reads the JSON of one stock's answer into plain structs, checking the kind of each known key on
 * the way. Small typed readers share one rule: an absent or null key gives the default, and a
 * present value of another kind goes to wrongKind, which throws. The result parser calls the trade
 * parser for each trade and that calls the condition parser, so an exception from the innermost
 * level leaves all of them and no partly filled result gets out.
 */
#include "backtest/backtest_result.h"

#include "base/json_reader.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Declared as not returning, which lets the readers below end in this call without a return value.
// The message names the key and the expected kind.
[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw BacktestFormatError(QStringLiteral("回测结果格式不正确：%1 应为%2")
                                  .arg(QString::fromLatin1(key), QString::fromUtf8(expected))
                                  .toStdString());
}

// Present and not null.
const Json* present(const Json& map, const char* key)
{
    // The pointer refers into the map and is valid only as long as the map is.
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

void requireObject(const Json& map, const char* what)
{
    if (!map.is_object())
        wrongKind(what, "对象");
}

// A JSON integer only: 3.0 is a number with a fraction part written, not a whole value.
std::int64_t whole(const Json& map, const char* key, std::int64_t fallback = 0)
{
    const Json* v = present(map, key);
    if (!v)
        return fallback;
    // The library counts unsigned values as integers too. One above INT64_MAX, such as
    // 9223372036854775808, would turn negative in the conversion, so it is refused like a wrong
    // kind.
    if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
        return v->get<std::int64_t>();
    wrongKind(key, "整数");
}

double decimal(const Json& map, const char* key, double fallback = 0)
{
    const Json* v = present(map, key);
    if (!v)
        return fallback;
    // Integers are accepted here as well: a written 3 is read as 3.0.
    if (v->is_number())
        return v->get<double>();
    wrongKind(key, "数字");
}

QString resultText(const Json& map, const char* key)
{
    const Json* v = present(map, key);
    if (!v)
        return {};
    if (v->is_string())
        return json::qs(v->get_ref<const std::string&>());
    wrongKind(key, "文本");
}

QList<double> decimals(const Json& map, const char* key)
{
    const Json* v = present(map, key);
    if (!v)
        return {};
    if (!v->is_array())
        wrongKind(key, "数字列表");
    QList<double> out;
    out.reserve(qsizetype(v->size()));
    for (const Json& e : *v) {
        // A null element is an error, unlike a null list: skipping it would shift the later points
        // of the curve against their dates.
        if (!e.is_number())
            wrongKind(key, "数字列表");
        out.append(e.get<double>());
    }
    return out;
}

// Reads a list of objects through the given parser, keeping the order. An element that is not an
// object is reported under the list's key, while an error inside an element names the inner key.
template <class T, class Parse>
QList<T> objects(const Json& map, const char* key, Parse parse)
{
    const Json* v = present(map, key);
    if (!v)
        return {};
    if (!v->is_array())
        wrongKind(key, "对象列表");
    QList<T> out;
    out.reserve(qsizetype(v->size()));
    for (const Json& e : *v) {
        if (!e.is_object())
            wrongKind(key, "对象列表");
        out.append(parse(e));
    }
    return out;
}

// Checks a value that is not kept; null and absent both pass.
void objectOrNull(const Json& map, const char* key)
{
    const Json* v = present(map, key);
    if (v && !v->is_object())
        wrongKind(key, "对象");
}

} // namespace

TradeConditionValue parseTradeCondition(const Json& map)
{
    requireObject(map, "conditions");
    TradeConditionValue c;
    c.desc = resultText(map, "desc");
    c.result = decimal(map, "result");
    // Stored as op because operator is a reserved word in C++.
    c.op = resultText(map, "operator");
    c.executeValue = decimal(map, "executeValue");
    return c;
}

BacktestTrade parseBacktestTrade(const Json& map)
{
    requireObject(map, "data");
    BacktestTrade t;
    t.type = resultText(map, "type");
    t.quantity = whole(map, "quantity");
    t.price = decimal(map, "price");
    t.hold = whole(map, "hold");
    t.created = resultText(map, "created");
    t.avgPrice = decimal(map, "avgPrice");
    t.profit = decimal(map, "profit");
    t.conditions = objects<TradeConditionValue>(map, "conditions", parseTradeCondition);
    // Checked for their kind, not kept.
    resultText(map, "code");
    // The return values are dropped on purpose; the calls are here for the exception they throw.
    resultText(map, "hour");
    decimal(map, "fee");
    decimal(map, "earnings");
    decimal(map, "sumEarnings");
    whole(map, "canUse");
    return t;
}

BacktestResult parseBacktestResult(const Json& map)
{
    requireObject(map, "result");
    BacktestResult r;
    r.totalFee = decimal(map, "totalFee");
    r.transactionCount = whole(map, "transactionCount");
    r.sellCount = whole(map, "sellCount");
    r.success = whole(map, "success");
    r.winningRate = decimal(map, "winningRate");
    r.rewardRatio = decimal(map, "rewardRatio");
    r.totalReturnRate = decimal(map, "totalReturnRate");
    r.netValues = decimals(map, "netValues");
    r.benchmarkValues = decimals(map, "benchmarkValues");
    // One malformed trade or condition fails the whole stock's result, since the exception is not
    // caught here.
    r.data = objects<BacktestTrade>(map, "data", parseBacktestTrade);
    r.maxDrawdown = decimal(map, "maxDrawdown");
    r.maxSingleProfit = decimal(map, "maxSingleProfit");
    r.maxSingleLoss = decimal(map, "maxSingleLoss");
    r.annualizedReturn = decimal(map, "annualizedReturn");
    r.sharpeRatio = decimal(map, "sharpeRatio");
    r.expectedValue = decimal(map, "expectedValue");
    // Checked for their kind, not kept.
    whole(map, "sid");
    resultText(map, "code");
    resultText(map, "name");
    // These keys still matter to the outcome: text in maxEarnings rejects the result although
    // nothing reads the number afterwards.
    for (const char* key : {"sumEarnings", "maxEarnings", "minEarnings", "maxPosition", "minPosition", "timingSuccRate"})
        decimal(map, key);
    for (const char* key : {"buyCount", "stopLessCount", "timingSucc", "timingFail", "fullPositionDays", "emptyPositionDays", "fail"})
        whole(map, key);
    objectOrNull(map, "monthMap");
    return r;
}

} // namespace tavo
