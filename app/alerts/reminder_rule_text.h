#pragma once
// How a monitoring rule reads in the management list, and the test by which the list's class tabs
// and search select rules. The search texts of a rule (its localised name, label and the name's
// pinyin) are prepared once per load, not per keystroke.
#include "alerts/reminder_task.h"

#include <QList>
#include <QString>

namespace tavo {

// The list's class tabs.
enum class ReminderRuleClass { All = 0, Stocks = 1, Etfs = 2, Indices = 3 };

// "周", "月" or "日" by the rule's period (localised).
QString reminderPeriodBadgeText(const ReminderTask& task);
// The type part of the row: the week's and month's own words for the price steps, else the label.
QString reminderRuleTypeText(const ReminderTask& task);
// The unit after the value: "%", "倍", "亿" (localised) or nothing (price and KDJ rules).
QString reminderValueUnit(const ReminderTask& task);
// The type part, and with a value one blank, the value and its unit: "本周每上涨 5%".
QString reminderRuleDescription(const ReminderTask& task);
// The trigger chip's text, "已触发 @ ¥10.50" (no ¥ for an index rule); empty without a trigger
// price above 0.
QString reminderTriggerText(const ReminderTask& task);
// "(+1.20%)" / "(-1.23%)" of the change at the trigger; empty without one.
QString reminderChangeText(std::optional<double> change);

// A rule with its search texts.
struct ReminderRuleEntry {
    ReminderTask task;
    bool index = false;
    bool etf = false;
    QString lowerName; // localised
    QString lowerCode;
    QString label;     // reminderTypeLabel, as it stands
    QString initials;  // of the localised name, lower case
    QString pinyin;    // in full, without separators
    // The name, code, initials and pinyin in one, apart by line breaks (a keyword holds none).
    QString haystack;
};
ReminderRuleEntry prepareReminderRule(const ReminderTask& task);
QList<ReminderRuleEntry> prepareReminderRules(const QList<ReminderTask>& tasks);

// The class test of the tab, then, with a keyword (already lower-cased), the name, code, label,
// initials or full pinyin holding it.
bool matchesRuleFilter(const ReminderRuleEntry& entry, ReminderRuleClass tab, const QString& keyword);
bool matchesRuleFilter(const ReminderTask& task, ReminderRuleClass tab, const QString& keyword);

// The group a rule falls into: "IDX_" or "STK_" and the code.
QString reminderRuleGroupKey(const ReminderTask& task);
// The entries by group, in the order each group first appears; each group in list order.
QList<QList<ReminderRuleEntry>> groupReminderRules(const QList<ReminderRuleEntry>& entries);

// The tab counts over all rules: index rules, funds among the others, the rest as stocks.
struct ReminderRuleCounts {
    int all = 0;
    int stocks = 0;
    int etfs = 0;
    int indices = 0;
};
ReminderRuleCounts countReminderRules(const QList<ReminderRuleEntry>& entries);

} // namespace tavo
