/*
 * Holds the editable reminder settings of one stock or index: an item per rule type and period,
 * plus a shared time window. The constructor builds the items from the type definitions, and
 * mergeServerRules fills them from stored rules. The setters then take the user's edits, validate
 * reports the first bad value, and tasksToSave turns the items into rules. takeMissingIds adds ids
 * afterwards without touching edits. Rules find their item by type and normalised period, and
 * whether the target is an index is fixed at construction, deciding which types exist.
 */
#include "alerts/stock_reminder_config_state.h"

#include "account/auth_service.h"
#include "alerts/push_manager.h"
#include "alerts/reminder_catalogue.h"
#include "base/stock_code_helpers.h"
#include "text/localization.h"

namespace tavo {

// Judges by code where it can and by name where the code is shared. "399001" is an index by
// itself; a bare "000001" is one just when the name holds 上证, 综指 or 指数. Blanks and case in the
// code do not matter: " sz399001 " counts like "SZ399001".
bool isReminderIndexTarget(const QString& code, const QString& name)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString c = trimmed.toUpper();
    const QString n = name.trimmed();
    // Funds are ruled out first, by code or by name, so a fund called after an index is not taken
    // for one.
    if (isEtfCode(c) || n.toUpper().contains(QLatin1String("ETF")))
        return false;
    // With the Shenzhen mark these codes are stocks, whatever the name says.
    static const QStringList notIndex = {QStringLiteral("000001.SZ"), QStringLiteral("SZ000001"), QStringLiteral("000688.SZ"),
                                         QStringLiteral("SZ000688")};
    if (notIndex.contains(c))
        return false;
    static const QStringList index = {QStringLiteral("399001"),    QStringLiteral("399001.SZ"), QStringLiteral("SZ399001"),
                                      QStringLiteral("399006"),    QStringLiteral("399006.SZ"), QStringLiteral("SZ399006"),
                                      QStringLiteral("000001.SH"), QStringLiteral("SH000001"),  QStringLiteral("000688.SH"),
                                      QStringLiteral("SH000688")};
    if (index.contains(c))
        return true;
    const auto nameHas = [&n](std::initializer_list<const char16_t*> words) {
        for (const char16_t* w : words)
            if (n.contains(QString::fromUtf16(w)))
                return true;
        return false;
    };
    if (c == QLatin1String("000001"))
        return nameHas({u"上证", u"综指", u"指数"});
    if (c == QLatin1String("000688"))
        return nameHas({u"科创", u"指数"});
    return false;
}

// True when at least one way of delivery is ready: a channel enabled on the signed-in account, or
// else system push on this device. Account channels do not count while signed out.
bool hasDeliveryChannel()
{
    if (AuthService::isSignedIn()) {
        if (const auto& user = AuthService::currentUser();
            user && (user->feishuEnabled || user->weworkEnabled || user->dingtalkEnabled || user->customEnabled || user->weworkAppEnabled))
            return true;
    }
    // System push counts only once the device is registered: no alert reaches it before.
    const PushManager& push = PushManager::instance();
    return push.pushEnabled() && push.hasRegistrationRecord();
}

StockReminderConfigState::StockReminderConfigState(QString code, QString name, std::optional<ReminderTask> task)
    : m_code(std::move(code)), m_name(std::move(name)), m_task(std::move(task))
{
    // An existing rule knows by its own type whether it is an index rule; code and name are judged
    // just when there is none.
    m_index = m_task ? isIndexRule(*m_task) : isReminderIndexTarget(m_code, m_name);
    if (m_task) {
        m_currentPeriod = normalizeKlinePeriod(m_task->klt);
        m_windowStart = m_task->startTime;
        m_windowEnd = m_task->endTime;
    }
    for (const ReminderTypeDefinition& d : effectiveReminderTypes()) {
        // Stocks and indices have separate sets of types, so later lookups cannot hit a type of
        // the other kind.
        if (d.isIndexOnly != m_index)
            continue;
        // An index gets one daily item per type, whatever periods the definition lists. A stock
        // type supporting 101, 102 and 103 gets three items.
        const QStringList periods = m_index ? QStringList{QStringLiteral("101")} : d.supportedKlts;
        for (const QString& period : periods) {
            ReminderPeriodItem item;
            item.definition = d;
            item.period = period;
            m_items.append(item);
        }
    }
    // Has to follow the loop, since applyRule looks for an item that must already exist.
    if (m_task)
        applyRule(*m_task);
}

QStringList StockReminderConfigState::periods() const
{
    return m_index ? QStringList{QStringLiteral("101")} : kReminderPeriods;
}

// An unknown period gives -1 from indexOf and is raised to page 0; periodOfPage likewise answers a
// page out of range with "101".
int StockReminderConfigState::pageOfPeriod(const QString& period)
{
    return std::max<int>(0, int(kReminderPeriods.indexOf(period)));
}

