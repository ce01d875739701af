/*
 * Keeps the strategy vocabulary in one state shared by the whole process and lays received schemas
 * over it. The component, alias, force-value and rule tables are optional there: a getter returns
 * the stored table when there is one and the built-in table otherwise, so reads work before any
 * schema arrives. applyStrategySchema goes through a document section by section and stores usable
 * results through the setters. Replacing the components also raises a revision number, which tells
 * tables derived from the catalogue to rebuild.
 */
#include "strategy/model/strategy_schema.h"

#include "base/json_reader.h"

#include <QStringList>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// An unset optional means that nothing was supplied. That differs from a supplied but empty table,
// which hides the built-in one.
struct SchemaState {
    int maxShift = kDefaultMaxSupportedShift;
    std::optional<QList<StrategyComponent>> components;
    std::optional<QMap<QString, IndicatorAlias>> aliases;
    std::optional<QSet<QString>> forceValues;
    std::optional<QList<Json>> presets;
    std::optional<SemanticRules> rules;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
SchemaState& state()
{
    static SchemaState s;
    return s;
}

// Counts replacements of the catalogue; survives resets so a cache never mistakes one for another.
quint64& componentsRevisionCounter()
{
    static quint64 revision = 0;
    return revision;
}

// A list element or object value as trimmed text: texts and numbers; nothing for other kinds.
QString elementText(const Json& v)
{
    return json::asText(v).value_or(QString()).trimmed();
}

// Blank entries and entries that are neither text nor number are dropped, and repeats collapse
// after trimming: ["MA5", " MA5 ", ""] gives one value, MA5.
QSet<QString> textSet(const Json& list)
{
    QSet<QString> out;
    for (const Json& e : list) {
        const QString t = elementText(e);
        if (!t.isEmpty())
            out.insert(t);
    }
    return out;
}

} // namespace

const QMap<QString, IndicatorAlias>& builtInIndicatorAliases()
{
    // Several spellings may lead to one target: MA_Vol5 and VOLUME5 both become VolMA5, RSI and
    // RSI6 both become RSI1.
    static const QMap<QString, IndicatorAlias> table = {
        {QStringLiteral("DIF"), {QStringLiteral("DIFF"), QStringLiteral("DIFF")}},
        {QStringLiteral("Vol"), {QStringLiteral("Volume"), QStringLiteral("成交量")}},
        {QStringLiteral("MA_Vol5"), {QStringLiteral("VolMA5"), QStringLiteral("5日均量")}},
        {QStringLiteral("VOLUME5"), {QStringLiteral("VolMA5"), QStringLiteral("5日均量")}},
        {QStringLiteral("MA_Vol10"), {QStringLiteral("VolMA10"), QStringLiteral("10日均量")}},
        {QStringLiteral("VOLUME10"), {QStringLiteral("VolMA10"), QStringLiteral("10日均量")}},
        {QStringLiteral("RSI"), {QStringLiteral("RSI1"), QStringLiteral("RSI(6)")}},
        {QStringLiteral("RSI6"), {QStringLiteral("RSI1"), QStringLiteral("RSI(6)")}},
        {QStringLiteral("RSI12"), {QStringLiteral("RSI2"), QStringLiteral("RSI(12)")}},
        {QStringLiteral("RSI24"), {QStringLiteral("RSI3"), QStringLiteral("RSI(24)")}},
    };
    return table;
}

const QSet<QString>& builtInForceIndicatorValues()
{
    static const QSet<QString> set = {QStringLiteral("RuntimeProfitRatio"), QStringLiteral("RuntimeCostPrice"),
                                      QStringLiteral("RuntimeHoldQty"), QStringLiteral("RuntimeHoldDays")};
    return set;
}

SemanticRules SemanticRules::defaults()
{
    SemanticRules r;
    for (const char* code : {"Volume", "VolumeR", "Tun", "Ampl", "VolMA5", "VolMA10", "Close", "Open", "High", "Low", "MA5",
                             "MA10", "MA20", "MA30", "MA60", "MA90", "MA120", "MA250"})
        r.nonNegativeIndicators.insert(QString::fromLatin1(code));
    for (const char* code : {"RSI1", "RSI2", "RSI3"})
        r.boundedIndicators.insert(QString::fromLatin1(code), IndicatorBound{0, 100, QStringLiteral("RSI")});
    return r;
}

