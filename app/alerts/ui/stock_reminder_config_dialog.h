#pragma once
// The dialog in which the user sets every reminder of one instrument at once: a line per offered
// rule type and period (a switch and, where the type takes one, a value), the rules the server
// holds merged in, one monitoring window for all of them, and a save that sends one request per
// line that is on or stored.
#include "alerts/reminder_task.h"
#include "alerts/stock_reminder_config_state.h"
#include "alerts/ui/alerts_card_dialog.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;
class QScrollArea;

namespace tavo {

class CompactTextField;
class ElidedLabel;
class SegmentedTabs;
class SwipePager;
class ToggleSwitch;

// One line of the dialog: label and subtitle, the value field with its unit, the switch.
class ReminderItemLine : public QWidget {
    Q_OBJECT
public:
    ReminderItemLine(StockReminderConfigState& state, int item, QWidget* parent = nullptr);

    int item() const { return m_item; }
    ToggleSwitch* switchButton() const { return m_switch; }
    CompactTextField* valueField() const { return m_field; }
    QLabel* labelText() const { return m_label; }
    QLabel* unitLabel() const { return m_unit; }
    // Shows the state's line (texts, switch, field, dimming).
    void sync();

Q_SIGNALS:
    void toggled(int item, bool on);
    void edited(int item);

private:
    StockReminderConfigState& m_state;
    int m_item;
    QLabel* m_label = nullptr;
    QLabel* m_subtitle = nullptr;
    CompactTextField* m_field = nullptr;
    QLabel* m_unit = nullptr;
    ToggleSwitch* m_switch = nullptr;
};

class StockReminderConfigDialog : public AlertsCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 680;
    static constexpr int kPageAnimationMs = 240;

    StockReminderConfigDialog(QWidget* context, QString code, QString name, std::optional<ReminderTask> task = std::nullopt);

    StockReminderConfigState& state() { return m_state; }
    const StockReminderConfigState& state() const { return m_state; }
    // None in an index dialog.
    SegmentedTabs* periodTabs() const { return m_tabs; }
    SwipePager* pager() const { return m_pager; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* windowLabel() const { return m_windowText; }
    QPushButton* windowButton() const { return m_windowButton; }
    QLabel* footerLabel() const { return m_footer; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QAbstractButton* closeButton() const { return m_close; }
    QList<ReminderItemLine*> lines() const { return m_lines; }
    ReminderItemLine* lineOf(const QString& type, const QString& period) const;
    // The empty-page text of each period page ("该周期暂无可配置的提醒项"), or none.
    QLabel* emptyPageLabel(const QString& period) const;
    bool isSaving() const { return m_saving; }
    bool isSwitching() const { return m_switching; }
    bool rulesLoaded() const { return m_rulesLoaded; }

    void switchPeriod(const QString& period);
    void pickMonitoringWindow();
    void save();

Q_SIGNALS:
    // After a save that closed the dialog with true.
    void saved();

protected:
    void refreshContent() override;

private:
    QWidget* buildPage(const QString& period);
    void loadStockRules();
    void onPageSwiped(int index);
    void setSaving(bool saving);
    void finishSave(bool allSaved);
    void closeSaved(bool openChannels);
    void syncLines();
    void syncChrome();

    StockReminderConfigState m_state;
    QPointer<QWidget> m_context;
    bool m_saving = false;
    bool m_switching = false;
    bool m_rulesLoaded = false;
    MaterialIconLabel* m_bell = nullptr;
    QLabel* m_title = nullptr;
    QAbstractButton* m_close = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    QWidget* m_windowBar = nullptr;
    MaterialIconLabel* m_clock = nullptr;
    QLabel* m_windowCaption = nullptr;
    QLabel* m_windowText = nullptr;
    QPushButton* m_windowButton = nullptr;
    SwipePager* m_pager = nullptr;
    QList<QLabel*> m_sectionHeadings;
    QHash<QString, QLabel*> m_emptyLabels;
    QList<ReminderItemLine*> m_lines;
    QLabel* m_footer = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the dialog for the instrument (and the rule it was opened from); finished(true) after a
// successful save, finished(false) when it was closed otherwise. Returns the dialog.
StockReminderConfigDialog* showReminderEditDialog(QWidget* context, const QString& code, const QString& name,
                                                  const std::optional<ReminderTask>& task,
                                                  std::function<void(bool saved)> finished = {});

} // namespace tavo
