/*
 * Builds the row texts of monitoring rules and prepares, filters, groups and counts them for the
 * list. prepareReminderRule settles the index and fund flags and the search texts once;
 * matchesRuleFilter, groupReminderRules and countReminderRules read those stored values instead of
 * deriving them per call. The index flag outranks the fund flag in tabs and counts alike, so each
 * rule belongs to exactly one class besides All. Texts are localised as they are built, and search
 * works on the localised name.
 */
#include "alerts/reminder_rule_text.h"

#include "alerts/reminder_catalogue.h"
#include "base/stock_code_helpers.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "text/name_pinyin.h"

#include <QHash>

namespace tavo {

namespace {
// The prefix keeps a stock and an index with the same code apart: 000001 gives "STK_000001" or
// "IDX_000001".
QString ruleGroupKey(bool index, const QString& code)
{
    return (index ? QStringLiteral("IDX_") : QStringLiteral("STK_")) + code;
}
} // namespace

QString reminderPeriodBadgeText(const ReminderTask& task)
{
    if (task.klt == QLatin1String("102"))
        return localizeText(QStringLiteral("周"));
    if (task.klt == QLatin1String("103"))
        return localizeText(QStringLiteral("月"));
    return localizeText(QStringLiteral("日"));
}

// Weekly and monthly price steps get their own words, because the plain label does not name the
// period. Daily steps and all other types use reminderTypeLabel.
QString reminderRuleTypeText(const ReminderTask& task)
{
    const bool up = task.type == QLatin1String("incEvery");
    const bool down = task.type == QLatin1String("decEvery");
    if ((up || down) && task.klt == QLatin1String("102"))
        return localizeText(up ? QStringLiteral("本周每上涨") : QStringLiteral("本周每下跌"));
    if ((up || down) && task.klt == QLatin1String("103"))
        return localizeText(up ? QStringLiteral("本月每上涨") : QStringLiteral("本月每下跌"));
    return reminderTypeLabel(task);
}

QString reminderValueUnit(const ReminderTask& task)
{
    static const QStringList percent{QStringLiteral("incEvery"),          QStringLiteral("decEvery"),
                                     QStringLiteral("recoverOpen"),       QStringLiteral("sentimentOversold"),
                                     QStringLiteral("sentimentOverbought"), QStringLiteral("sentimentSNI")};
    if (percent.contains(task.type))
        return QStringLiteral("%");
    if (task.type == QLatin1String("indexDeepV"))
        return localizeText(QStringLiteral("倍"));
    if (task.type == kThemePulseInflowType)
        return localizeText(QStringLiteral("亿"));
    return {};
}

// A rule without a value shows the type alone, with no trailing blank or unit. An indexDeepV rule
// with 1.5 ends in " 1.5倍" before localising.
QString reminderRuleDescription(const ReminderTask& task)
{
    const QString type = reminderRuleTypeText(task);
    if (!task.value)
        return type;
    return type + QLatin1Char(' ') + reminderValueText(task.value) + reminderValueUnit(task);
}

QString reminderChangeText(std::optional<double> change)
{
    if (!change)
        return {};
    // The value is a percentage already and is not multiplied. The minus comes from the number
    // itself, so just the plus has to be added: 1.2 gives "(+1.20%)" and 0 gives "(+0.00%)".
    return QStringLiteral("(") + (*change >= 0 ? QStringLiteral("+") : QString()) + QString::number(*change, 'f', 2)
           + QStringLiteral("%)");
}

QString reminderTriggerText(const ReminderTask& task)
{
    // The test for presence has to come first, as the price must not be read from an empty
    // optional.
    if (!task.triggerPrice || *task.triggerPrice <= 0)
        return {};
    return localizeText(QStringLiteral("已触发")) + QStringLiteral(" @ ") + (isIndexRule(task) ? QString() : QStringLiteral("¥"))
           + formatPrice(*task.triggerPrice, task.code);
}

ReminderRuleEntry prepareReminderRule(const ReminderTask& task)
{
    ReminderRuleEntry e;
    e.task = task;
    e.index = isIndexRule(task);
    e.etf = isEtfCode(task.code);
    const QString name = localizeText(task.name);
    e.lowerName = name.toLower();
    e.lowerCode = task.code.toLower();
    // The stored label is the general one, not the weekly or monthly wording of
    // reminderRuleTypeText, so a search compares with the former.
    e.label = reminderTypeLabel(task);
    // One lookup serves both forms. It takes the localised name, so initials and pinyin match the
    // name the user sees.
    const NamePinyin& py = pinyinOfName(name);
    e.initials = py.initials.toLower();
    e.pinyin = py.full.toLower();
    const QChar apart = QLatin1Char('\n');
    e.haystack = e.lowerName + apart + e.lowerCode + apart + e.initials + apart + e.pinyin;
    return e;
}

QList<ReminderRuleEntry> prepareReminderRules(const QList<ReminderTask>& tasks)
{
    QList<ReminderRuleEntry> out;
    out.reserve(tasks.size());
    for (const ReminderTask& t : tasks)
        out.append(prepareReminderRule(t));
    return out;
}

// Tab first, then keyword. The fund tab also refuses index rules, so a rule with both flags set
// appears under Indices and not under Etfs.
bool matchesRuleFilter(const ReminderRuleEntry& e, ReminderRuleClass tab, const QString& keyword)
{
    switch (tab) {
    case ReminderRuleClass::Stocks:
        if (e.index || e.etf)
            return false;
        break;
    case ReminderRuleClass::Etfs:
        if (e.index || !e.etf)
            return false;
        break;
    case ReminderRuleClass::Indices:
        if (!e.index)
            return false;
        break;
    case ReminderRuleClass::All:
        break;
    }
    if (keyword.isEmpty())
        return true;
    if (e.label.contains(keyword))
        return true; // as it stands, not lower-cased
    // Without a line break a keyword cannot run across two joined fields, so one search covers all
    // four. With one, each field is tested alone.
    if (!keyword.contains(QLatin1Char('\n')))
        return e.haystack.contains(keyword);
    return e.lowerName.contains(keyword) || e.lowerCode.contains(keyword) || e.initials.contains(keyword) || e.pinyin.contains(keyword);
}

// The keyword is handed on unchanged, so the caller has to lower-case it here too.
bool matchesRuleFilter(const ReminderTask& task, ReminderRuleClass tab, const QString& keyword)
{
    return matchesRuleFilter(prepareReminderRule(task), tab, keyword);
}

QString reminderRuleGroupKey(const ReminderTask& task)
{
    return ruleGroupKey(isIndexRule(task), task.code);
}

// The hash holds each group's position in the result, not a pointer, because the list may move its
// elements as it grows. Groups are added at the end alone, so a stored position stays right. Rules
// with codes A, B, A of one class give [[A, A], [B]].
QList<QList<ReminderRuleEntry>> groupReminderRules(const QList<ReminderRuleEntry>& entries)
{
    QList<QList<ReminderRuleEntry>> groups;
    QHash<QString, qsizetype> at;
    for (const ReminderRuleEntry& e : entries) {
        const QString key = ruleGroupKey(e.index, e.task.code);
        const auto it = at.constFind(key);
        if (it == at.cend()) {
            at.insert(key, groups.size());
            groups.append({e});
        } else {
            groups[*it].append(e);
        }
    }
    return groups;
}

ReminderRuleCounts countReminderRules(const QList<ReminderRuleEntry>& entries)
{
    ReminderRuleCounts c;
    c.all = int(entries.size());
    // Tests in the same order as the tabs, so each count equals what its tab shows without a
    // keyword, and the three add up to all.
    for (const ReminderRuleEntry& e : entries) {
        if (e.index)
            ++c.indices;
        else if (e.etf)
            ++c.etfs;
        else
            ++c.stocks;
    }
    return c;
}

} // namespace tavo