QString StockReminderConfigState::periodOfPage(int page)
{
    return page >= 0 && page < kReminderPeriods.size() ? kReminderPeriods.at(page) : QStringLiteral("101");
}

// Returns positions in m_items, the same index that setEnabled, setFieldText and lineLabel take.
QList<int> StockReminderConfigState::itemsOfPeriod(const QString& period) const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).period == period)
            out.append(i);
    return out;
}

int StockReminderConfigState::enabledCount() const
{
    int n = 0;
    for (const ReminderPeriodItem& item : m_items)
        n += item.enabled ? 1 : 0;
    return n;
}

int StockReminderConfigState::enabledCount(const QString& period) const
{
    int n = 0;
    for (const ReminderPeriodItem& item : m_items)
        n += item.enabled && item.period == period ? 1 : 0;
    return n;
}

// Type and period together identify an item; -1 means that the pair is not offered for this
// target.
int StockReminderConfigState::findItem(const QString& type, const QString& period) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).definition.key == type && m_items.at(i).period == period)
            return i;
    return -1;
}

// Overwrites the item's id, switch, value and times with those of the rule. A rule whose type or
// period has no item is ignored.
void StockReminderConfigState::applyRule(const ReminderTask& rule)
{
    const int i = findItem(rule.type, normalizeKlinePeriod(rule.klt));
    if (i < 0)
        return;
    ReminderPeriodItem& item = m_items[i];
    item.id = rule.id;
    item.enabled = rule.isOn;
    item.value = rule.value;
    item.startTime = rule.startTime;
    item.endTime = rule.endTime;
    const QString text = reminderValueText(rule.value);
    if (item.fieldText != text)
        item.fieldText = text;
    // The first rule with a start time sets the shared window, and later ones leave it alone:
    // after 09:30 a rule with 10:00 changes its own item but not the window.
    if (!m_windowStart && rule.startTime) {
        m_windowStart = rule.startTime;
        m_windowEnd = rule.endTime;
    }
}

// The code alone is not enough, because a stock and an index can share it.
bool StockReminderConfigState::ruleBelongs(const ReminderTask& rule) const
{
    return rule.code == m_code && isIndexRule(rule) == m_index;
}

// Replaces what the matching items hold, so edits made before the call are lost for them. Items
// without a rule in the list stay as they are.
void StockReminderConfigState::mergeServerRules(const QList<ReminderTask>& rules)
{
    for (const ReminderTask& rule : rules)
        if (ruleBelongs(rule))
            applyRule(rule);
    // The rule the user came from wins over the server's copy of it.
    if (m_task)
        applyRule(*m_task);
}

// Fills in ids and nothing else, so switches and texts edited meanwhile survive. An id already
// held is kept. With its id, an item is passed on by tasksToSave even when switched off.
void StockReminderConfigState::takeMissingIds(const QList<ReminderTask>& rules)
{
    for (const ReminderTask& rule : rules) {
        if (!ruleBelongs(rule) || !rule.id)
            continue;
        const int i = findItem(rule.type, normalizeKlinePeriod(rule.klt));
        if (i >= 0 && !m_items[i].id)
            m_items[i].id = rule.id;
    }
}

void StockReminderConfigState::setEnabled(int index, bool on)
{
    if (index < 0 || index >= m_items.size())
        return;
    ReminderPeriodItem& item = m_items[index];
    item.enabled = on;
    // Switching off keeps the text, so switching on again brings the old value back. A default is
    // filled in just for a blank field.
    if (!on || !item.fieldText.trimmed().isEmpty())
        return;
    if (item.definition.defaultValue) {
        item.value = item.definition.defaultValue;
        item.fieldText = reminderValueText(item.value);
    } else if (item.definition.key == kThemePulseInflowType) {
        item.value = 5;
        item.fieldText = QStringLiteral("5");
    }
}

// The text is kept as typed, even when it is not a number; the value is then empty. "5." stays
// "5." with the value 5.
void StockReminderConfigState::setFieldText(int index, const QString& text)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].fieldText = text;
    m_items[index].value = parseReminderValue(text);
}

// Applies to every item and replaces times that single rules brought along; empty arguments clear
// them.
void StockReminderConfigState::setWindow(const std::optional<QString>& start, const std::optional<QString>& end)
{
    m_windowStart = start;
    m_windowEnd = end;
    for (ReminderPeriodItem& item : m_items) {
        item.startTime = start;
        item.endTime = end;
    }
}

