#pragma once
// The strategy vocabulary in force: the server's strategy schema laid over the built-in tables.
// Every reader asks here and gets the built-in value for whatever no schema has supplied.
#include "base/json_fwd.h"
#include "strategy/model/builtin_catalogue.h"
#include "strategy/model/strategy_format_error.h"
#include "strategy/model/strategy_component.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace tavo {

struct IndicatorAlias {
    QString targetValue;
    QString targetLabel;
    bool operator==(const IndicatorAlias&) const = default;
};

struct IndicatorBound {
    double min = 0;
    double max = 100;
    QString name;
    bool operator==(const IndicatorBound&) const = default;
};

struct SemanticRules {
    bool enabled = true;
    bool checkStopLossDirection = true;
    bool checkTakeProfitDirection = true;
    QSet<QString> nonNegativeIndicators;
    QMap<QString, IndicatorBound> boundedIndicators;
    QSet<QString> exemptIndicators;

    static SemanticRules defaults();
    // Throws StrategyFormatError when a flag is not a boolean.
    static SemanticRules fromJson(const Json& object);
    bool operator==(const SemanticRules&) const = default;
};

// Before any schema: small enough for every server, and the offset chips 0..4 sit inside it.
inline constexpr int kDefaultMaxSupportedShift = 5;

class StrategySchema {
public:
    static int maxSupportedShift();
    static const QList<StrategyComponent>& components();
    // Changes whenever the catalogue is replaced, for tables derived from it.
    static int componentsRevision();
    static const QMap<QString, IndicatorAlias>& indicatorAliases();
    static const QSet<QString>& forceIndicatorValues();
    // The schema's preset objects (each holds a "node" object); nothing until a schema supplied some.
    static const std::optional<QList<Json>>& presetCombinations();
    static const SemanticRules& semanticRules();

    // The first catalogue entry with this runtime value; nullptr when none.
    static const StrategyComponent* findByValue(const QString& value);
    // Some indicator entry of the catalogue has exactly this runtime value.
    static bool isCatalogueIndicator(const QString& value);

    static void setMaxSupportedShift(int value);
    static void setComponents(QList<StrategyComponent> components);
    static void setIndicatorAliases(QMap<QString, IndicatorAlias> aliases);
    static void setForceIndicatorValues(QSet<QString> values);
    static void setPresetCombinations(QList<Json> presets);
    static void setSemanticRules(SemanticRules rules);

    // Back to the built-in tables (tests).
    static void resetForTests();
};

const QMap<QString, IndicatorAlias>& builtInIndicatorAliases();
const QSet<QString>& builtInForceIndicatorValues();

// Lays the schema object over the tables in force; true when at least one of the six values was
// applied. A key of the wrong type throws StrategyFormatError: what came before it stays applied.
bool applyStrategySchema(const Json& schema);

// The indicator categories: the fixed eight first (those present), then others as they appear.
QStringList indicatorCategories();

} // namespace tavo