// Starts from the defaults and overwrites what the object holds. A given list replaces its default
// set and is not merged with it, so an empty "nonNegativeIndicators" leaves no indicator in that
// set.
SemanticRules SemanticRules::fromJson(const Json& object)
{
    const JsonReader r(object);
    SemanticRules out = defaults();
    out.enabled = strategy_json::boolean(r, "enabled").value_or(true);
    out.checkStopLossDirection = strategy_json::boolean(r, "checkStopLossDirection").value_or(true);
    out.checkTakeProfitDirection = strategy_json::boolean(r, "checkTakeProfitDirection").value_or(true);
    if (const Json* list = r.array("nonNegativeIndicators"))
        out.nonNegativeIndicators = textSet(*list);
    if (const Json* list = r.array("exemptIndicators"))
        out.exemptIndicators = textSet(*list);
    if (const Json* bounds = r.object("boundedIndicators")) {
        QMap<QString, IndicatorBound> map;
        for (auto it = bounds->begin(); it != bounds->end(); ++it) {
            const QString key = json::qs(it.key()).trimmed();
            if (key.isEmpty() || !it.value().is_object())
                continue;
            const JsonReader b(it.value());
            // Missing parts are filled in one by one: {"RSI1": {"max": 90}} gives the range 0 to
            // 90 under the name RSI1, the key standing in for the absent name.
            IndicatorBound bound;
            bound.min = b.number("min").value_or(0);
            bound.max = b.number("max").value_or(100);
            const QString name = b.string("name").value_or(QString()).trimmed();
            bound.name = name.isEmpty() ? key : name;
            map.insert(key, bound);
        }
        // Replaces the whole default map, even when no entry was usable; an empty object thus
        // removes the default RSI bounds.
        out.boundedIndicators = std::move(map);
    }
    return out;
}

int StrategySchema::maxSupportedShift() { return state().maxShift; }

const QList<StrategyComponent>& StrategySchema::components()
{
    return state().components ? *state().components : builtInComponents();
}

const QMap<QString, IndicatorAlias>& StrategySchema::indicatorAliases()
{
    return state().aliases ? *state().aliases : builtInIndicatorAliases();
}

const QSet<QString>& StrategySchema::forceIndicatorValues()
{
    return state().forceValues ? *state().forceValues : builtInForceIndicatorValues();
}

// No built-in table stands behind the presets, so the optional itself is returned and the caller
// deals with its absence.
const std::optional<QList<Json>>& StrategySchema::presetCombinations() { return state().presets; }

const SemanticRules& StrategySchema::semanticRules()
{
    static const SemanticRules fallback = SemanticRules::defaults();
    return state().rules ? *state().rules : fallback;
}

// The pointer leads into the catalogue in force, so it must not be kept across setComponents or
// resetForTests.
const StrategyComponent* StrategySchema::findByValue(const QString& value)
{
    for (const StrategyComponent& c : components())
        if (c.value == value)
            return &c;
    return nullptr;
}

bool StrategySchema::isCatalogueIndicator(const QString& value)
{
    // Asked for every constant of every tree a list reads: the catalogue's indicator codes in a
    // set, made again when another catalogue comes into force. Per thread, as readers on other
    // threads keep their own.
    struct Codes {
        bool built = false;
        quint64 revision = 0;
        QSet<QString> values;
    };
    thread_local Codes codes;
    // The built flag is needed because both revisions start at 0: without it, a first call before
    // any replacement would take the empty set for an up-to-date one.
    if (!codes.built || codes.revision != componentsRevision()) {
        codes.values.clear();
        for (const StrategyComponent& c : components())
            if (c.type == ComponentType::Indicator)
                codes.values.insert(c.value);
        codes.revision = componentsRevision();
        codes.built = true;
    }
    return codes.values.contains(value);
}

void StrategySchema::setMaxSupportedShift(int value) { state().maxShift = value; }
// The revision must rise with every replacement, or isCatalogueIndicator would go on answering
// from the codes of the previous catalogue.
void StrategySchema::setComponents(QList<StrategyComponent> components)
{
    state().components = std::move(components);
    ++componentsRevisionCounter();
}
void StrategySchema::setIndicatorAliases(QMap<QString, IndicatorAlias> aliases) { state().aliases = std::move(aliases); }
void StrategySchema::setForceIndicatorValues(QSet<QString> values) { state().forceValues = std::move(values); }
void StrategySchema::setPresetCombinations(QList<Json> presets) { state().presets = std::move(presets); }
void StrategySchema::setSemanticRules(SemanticRules rules) { state().rules = std::move(rules); }
// Dropping the stored tables brings the built-in ones back. The revision goes up here too and is
// not set to zero, so a set of codes cached before the reset is rebuilt.
void StrategySchema::resetForTests()
{
    state() = SchemaState{};
    ++componentsRevisionCounter();
}

quint64 StrategySchema::componentsRevision() { return componentsRevisionCounter(); }

