#pragma once
// What the per-instrument reminder dialog edits: one line per offered rule type and period, the
// rules the server holds merged in, the common monitoring window, the checks before saving and
// the rules a save sends. The dialog draws it and sends the requests.
#include "alerts/reminder_task.h"
#include "config/reminder_type_definition.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

inline const QStringList kReminderPeriods = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};

// The dialog's own index test of an instrument without a rule (not isIndexCode: 399106, 000300
// and the others count as stocks here).
bool isReminderIndexTarget(const QString& code, const QString& name);

// Whether an alert can reach the user: a webhook or WeChat Work channel of the signed-in user's
// record is on, or system push is on and the device is registered for it.
bool hasDeliveryChannel();

struct ReminderPeriodItem {
    ReminderTypeDefinition definition;
    QString period;
    std::optional<std::int64_t> id;
    bool enabled = false;
    std::optional<double> value;
    QString fieldText;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
};

// The first line that stops a save, and what to tell the user.
struct ReminderValidationProblem {
    int item = -1;
    QString period;
    QString message; // localised
};

class StockReminderConfigState {
public:
    StockReminderConfigState(QString code, QString name, std::optional<ReminderTask> task);

    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    const std::optional<ReminderTask>& task() const { return m_task; }
    bool isIndexDialog() const { return m_index; }
    // The periods the dialog shows: "101" alone in an index dialog.
    QStringList periods() const;

    const QString& currentPeriod() const { return m_currentPeriod; }
    void setCurrentPeriod(const QString& period) { m_currentPeriod = period; }
    // 0, 1, 2 for "101", "102", "103"; 0 for anything else.
    static int pageOfPeriod(const QString& period);
    static QString periodOfPage(int page);

    const QList<ReminderPeriodItem>& items() const { return m_items; }
    QList<int> itemsOfPeriod(const QString& period) const;
    int enabledCount() const;
    int enabledCount(const QString& period) const;

    // The rule to the line of its type and period (none: ignored); the dialog's window takes the
    // rule's while it has none.
    void applyRule(const ReminderTask& rule);
    // The server's rules of exactly this code and index class, in its order, then the opening task.
    void mergeServerRules(const QList<ReminderTask>& rules);
    // A line switched on with an empty field takes the type's default (5 for themePulseInflow).
    void setEnabled(int item, bool on);
    void setFieldText(int item, const QString& text);
    // Only the ids of lines that have none (after a save that may have stored some).
    void takeMissingIds(const QList<ReminderTask>& rules);

    const std::optional<QString>& windowStart() const { return m_windowStart; }
    const std::optional<QString>& windowEnd() const { return m_windowEnd; }
    // The dialog's window and every line's.
    void setWindow(const std::optional<QString>& start, const std::optional<QString>& end);

    // The line's own words ("本周价格每上涨" on the weekly price lines), localised.
    QString lineLabel(int item) const;
    // "日线提醒", or "日线 (2)" with lines on; localised.
    QString periodTabLabel(const QString& period) const;
    // "HH:mm - HH:mm" or "全天 (默认)" (localised).
    QString windowText() const;
    // "name (code) 提醒设置", localised.
    QString titleText() const;

    // Reads every switched-on value line; the first that is not a number or out of its range.
    std::optional<ReminderValidationProblem> validate();
    // The rules a save sends: every line that is on or stored, in line order.
    QList<ReminderTask> tasksToSave();

private:
    int findItem(const QString& type, const QString& period) const;
    bool ruleBelongs(const ReminderTask& rule) const;

    QString m_code;
    QString m_name;
    std::optional<ReminderTask> m_task;
    bool m_index = false;
    QString m_currentPeriod = QStringLiteral("101");
    QList<ReminderPeriodItem> m_items;
    std::optional<QString> m_windowStart;
    std::optional<QString> m_windowEnd;
};

} // namespace tavo
