/*
 * Turns the values of the strategy editor into the record to be saved and covers the steps around
 * it: name length, backtest set-up, choice of the follow-up and reading of trial hits. The
 * functions keep no state and work only on their arguments. A save starts from the record that was
 * opened and overwrites just what the editor controls, in the record as well as in its JSON
 * metadata.
 */
#include "strategy/editor/strategy_save.h"

#include "base/json_reader.h"
#include "stocks/stock_data_service.h"
#include "text/formatters.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

constexpr double kDefaultBuyFee = 0.0003;
constexpr double kDefaultSellFee = 0.0013;
constexpr double kDefaultPercent = 100;

QString trimmedFormula(const LogicGroupPtr& root)
{
    // A missing tree and a tree whose formula is blank both end as an empty text, which is how the
    // callers recognise "no rule".
    return root ? root->toFormulaText().trimmed() : QString();
}

} // namespace

bool strategyNameTooLong(const QString& name)
{
    return name.toUcs4().size() > kMaxStrategyNameLength;
}

bool hasImportedStockCodes(const std::optional<QString>& codes)
{
    return codes && !codes->isEmpty();
}

StrategyRecord buildSaveRecord(const StrategySaveInput& in)
{
    const QString buy = trimmedFormula(in.trees.buy);
    const bool buyEmpty = buy.isEmpty();
    // Starting from a copy keeps the fields that are not assigned below.
    StrategyRecord r = in.edited;
    // An id below 1 means none was given, so the opened record's own id stays.
    r.sid = in.strategyId >= 1 ? in.strategyId : in.edited.sid;
    r.name = in.name;
    r.buyExpr = buy;
    r.sellExpr = trimmedFormula(in.trees.sell);
    r.stopLossesExpr = trimmedFormula(in.trees.stopLoss);
    r.takeProfitExpr = trimmedFormula(in.trees.takeProfit);
    // The array order is t0, tradeOn, on. Without it the three flags keep the opened record's
    // values.
    if (in.recordFlags) {
        r.t0 = (*in.recordFlags)[0];
        r.tradeOn = (*in.recordFlags)[1];
        r.on = (*in.recordFlags)[2];
    }
    r.radarOn = in.radarOn && !buyEmpty;
    r.type = 1;

    // Keys this editor does not know survive.
    Json meta = in.edited.uiMeta && in.edited.uiMeta->is_object() ? *in.edited.uiMeta : Json::object();
    for (RuleSet set : kRuleSets) {
        const LogicGroupPtr& root = in.trees.root(set);
        // A missing tree is written as an explicit null, so that an older tree under the same key
        // does not survive the copy.
        meta[ruleSetMetaKey(set)] = root ? root->toJson() : Json(nullptr);
    }
    meta["radarInterval"] = in.radarInterval;
    meta["pinnedToHome"] = in.pinnedToHome && !buyEmpty;
    // Without an import, fees and ratios already in the copied metadata are left alone; with one,
    // each missing setting is replaced by its default.
    if (hasImportedStockCodes(in.importedStockCodes)) {
        const ImportedTradingSettings& t = in.trading;
        meta["buyFee"] = t.buyFee.value_or(kDefaultBuyFee);
        meta["sellFee"] = t.sellFee.value_or(kDefaultSellFee);
        meta["buyPercent"] = t.buyPercent.value_or(kDefaultPercent);
        meta["sellPercent"] = t.sellPercent.value_or(kDefaultPercent);
        meta["tpPercent"] = t.tpPercent.value_or(kDefaultPercent);
        meta["slPercent"] = t.slPercent.value_or(kDefaultPercent);
    }
    return r.withUiMeta(std::move(meta));
}

QString backtestSetupText(const QString& stockCodes, const ImportedTradingSettings& t, const QDateTime& now)
{
    Json codes = Json::array();
    // "a, ,b" gives three entries, the middle one empty, and an empty text gives a single empty
    // entry.
    for (const QString& piece : stockCodes.split(QLatin1Char(',')))
        codes.push_back(json::ss(piece.trimmed()));
    Json m = Json::object();
    m["stockCodes"] = std::move(codes);
    m["capital"] = "200000";
    m["startDate"] = json::ss(StockDataService::formatCheckTime(now.addDays(-365)));
    m["endDate"] = json::ss(StockDataService::formatCheckTime(now));
    m["selectedPosition"] = 100;
    m["buyPercent"] = t.buyPercent.value_or(kDefaultPercent);
    m["sellPercent"] = t.sellPercent.value_or(kDefaultPercent);
    m["tpPercent"] = t.tpPercent.value_or(kDefaultPercent);
    m["slPercent"] = t.slPercent.value_or(kDefaultPercent);
    m["buyFee"] = t.buyFee.value_or(kDefaultBuyFee);
    m["sellFee"] = t.sellFee.value_or(kDefaultSellFee);
    return json::dump(m);
}

bool followUpIsBacktest(const QString& buyExpr, bool openedFromScreening, int exitRows)
{
    // With a buy formula and three exit rows the answer is true from the editor alone, but false
    // when it was opened from screening.
    return buyExpr.trimmed().isEmpty() || (!openedFromScreening && exitRows >= 1);
}

QList<TrialHit> trialHits(const Json& result)
{
    QList<TrialHit> out;
    const Json* list = JsonReader(result).array("list");
    // An answer without a "list" array gives no hits, the same as an empty list.
    if (!list)
        return out;
    for (const Json& e : *list) {
        const JsonReader r(e);
        if (!r.isObject())
            continue;
        TrialHit h;
        h.code = r.text("code").value_or(QString());
        h.name = r.text("name").value_or(QString());
        h.industry = r.text("industry").value_or(QString());
        h.inc = r.numberOrNumericText("inc").value_or(0);
        out << h;
    }
    return out;
}

QString trialChangeText(double inc)
{
    if (!isPrintableNumber(inc))
        return noNumberText();
    // The plus is chosen from the unrounded value, and zero gets none.
    return (inc > 0 ? QStringLiteral("+") : QString()) + formatFixed(inc, 2) + QLatin1Char('%');
}

} // namespace tavo
