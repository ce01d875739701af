/*
 * Supplies the rule types offered for new rules and the lookups that describe existing ones. A
 * fixed table, built once, is combined with the list from AppConfigStore: the offer takes one
 * source or the other, while lookups search both. The index test and the label both start from
 * findReminderType and fall back to their own handling for keys found in neither list.
 */
#include "alerts/reminder_catalogue.h"

#include "config/app_config_store.h"
#include "text/localization.h"

#include <QStringList>

namespace tavo {

namespace {

// Builds one table row from positional arguments. The last two required flags are neighbouring
// bools, so swapping them compiles silently: allPeriods comes first, then indexOnly. The incEvery
// row, for example, reads as value needed, from 1 to 50, unit %, all three periods, not limited to
// indices.
ReminderTypeDefinition builtIn(const char16_t* key, const char16_t* label, const char16_t* category, bool needsValue,
                               std::optional<double> minValue, std::optional<double> maxValue, const char16_t* unit,
                               bool allPeriods, bool indexOnly, const char16_t* subtitle = nullptr,
                               std::optional<double> defaultValue = std::nullopt)
{
    ReminderTypeDefinition d;
    d.key = QString::fromUtf16(key);
    d.label = QString::fromUtf16(label);
    d.category = QString::fromUtf16(category);
    d.needsValue = needsValue;
    d.defaultValue = defaultValue;
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.unit = QString::fromUtf16(unit);
    // Rows without allPeriods support only "101", which is also the period ReminderLog assumes
    // when a record has none.
    d.supportedKlts = allPeriods ? QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}
                                 : QStringList{QStringLiteral("101")};
    d.isIndexOnly = indexOnly;
    if (subtitle)
        d.subtitle = QString::fromUtf16(subtitle);
    d.enabled = true;
    return d;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept. Keys must stay unique, because findReminderType stops at the first match. A nullopt
// bound means that no limit is recorded, as for kdjUp, which needs a value but has no range. Only
// indexDeepV carries a default, 1.3 within 1.1 to 10.
const QList<ReminderTypeDefinition>& builtInReminderTypes()
{
    using std::nullopt;
    static const QList<ReminderTypeDefinition> types{
        builtIn(u"priceHigh", u"价格上涨到", u"价格预警", true, nullopt, nullopt, u"元", false, false),
        builtIn(u"priceLow", u"价格下跌到", u"价格预警", true, nullopt, nullopt, u"元", false, false),
        builtIn(u"incEvery", u"价格每上涨", u"价格预警", true, 1, 50, u"%", true, false),
        builtIn(u"decEvery", u"价格每下跌", u"价格预警", true, 1, 50, u"%", true, false),
        builtIn(u"limitUp", u"封涨停", u"盘口与涨跌停", false, nullopt, nullopt, u"", false, false),
        builtIn(u"limitUpBreak", u"涨停打开", u"盘口与涨跌停", false, nullopt, nullopt, u"", false, false),
        builtIn(u"limitDown", u"封跌停", u"盘口与涨跌停", false, nullopt, nullopt, u"", false, false),
        builtIn(u"limitDownBreak", u"跌停打开", u"盘口与涨跌停", false, nullopt, nullopt, u"", false, false),
        builtIn(u"zxShortUp", u"知行短线突破", u"策略与技术指标", false, nullopt, nullopt, u"", true, false),
        builtIn(u"zxShortDown", u"知行短线跌破", u"策略与技术指标", false, nullopt, nullopt, u"", true, false),
        builtIn(u"zxLongUp", u"知行长线突破", u"策略与技术指标", false, nullopt, nullopt, u"", true, false),
        builtIn(u"zxLongDown", u"知行长线跌破", u"策略与技术指标", false, nullopt, nullopt, u"", true, false),
        builtIn(u"renkoRed", u"砖型图绿转红", u"策略与技术指标", false, nullopt, nullopt, u"", true, false),
        builtIn(u"renkoGreen", u"砖型图红转绿", u"策略与技术指标", false, nullopt, nullopt, u"", true, false),
        builtIn(u"kdjUp", u"KDJ.J突破", u"策略与技术指标", true, nullopt, nullopt, u"值", true, false),
        builtIn(u"kdjDown", u"KDJ.J跌破", u"策略与技术指标", true, nullopt, nullopt, u"值", true, false),
        builtIn(u"fvgCreated", u"FVG缺口诞生", u"策略与技术指标", false, nullopt, nullopt, u"", true, false,
                u"确认形成新的多头或空头FVG价值缺口时提醒"),
        builtIn(u"fvgTouchCe", u"FVG进入缺口(触及边沿)", u"策略与技术指标", false, nullopt, nullopt, u"", true, false,
                u"价格回落触及下方缺口顶沿，或反弹触及上方缺口底沿时提醒"),
        builtIn(u"fvgFilled", u"FVG缺口完全填补", u"策略与技术指标", false, nullopt, nullopt, u"", true, false,
                u"价格向下补完下方缺口底沿，或向上补完上方缺口顶沿时提醒"),
        builtIn(u"recoverOpen", u"探底收复开盘价(最低跌幅≥)", u"策略与技术指标", true, nullopt, nullopt, u"%", false, false,
                u"早盘下探达到设定跌幅后，盘中拉升重回开盘价上方时触发"),
        builtIn(u"indexDeepV", u"指数探底放量拐点(分时放量≥)", u"盘中资金与异动", true, 1.1, 10, u"倍", false, true,
                u"需盘中先恐慌急跌探底，底部拐点放量反攻时触发；单边大涨或未深跌不触发", 1.3),
        builtIn(u"sentimentOversold", u"指数恐慌比例(OS)大于等于", u"指数情绪", true, 0, 100, u"%", false, true,
                u"全市场恐慌抛售占比达标，常现于情绪冰点与左侧博弈区"),
        builtIn(u"sentimentOverbought", u"指数亢奋比例(OB)大于等于", u"指数情绪", true, 0, 100, u"%", false, true,
                u"全市场亢奋追涨占比达标，常现于情绪高潮与分歧防守区"),
        builtIn(u"sentimentSNI", u"指数净情绪(SNI)临界值", u"指数情绪", true, -100, 100, u"%", false, true,
                u"综合多空净情绪跨越临界值（正值偏多，负值偏空）"),
    };
    return types;
}

QList<ReminderTypeDefinition> effectiveReminderTypes()
{
    const auto& configured = AppConfigStore::instance().reminderTypes();
    // The source is chosen before the filter runs. A configured list that is empty, or whose
    // entries are all disabled, therefore yields an empty offer and does not bring back the
    // built-in types.
    const QList<ReminderTypeDefinition>& source = configured ? *configured : builtInReminderTypes();
    QList<ReminderTypeDefinition> out;
    for (const ReminderTypeDefinition& d : source)
        if (d.enabled)
            out.append(d);
    return out;
}

QList<ReminderTypeDefinition> reminderTypeLookupList()
{
    // Works on a copy, so appending leaves the shared static table unchanged. A key present in
    // both sources appears twice, with the built-in entry first, the same precedence as in
    // findReminderType.
    QList<ReminderTypeDefinition> out = builtInReminderTypes();
    if (const auto& configured = AppConfigStore::instance().reminderTypes())
        out += *configured;
    return out;
}

// Matches the key exactly, including case, and ignores the enabled flag, so a rule whose type is
// no longer offered can still be described. The result is a copy and does not depend on the
// configuration staying as it is.
std::optional<ReminderTypeDefinition> findReminderType(const QString& key)
{
    for (const ReminderTypeDefinition& d : builtInReminderTypes())
        if (d.key == key)
            return d;
    // Reached only when no built-in key matches. A configured entry that reuses a built-in key can
    // thus change what is offered, but not the label or index flag found here.
    if (const auto& configured = AppConfigStore::instance().reminderTypes())
        for (const ReminderTypeDefinition& d : *configured)
            if (d.key == key)
                return d;
    return std::nullopt;
}

bool isIndexRule(const ReminderTask& task)
{
    if (const auto d = findReminderType(task.type))
        return d->isIndexOnly;
    // Consulted only for keys the lookup does not know, such as kThemePulseInflowType when the
    // configuration does not define it. Any other unknown key counts as a non-index rule.
    static const QStringList indexTypes = {QStringLiteral("sentimentOversold"), QStringLiteral("sentimentOverbought"),
                                           QStringLiteral("sentimentSNI"), QStringLiteral("indexDeepV"), kThemePulseInflowType};
    return indexTypes.contains(task.type);
}

QString reminderTypeLabel(const ReminderTask& task)
{
    if (const auto d = findReminderType(task.type))
        return localizeText(d->label);
    // Tested after the lookup, so a configured entry for this key supplies its own label instead.
    if (task.type == kThemePulseInflowType)
        return localizeText(QStringLiteral("板块15分钟净流入(≥)"));
    return localizeText(task.type);
}

} // namespace tavo
