#pragma once
// What a save of the strategy editor sends and stores, apart from the editor itself: the record
// built from the editor's values, the stored backtest set-up after a preset import, the rule that
// picks the follow-up after a save, and the hits of a trial scan as the result view reads them.
#include "base/json_fwd.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tavo {

inline constexpr int kMaxStrategyNameLength = 50;
inline constexpr const char* kDefaultStrategyName = "自定义选股策略";

// Counted in code points: a character outside the Basic Multilingual Plane counts once.
bool strategyNameTooLong(const QString& name);

// The trading settings a preset import brings; each may be missing.
struct ImportedTradingSettings {
    std::optional<double> buyFee, sellFee, buyPercent, sellPercent, tpPercent, slPercent;
};

// The editor's values a save turns into a record.
struct StrategySaveInput {
    StrategyRecord edited;     // the record the editor was opened with
    std::int64_t strategyId = 0;
    QString name;              // trimmed
    RuleTrees trees;
    bool radarOn = false;
    int radarInterval = 15;
    bool pinnedToHome = false;
    std::optional<QString> importedStockCodes;
    ImportedTradingSettings trading;
    // The canvas layout sends its own copies of t0, tradeOn and on.
    std::optional<std::array<bool, 3>> recordFlags;
};

// Present and not empty.
bool hasImportedStockCodes(const std::optional<QString>& codes);

// The record sent to the server: radar and pin off with an empty buy formula, uiMeta a copy of
// the old one with the trees, interval and pin set, and the fees and ratios only after an import.
// Throws FormulaTextError for a tree the formula writer refuses.
StrategyRecord buildSaveRecord(const StrategySaveInput& input);

// The stored backtest set-up's JSON text: codes split at every "," and trimmed (empty pieces
// stay), capital "200000", the last 365 days as local times without a zone, position 100, then the
// ratios (100 when missing) and fees (0.0003 and 0.0013 when missing).
QString backtestSetupText(const QString& stockCodes, const ImportedTradingSettings& trading, const QDateTime& now);

// Save-and-continue's follow-up (and the second save button's label): the backtest for a record
// without a buy formula, or outside a screening page when exit rows exist; else screening.
bool followUpIsBacktest(const QString& buyExpr, bool openedFromScreening, int exitRows);

// One hit of a trial scan as its result view shows it.
struct TrialHit {
    QString code;
    QString name;
    QString industry;
    double inc = 0; // percent
};

// The hits of a scan answer's "list", in order; entries that are not objects are skipped.
QList<TrialHit> trialHits(const Json& result);
// "+2.00%", "0.00%", "-1.50%".
QString trialChangeText(double inc);

} // namespace tavo
