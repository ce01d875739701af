#pragma once
// The reminder management dialog: the monitoring rules and the trigger records in two tabs that
// only the tab selector moves between (each list kept alive), one search text that both lists
// filter by, "新提醒" (a stock, then its reminder dialog) or "刷新", and the delivery channel
// settings.
#include "alerts/ui/alerts_card_dialog.h"

#include <functional>

class QLineEdit;

namespace tavo {

class GradientButton;
class IconButton;
class ReminderLogList;
class ReminderRuleList;
class SegmentedTabs;
class SwipePager;

class ReminderManagementPage : public AlertsCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kMaxHeight = 800;
    static constexpr int kTabAnimationMs = 220;

    explicit ReminderManagementPage(QWidget* context);

    int currentTab() const { return m_tab; }
    void switchTab(int index);
    void startNewReminder();

    SegmentedTabs* tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    GradientButton* actionButton() const { return m_action; }
    IconButton* channelButton() const { return m_channels; }
    QAbstractButton* closeButton() const { return m_close; }
    SwipePager* pager() const { return m_pager; }
    ReminderRuleList* ruleList() const { return m_rules; }
    ReminderLogList* logList() const { return m_logs; }

protected:
    void refreshContent() override;

private:
    void syncTab();

    int m_tab = 0;
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    IconButton* m_channels = nullptr;
    QAbstractButton* m_close = nullptr;
    QLineEdit* m_search = nullptr;
    GradientButton* m_action = nullptr;
    SwipePager* m_pager = nullptr;
    ReminderRuleList* m_rules = nullptr;
    ReminderLogList* m_logs = nullptr;
};

// Opens the dialog over context; closed runs once it has gone.
ReminderManagementPage* showReminderManagementPage(QWidget* context, std::function<void()> closed = {});

} // namespace tavo
