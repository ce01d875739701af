#pragma once
// The management page's first tab: every monitoring rule of the user, counted and narrowed by
// class (all, stocks, funds, indices) and by the page's search text, one card per instrument.
// Pausing flips a rule at once and back when the server refuses; deleting asks first and removes
// the rule once the server agreed; adding and editing open the per-stock dialog and reload after
// a save.
#include "alerts/reminder_rule_text.h"
#include "alerts/ui/reminder_list_parts.h"

namespace tavo {

class ReminderGroupCard;

class ReminderRuleList : public ReminderCategoryList {
    Q_OBJECT
public:
    explicit ReminderRuleList(QWidget* parent = nullptr);

    // GET app/reminder; with silent false and nothing shown, the loading mark meanwhile.
    void load(bool silent) override;
    void toggleRule(const ReminderTask& task);
    void deleteRule(const ReminderTask& task);
    void confirmDeleteRule(const ReminderTask& task);
    void addRuleForStock(QWidget* context, const QString& code, const QString& name);
    void editRule(const ReminderTask& task);

    const QList<ReminderTask>& rules() const { return m_rules; }
    ReminderRuleCounts counts() const { return countReminderRules(m_entries); }
    // The cards a category page shows now (built when that page was last shown).
    QList<ReminderGroupCard*> cardsOf(int category) const;

    void refresh() override;

protected:
    QList<QString> categoryLabels() const override;
    QString emptyMessage() const override;
    int rowCount() const override { return int(m_rules.size()); }

private:
    void setRules(QList<ReminderTask> rules);
    QList<QWidget*> buildCards(int category, QWidget* parent);
    ReminderTask* ruleWithId(const ReminderTask& task);

    QList<ReminderTask> m_rules;
    QList<ReminderRuleEntry> m_entries;
};

} // namespace tavo
