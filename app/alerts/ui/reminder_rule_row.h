#pragma once
// One instrument's card in the monitoring-rule list (its name, code, a fund tag and an add button
// over one row per rule) and the rule row: the state dot, the period tag, the rule in words, the
// trigger chip, and the pause, edit and delete buttons. Rows hold no state: what they show comes
// from the rule, and every press goes back to the list.
#include "alerts/reminder_rule_text.h"
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

class SquareIconButton;
class TintBadge;
class TriggerChip;

// The operations of the list that the cards run.
struct ReminderRuleActions {
    std::function<void(QWidget* context, const QString& code, const QString& name)> add;
    std::function<void(const ReminderTask&)> toggle;
    std::function<void(const ReminderTask&)> edit;
    std::function<void(const ReminderTask&)> remove;
};

// The rule in words: the type part (semibold while on), the value in bold (accent while on) and
// its unit; two lines at most, the rest cut with an ellipsis.
class RuleDescriptionLabel : public QWidget {
    Q_OBJECT
public:
    explicit RuleDescriptionLabel(QWidget* parent = nullptr);
    void setRule(const ReminderTask& task);
    // The words as drawn, without formats.
    QString text() const { return m_type + m_value; }
    // The height of the lines at a width. The label asks for it as its minimum height whenever
    // its width changes: the lists' scroll areas size their content by minimum heights.
    int linesHeight(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_type;
    QString m_value; // " 5%", or empty
    int m_valueAt = 0;
    bool m_on = true;
    void fitHeight();
};

class ReminderRuleRow : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ReminderRuleRow(const ReminderTask& task, ReminderRuleActions actions, QWidget* parent = nullptr);
    const ReminderTask& task() const { return m_task; }
    RuleDescriptionLabel* description() const { return m_description; }
    TintBadge* periodBadge() const { return m_period; }
    TriggerChip* triggerChip() const { return m_trigger; }
    SquareIconButton* toggleButton() const { return m_toggle; }
    SquareIconButton* editButton() const { return m_edit; }
    SquareIconButton* deleteButton() const { return m_delete; }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReminderTask m_task;
    ReminderRuleActions m_actions;
    QWidget* m_dot = nullptr;
    TintBadge* m_period = nullptr;
    RuleDescriptionLabel* m_description = nullptr;
    TriggerChip* m_trigger = nullptr;
    SquareIconButton* m_toggle = nullptr;
    SquareIconButton* m_edit = nullptr;
    SquareIconButton* m_delete = nullptr;
};

class ReminderGroupCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ReminderGroupCard(const QList<ReminderRuleEntry>& group, const ReminderRuleActions& actions, QWidget* parent = nullptr);
    QList<ReminderRuleRow*> rows() const { return m_rows; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* codeLabel() const { return m_code; }
    QWidget* etfBadge() const { return m_etf; }
    SquareIconButton* addButton() const { return m_add; }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReminderTask m_first;
    QLabel* m_name = nullptr;
    QLabel* m_code = nullptr;
    QWidget* m_etf = nullptr;
    SquareIconButton* m_add = nullptr;
    QList<ReminderRuleRow*> m_rows;
};

} // namespace tavo
