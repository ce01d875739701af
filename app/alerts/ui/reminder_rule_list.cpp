/*
 * Holds the user's reminder rules and shows them as cards grouped by groupReminderRules() on four
 * category pages. setRules() is the way in for rule data: it derives m_entries and tells the base
 * class, after which buildCards() filters and groups them. Deleting waits for the server before
 * the local list changes, but toggling shows at once and is taken back on failure. Adding and
 * editing go through a dialog and end in a silent reload.
 */
#include "alerts/ui/reminder_rule_list.h"

#include "alerts/reminder_api.h"
#include "alerts/ui/reminder_rule_row.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "text/localization.h"
#include "widgets/ui/confirm_dialog.h"

#include <QPointer>

namespace tavo {

namespace {
constexpr int kCardGap = 12;
} // namespace

ReminderRuleList::ReminderRuleList(QWidget* parent)
    : ReminderCategoryList({QStringLiteral("reminder_cat_all"), QStringLiteral("reminder_cat_stock"), QStringLiteral("reminder_cat_etf"),
                            QStringLiteral("reminder_cat_index")},
                           kCardGap, parent)
{
    setObjectName(QStringLiteral("ReminderRuleList"));
    // The builders are set before dataChanged(), so that pages updated by it can already make
    // their cards. Each captures its own index, which buildCards() casts to ReminderRuleClass, so
    // page order and enum must agree.
    for (int c = 0; c < 4; ++c)
        page(c)->setBuilder([this, c](QWidget* p) { return buildCards(c, p); });
    dataChanged();
}

QList<QString> ReminderRuleList::categoryLabels() const
{
    const ReminderRuleCounts c = counts();
    // "ETF (" stays as it is in every script.
    return {QStringLiteral("全部 (%1)").arg(c.all), QStringLiteral("股票 (%1)").arg(c.stocks), QStringLiteral("ETF (%1)").arg(c.etfs),
            QStringLiteral("指数 (%1)").arg(c.indices)};
}

QString ReminderRuleList::emptyMessage() const
{
    return searchText().isEmpty() ? QStringLiteral("暂无提醒任务") : QStringLiteral("未找到匹配的任务");
}

void ReminderRuleList::refresh()
{
    // The names and labels as the language now writes them.
    m_entries = prepareReminderRules(m_rules);
    ReminderCategoryList::refresh();
}

// The entries are derived before dataChanged(), since buildCards() reads m_entries and not
// m_rules. Code that alters a rule in place must call this afterwards, or the cards keep the old
// state.
void ReminderRuleList::setRules(QList<ReminderTask> rules)
{
    m_rules = std::move(rules);
    m_entries = prepareReminderRules(m_rules);
    dataChanged();
}

QList<ReminderGroupCard*> ReminderRuleList::cardsOf(int category) const
{
    QList<ReminderGroupCard*> out;
    if (ReminderCategoryPage* p = page(category))
        for (QWidget* w : p->cards())
            if (auto* card = qobject_cast<ReminderGroupCard*>(w))
                out.append(card);
    return out;
}

QList<QWidget*> ReminderRuleList::buildCards(int category, QWidget* parent)
{
    const QString keyword = searchText().toLower();
    QList<ReminderRuleEntry> shown;
    // Filtering comes before grouping, so a card holds only the rules that match. If two of a
    // group's three rules pass the filter, its card gets those two.
    for (const ReminderRuleEntry& e : m_entries)
        if (matchesRuleFilter(e, ReminderRuleClass(category), keyword))
            shown.append(e);
    auto* self = this;
    ReminderRuleActions actions;
    actions.add = [self](QWidget* context, const QString& code, const QString& name) { self->addRuleForStock(context, code, name); };
    actions.toggle = [self](const ReminderTask& t) { self->toggleRule(t); };
    actions.edit = [self](const ReminderTask& t) { self->editRule(t); };
    actions.remove = [self](const ReminderTask& t) { self->confirmDeleteRule(t); };
    QList<QWidget*> cards;
    for (const QList<ReminderRuleEntry>& group : groupReminderRules(shown))
        cards.append(new ReminderGroupCard(group, actions, parent));
    return cards;
}

// A failed load leaves the present rules alone. The loading mark is set only for a non-silent load
// with no rules held, and both outcomes clear it.
void ReminderRuleList::load(bool silent)
{
    if (!silent && m_rules.isEmpty())
        setLoading(true);
    QPointer<ReminderRuleList> self(this);
    ReminderApi::fetchRules(
        this, std::nullopt,
        [self](const QList<ReminderTask>& rules) {
            if (!self)
                return;
            self->setLoading(false);
            self->setRules(rules);
            self->loadFinished(true);
        },
        [self](const ApiError&) {
            if (!self)
                return;
            self->setLoading(false);
            self->loadFinished(false);
        });
}

// Finds the held rule by id, or by full equality when the task has none. The result points into
// m_rules, so it must not be kept once that list changes, and it is null if the rule has gone.
ReminderTask* ReminderRuleList::ruleWithId(const ReminderTask& task)
{
    for (ReminderTask& r : m_rules)
        if (task.id ? r.id == task.id : r == task)
            return &r;
    return nullptr;
}

void ReminderRuleList::toggleRule(const ReminderTask& task)
{
    ReminderTask* held = ruleWithId(task);
    if (!held)
        return;
    const bool was = held->isOn;
    held->isOn = !was;
    // The copy is taken after the flip and before setRules(). From there on neither held nor task
    // is used, since the list and the cards may be replaced. Carrying the new state also lets
    // ruleWithId() match a rule without an id by equality.
    const ReminderTask sent = *held;
    setRules(m_rules);
    QPointer<ReminderRuleList> self(this);
    ReminderApi::saveRule(this, sent, [self, sent, was](bool ok) {
        if (!self)
            return;
        // On failure the switch returns to its earlier state: a rule that was on is shown off
        // while the request runs, then on again. The rule is looked up anew, because a load may
        // have replaced the list meanwhile, and if it is gone nothing is restored.
        if (!ok)
            if (ReminderTask* r = self->ruleWithId(sent))
                r->isOn = was;
        self->setRules(self->m_rules);
    });
}

void ReminderRuleList::deleteRule(const ReminderTask& task)
{
    // A rule without an id cannot be named to the server, so the call ends here and the list stays
    // as it was.
    if (!task.id)
        return;
    const std::int64_t id = *task.id;
    QPointer<ReminderRuleList> self(this);
    ReminderApi::deleteRule(this, id, [self, id](bool ok) {
        if (!self || !ok)
            return;
        QList<ReminderTask> kept = self->m_rules;
        // Compares an optional with a plain id, so rules without an id never match and are kept.
        kept.removeIf([id](const ReminderTask& r) { return r.id == id; });
        self->setRules(std::move(kept));
    });
}

void ReminderRuleList::confirmDeleteRule(const ReminderTask& task)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("确认删除");
    o.content = QStringLiteral("确定要删除 ") + localizeText(task.name) + QStringLiteral(" 的这条提醒吗？");
    o.confirmLabel = QStringLiteral("删除");
    o.cancelLabel = QStringLiteral("取消");
    o.danger = true;
    QPointer<ReminderRuleList> self(this);
    showConfirmDialog(
        this, o,
        [self, task](std::optional<bool> confirmed) {
            if (self && confirmed.value_or(false))
                self->deleteRule(task);
        },
        this);
}

void ReminderRuleList::addRuleForStock(QWidget* context, const QString& code, const QString& name)
{
    QPointer<ReminderRuleList> self(this);
    // A null context falls back to the list itself as the dialog's context.
    showReminderEditDialog(context ? context : this, code, name, std::nullopt, [self](bool saved) {
        if (self && saved)
            self->load(true);
    });
}

// Passes the task as it was when the card was built. After a save the list is fetched again, since
// the dialog hands back only a bool and not the edited rule.
void ReminderRuleList::editRule(const ReminderTask& task)
{
    QPointer<ReminderRuleList> self(this);
    showReminderEditDialog(this, task.code, localizeText(task.name), task, [self](bool saved) {
        if (self && saved)
            self->load(true);
    });
}

} // namespace tavo
