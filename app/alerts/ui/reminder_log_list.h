#pragma once
// The management page's second tab: the user's trigger records as the server sends them, counted
// and narrowed by kind (all, 盯盘, 雷达, 持仓) and by the page's search text. A record's close button
// deletes it at once; "清空记录" asks and clears them all; a record that allows it opens the K-line
// dialog, walking the page's openable stocks.
#include "alerts/reminder_log_text.h"
#include "alerts/ui/reminder_list_parts.h"

class QLabel;

namespace tavo {

class MaterialIconLabel;
class ReminderLogCard;

class ReminderLogList : public ReminderCategoryList {
    Q_OBJECT
public:
    explicit ReminderLogList(QWidget* parent = nullptr);

    // GET app/reminder/logs, silent on failure; with silent false and nothing shown, the loading
    // mark meanwhile.
    void load(bool silent) override;
    void deleteLog(const ReminderLog& log);
    void clearLogs();
    void confirmClearLogs();
    void openKline(const ReminderLog& log, const QList<ReminderLog>& page);

    const QList<ReminderLog>& records() const { return m_records; }
    ReminderLogCounts counts() const { return countReminderLogs(m_entries); }
    QList<ReminderLogCard*> cardsOf(int category) const;
    QWidget* clearChip() const { return m_clear; }
    QLabel* infoText() const { return m_info; }

    void refresh() override;

protected:
    QList<QString> categoryLabels() const override;
    QString emptyMessage() const override;
    int rowCount() const override { return int(m_records.size()); }

private:
    void setRecords(QList<ReminderLog> records);
    QList<QWidget*> buildCards(int category, QWidget* parent);

    QList<ReminderLog> m_records;
    QList<ReminderLogEntry> m_entries;
    QWidget* m_infoBar = nullptr;
    MaterialIconLabel* m_infoIcon = nullptr;
    QLabel* m_info = nullptr;
    QWidget* m_clear = nullptr;
};

} // namespace tavo
