/*
 * Reads presets, which are loose JSON objects, for the import list and carries a chosen one into
 * the editor. PresetImportState::loadPresets fetches them and keeps those that presetUsable
 * accepts, while the small readers in between supply sample stocks, tags, codes and the toast
 * text. EditorStateBase::applyPreset then overwrites the editor's name, trees, stock codes, fees
 * and percentages. It does not call presetUsable itself and falls back to defaults for missing
 * numbers.
 */
#include "strategy/editor/preset_import.h"

#include "base/json_reader.h"
#include "base/toast.h"
#include "platform/logger.h"
#include "strategy/editor/strategy_editor_state.h"
#include "text/localization.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kPresetTag = QStringLiteral("PresetImport");

QString presetFirstText(const JsonReader& r, const char* key, const char* fallback)
{
    // The first key that is found decides: if its value cannot be read as text the result is
    // empty, and the fallback key is not tried.
    if (const Json* v = r.find(key))
        return json::asText(*v).value_or(QString());
    if (const Json* v = r.find(fallback))
        return json::asText(*v).value_or(QString());
    return {};
}

QStringList presetPieces(const QString& text, const QRegularExpression& separators)
{
    QStringList out;
    for (const QString& piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

} // namespace

QList<PresetSampleStock> presetSampleStocks(const Json& preset)
{
    const JsonReader r(preset);
    const QString names = presetFirstText(r, "stockNames", "stockName").trimmed();
    const QString codes = presetFirstText(r, "codes", "code").trimmed();
    if (names.isEmpty() && codes.isEmpty())
        return {};
    static const QRegularExpression kCardSeparators(QStringLiteral("[,，、\\s]+"));
    const QStringList n = presetPieces(names, kCardSeparators);
    const QStringList c = presetPieces(codes, kCardSeparators);
    QList<PresetSampleStock> out;
    // Names and codes are paired by position up to the longer list; value(i) gives an empty string
    // past the end. Names A,B with the single code 1 give A with 1 and B without a code.
    for (qsizetype i = 0; i < std::max(n.size(), c.size()); ++i)
        out.append({n.value(i), c.value(i)});
    return out;
}

QString presetSampleChipText(const PresetSampleStock& stock)
{
    if (!stock.name.isEmpty() && !stock.code.isEmpty())
        return localizeName(stock.name) + QLatin1Char(' ') + stock.code;
    return stock.name.isEmpty() ? stock.code : localizeName(stock.name);
}

QStringList presetTags(const Json& preset)
{
    QStringList out;
    if (const Json* tags = JsonReader(preset).array("tags"))
        for (const Json& t : *tags)
            if (t.is_string())
                out << json::qs(t.get<std::string>());
    return out;
}

std::optional<QString> presetStockCodes(const Json& preset)
{
    const JsonReader r(preset);
    for (const char* key : {"codes", "code"})
        if (const Json* v = r.find(key))
            return json::asText(*v).value_or(QString());
    return std::nullopt;
}

QString presetImportToast(const Json& preset)
{
    const JsonReader r(preset);
    QString text = localizeText(QStringLiteral("成功导入")) + QStringLiteral(": ") + r.stringOr("name");
    // Splits at commas only, unlike the cards, so a name containing a blank stays whole in the
    // toast.
    static const QRegularExpression kToastSeparators(QStringLiteral("[,，]+"));
    const QStringList names = presetPieces(presetFirstText(r, "stockNames", "stockName"), kToastSeparators);
    if (!names.isEmpty())
        text += QStringLiteral(" (") + localizeText(QStringLiteral("已关联示例标的")) + QLatin1Char(' ')
                + names.join(QStringLiteral(" · ")) + QLatin1Char(')');
    return text;
}

bool presetUsable(const Json& preset, QString* why)
{
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const JsonReader r(preset);
    // Tested first because the reads below look up keys. The reason is written only when the
    // caller passed a place for it.
    if (!r.isObject())
        return fail(QStringLiteral("not an object"));
    for (const char* key : {"name", "desc"})
        if (!r.string(key))
            return fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    for (RuleSet set : kRuleSets) {
        // A tree that is not found passes, as applyPreset can do without it; one of another type
        // rejects the whole preset.
        const Json* tree = r.find(ruleSetMetaKey(set));
        if (tree && !tree->is_object())
            return fail(QStringLiteral("\"%1\" is neither an object nor null").arg(QLatin1String(ruleSetMetaKey(set))));
    }
    return true;
}

PresetImportState::PresetImportState(StrategyService service, QObject* parent) : QObject(parent), m_service(std::move(service))
{
}

void PresetImportState::loadPresets()
{
    m_loading = true;
    m_error.reset();
    // Numbers each request so that only the latest is answered: after two quick calls the first
    // answer carries 1 while m_generation is 2, and it is dropped.
    const int generation = ++m_generation;
    Q_EMIT changed();
    QPointer<PresetImportState> self(this);
    m_service.fetchPresets(this, [self, generation](std::optional<QList<Json>> answer) {
        // self is tested first, as the state may be gone when the answer arrives.
        if (!self || generation != self->m_generation)
            return;
        self->m_loading = false;
        if (!answer) {
            self->m_error = localizeText(QStringLiteral("加载失败，请检查网络连接"));
            // After a failure the earlier list goes too, so the error does not stand beside
            // presets of a previous load.
            self->m_presets.clear();
        } else {
            QList<Json> shown;
            // One bad preset is logged, cut to 200 characters, and left out; the others are still
            // shown.
            for (const Json& p : std::as_const(*answer)) {
                QString why;
                if (presetUsable(p, &why))
                    shown.append(p);
                else
                    Log::warning(kPresetTag, QStringLiteral("预设已略过 (") + why + QStringLiteral("): ") + json::dump(p).left(200));
            }
            self->m_presets = std::move(shown);
        }
        Q_EMIT self->changed();
    });
}

// The import handler of both layouts, in one update of the editor.
void EditorStateBase::applyPreset(const Json& preset)
{
    const JsonReader r(preset);
    name = r.stringOr("name");
    // Read as a stored strategy is: a missing or null tree is the set's empty root, a top node
    // that is one condition becomes the only row of that root.
    Json meta = Json::object();
    for (RuleSet set : kRuleSets)
        if (const Json* tree = r.find(ruleSetMetaKey(set)))
            meta[ruleSetMetaKey(set)] = *tree;
    // The record carries the editor's own strategyId, so importing changes the contents of the
    // strategy being edited and not which strategy it is.
    const EditorTreesLoad load = loadEditorRuleTrees(StrategyRecord(strategyId, QString(), name).withUiMeta(std::move(meta)));
    if (load.unreadable)
        showWarningToast(localizeText(unreadableTreesWarning()));
    // Assigned even after the warning, so the editor takes whatever trees the load returned.
    trees = load.loaded.trees;
    exitRulesExpanded.reset();
    importedStockCodes = presetStockCodes(preset);
    const auto number = [&r](const char* key, double fallback) {
        // A missing value and one that is no number both give the fallback, so nothing from the
        // editor's earlier settings survives the import.
        const Json* v = r.find(key);
        return v ? json::asNumber(*v).value_or(fallback) : fallback;
    };
    buyFee = number("buyFee", 0.0003);
    sellFee = number("sellFee", 0.0013);
    buyPercent = number("buyPercent", 100);
    sellPercent = number("sellPercent", 100);
    tpPercent = number("tpPercent", 100);
    slPercent = number("slPercent", 100);
    // Sent once, after the last field is set, so listeners do not see a half-applied preset.
    Q_EMIT changed();
    showSuccessToast(presetImportToast(preset));
}

} // namespace tavo