// Needs a valid index: unlike the setters it does not check the range. Daily price steps and other
// types use the definition's label.
QString StockReminderConfigState::lineLabel(int index) const
{
    const ReminderPeriodItem& item = m_items.at(index);
    const QString& key = item.definition.key;
    if (key == QLatin1String("incEvery") || key == QLatin1String("decEvery")) {
        const bool up = key == QLatin1String("incEvery");
        if (item.period == QLatin1String("102"))
            return localizeText(up ? QStringLiteral("本周价格每上涨") : QStringLiteral("本周价格每下跌"));
        if (item.period == QLatin1String("103"))
            return localizeText(up ? QStringLiteral("本月价格每上涨") : QStringLiteral("本月价格每下跌"));
    }
    return localizeText(item.definition.label);
}

QString StockReminderConfigState::periodTabLabel(const QString& period) const
{
    const int n = enabledCount(period);
    const QString base = period == QLatin1String("102")   ? QStringLiteral("周线")
                         : period == QLatin1String("103") ? QStringLiteral("月线")
                                                          : QStringLiteral("日线");
    // Without active items the weekly tab reads "周线提醒", with two of them "周线 (2)".
    if (n == 0)
        return localizeText(base + QStringLiteral("提醒"));
    return localizeText(base) + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")");
}

QString StockReminderConfigState::windowText() const
{
    // A window with one end missing is shown as the whole day.
    if (m_windowStart && m_windowEnd)
        return *m_windowStart + QStringLiteral(" - ") + *m_windowEnd;
    return localizeText(QStringLiteral("全天 (默认)"));
}

QString StockReminderConfigState::titleText() const
{
    return localizeText(localizeText(m_name) + QStringLiteral(" (") + m_code + QStringLiteral(") 提醒设置"));
}

// Looks at enabled items that need a value and stops at the first problem, handing back its
// position and period so that the caller can lead the user there. The value is parsed again from
// the text, which is why the method is not const.
std::optional<ReminderValidationProblem> StockReminderConfigState::validate()
{
    for (int i = 0; i < m_items.size(); ++i) {
        ReminderPeriodItem& item = m_items[i];
        if (!item.enabled || !item.definition.needsValue)
            continue;
        item.value = parseReminderValue(item.fieldText);
        const QString prefix = item.period == QLatin1String("102")   ? localizeText(QStringLiteral("[周线] "))
                               : item.period == QLatin1String("103") ? localizeText(QStringLiteral("[月线] "))
                                                                     : QString();
        const QString label = localizeText(item.definition.label);
        const QString quoted = QStringLiteral("「") + prefix + label + QStringLiteral("」");
        if (!item.value)
            return ReminderValidationProblem{
                i, item.period, localizeText(QStringLiteral("请为")) + quoted + localizeText(QStringLiteral("输入有效数值"))};
        const auto& min = item.definition.minValue;
        const auto& max = item.definition.maxValue;
        // Both bounds are inclusive: with 1 and 20 a value of 20 passes, and 20.5 reports the
        // range "1% ~ 20%" for the unit %. Reaching the last branch means there is no minimum, so
        // the maximum is certain to be set.
        if ((min && *item.value < *min) || (max && *item.value > *max)) {
            const QString unit = localizeText(item.definition.unit);
            QString range;
            if (min && max)
                range = reminderValueText(*min) + unit + QStringLiteral(" ~ ") + reminderValueText(*max) + unit;
            else if (min)
                range = QStringLiteral("≥ ") + reminderValueText(*min) + unit;
            else
                range = QStringLiteral("≤ ") + reminderValueText(*max) + unit;
            return ReminderValidationProblem{i, item.period,
                                             quoted + localizeText(QStringLiteral("数值需在")) + QStringLiteral(" ") + range
                                                 + QStringLiteral(" ") + localizeText(QStringLiteral("范围内"))};
        }
    }
    return std::nullopt;
}

// Parses the texts again but checks no ranges, so validate should come first. A value that cannot
// be parsed is left unset in the rule.
QList<ReminderTask> StockReminderConfigState::tasksToSave()
{
    QList<ReminderTask> out;
    for (ReminderPeriodItem& item : m_items) {
        item.value = parseReminderValue(item.fieldText);
        // An item never stored and switched off has nothing to save. One with an id is still
        // passed on with isOn false, so that the stored rule can be switched off.
        if (!item.id && !item.enabled)
            continue;
        ReminderTask t;
        t.id = item.id;
        t.code = m_code;
        t.name = m_name;
        t.type = item.definition.key;
        t.klt = item.period;
        t.value = item.value;
        // The item's own times come first, and start and end fall back to the shared window
        // separately.
        t.startTime = item.startTime ? item.startTime : m_windowStart;
        t.endTime = item.endTime ? item.endTime : m_windowEnd;
        t.isOn = item.enabled;
        out.append(t);
    }
    return out;
}

} // namespace tavo