// Each section is stored as soon as it has been read, in the order written here. A flag of the
// wrong type in "semanticRules", the last section, therefore throws after the other sections have
// taken effect. Sections that are absent or yield nothing usable leave their table alone.
bool applyStrategySchema(const Json& schema)
{
    if (!schema.is_object())
        return false;
    const JsonReader r(schema);
    bool applied = false;

    // The value is not kept; the call only makes a version that is not text throw before anything
    // has been applied.
    strategy_json::text(r, "version");

    if (const auto n = strategy_json::number(r, "maxSupportedShift")) {
        // The fraction is cut off before the range test, so 0.9 becomes 0 and is ignored. A number
        // out of range keeps the limit in force and does not raise an error.
        const double t = std::trunc(*n);
        if (t >= 1 && t <= kMaxShiftLimit) {
            StrategySchema::setMaxSupportedShift(int(t));
            applied = true;
        }
    }

    if (const Json* list = r.array("components"); list && !list->empty()) {
        QList<StrategyComponent> parsed;
        for (const Json& e : *list) {
            if (!e.is_object())
                continue;
            // An entry with an empty id or value is skipped, whereas an error thrown by fromJson
            // leaves the function before setComponents, and the catalogue in force stays as it
            // was.
            StrategyComponent c = StrategyComponent::fromJson(e);
            if (!c.id.isEmpty() && !c.value.isEmpty())
                parsed.append(std::move(c));
        }
        // A list without one usable entry must not empty the catalogue, so it counts as not
        // supplied.
        if (!parsed.isEmpty()) {
            StrategySchema::setComponents(std::move(parsed));
            applied = true;
        }
    }

    if (const Json* aliases = r.object("indicatorAliases")) {
        // Laid over the built-in aliases, not over those in force: aliases from an earlier schema
        // that this one does not repeat are gone, while the built-in ones stay unless redefined.
        QMap<QString, IndicatorAlias> table = builtInIndicatorAliases();
        for (auto it = aliases->begin(); it != aliases->end(); ++it) {
            const QString key = json::qs(it.key()).trimmed();
            if (key.isEmpty() || !it.value().is_object())
                continue;
            const JsonReader a(it.value());
            const Json* target = a.find("targetValue");
            const QString value = target ? elementText(*target) : QString();
            if (value.isEmpty())
                continue;
            // Without a label the target value serves as one: {"X": {"targetValue": "MA5"}} maps X
            // to MA5, labelled MA5.
            const Json* label = a.find("targetLabel");
            table.insert(key, IndicatorAlias{value, label ? elementText(*label) : value});
        }
        StrategySchema::setIndicatorAliases(std::move(table));
        applied = true;
    }

    if (const Json* list = r.array("forceIndicatorValues")) {
        // A schema can add to the built-in values but not remove any, and values added by an
        // earlier schema are not carried over.
        QSet<QString> set = builtInForceIndicatorValues();
        set.unite(textSet(*list));
        StrategySchema::setForceIndicatorValues(std::move(set));
        applied = true;
    }

    if (const Json* list = r.array("presetCombinations")) {
        QList<Json> presets;
        // Keeps the promise that each stored preset holds a "node" object; other elements are
        // passed over.
        for (const Json& e : *list)
            if (e.is_object() && JsonReader(e).object("node"))
                presets.append(e);
        if (!presets.isEmpty()) {
            StrategySchema::setPresetCombinations(std::move(presets));
            applied = true;
        }
    }

    if (const Json* rules = r.object("semanticRules")) {
        StrategySchema::setSemanticRules(SemanticRules::fromJson(*rules));
        applied = true;
    }
    return applied;
}

// Collects the distinct categories of indicator entries in catalogue order, then sorts them in two
// passes. With "均线", "X" and "价格与基础" found in that order, the first pass gives "价格与基础", "均线" and
// the second adds "X". Entries of other types and empty categories do not count.
QStringList indicatorCategories()
{
    static const QStringList fixed = {QStringLiteral("价格与基础"), QStringLiteral("均线"),        QStringLiteral("趋势"),
                                      QStringLiteral("KDJ&RSI&洗盘"), QStringLiteral("MACD"),      QStringLiteral("异动与倍量"),
                                      QStringLiteral("价值缺口(FVG)"), QStringLiteral("持仓与账户")};
    QStringList seen;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && !c.category.isEmpty() && !seen.contains(c.category))
            seen.append(c.category);
    QStringList out;
    for (const QString& f : fixed)
        if (seen.contains(f))
            out.append(f);
    for (const QString& s : seen)
        if (!fixed.contains(s))
            out.append(s);
    return out;
}

} // namespace tavo
