#pragma once
// The delivery channel settings: how triggered alerts reach the user. Four tabs (system push, the
// WeChat Work app, a group bot, the user's own endpoint), a test per channel, and a save of the
// channel values to the account; system push and the WeChat Work app's switch act at once.
#include "alerts/ui/alerts_card_dialog.h"

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace tavo {

class ChannelSegmentBar;
class CustomApiPage;
class GroupBotPage;
class NotificationChannelSettingsState;
class SwipePager;
class SystemPushPage;
class WeworkAppPage;

class NotificationChannelSettings : public AlertsCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;
    static constexpr int kMinPagesHeight = 250;
    static constexpr int kMaxPagesHeight = 360;

    explicit NotificationChannelSettings(QWidget* context);

    NotificationChannelSettingsState& state() const { return *m_state; }
    ChannelSegmentBar* tabBar() const { return m_tabs; }
    SwipePager* pager() const { return m_pager; }
    SystemPushPage* systemPushPage() const { return m_systemPush; }
    WeworkAppPage* weworkAppPage() const { return m_weworkApp; }
    GroupBotPage* groupBotPage() const { return m_groupBots; }
    CustomApiPage* customApiPage() const { return m_customApi; }
    QLabel* footerText() const { return m_footerText; }
    QWidget* footerDot() const { return m_footerDot; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QAbstractButton* guideLink() const { return m_guide; }
    QAbstractButton* closeButton() const { return m_close; }
    // Selects the tab as a tap on it does.
    void selectTab(int index);

protected:
    void refreshContent() override;

private:
    void sync();

    NotificationChannelSettingsState* m_state = nullptr;
    MaterialIconLabel* m_bell = nullptr;
    QLabel* m_title = nullptr;
    QAbstractButton* m_guide = nullptr;
    QAbstractButton* m_close = nullptr;
    ChannelSegmentBar* m_tabs = nullptr;
    SwipePager* m_pager = nullptr;
    SystemPushPage* m_systemPush = nullptr;
    WeworkAppPage* m_weworkApp = nullptr;
    GroupBotPage* m_groupBots = nullptr;
    CustomApiPage* m_customApi = nullptr;
    QWidget* m_footerDot = nullptr;
    QLabel* m_footerText = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the settings over context; closed runs once they have gone.
NotificationChannelSettings* showNotificationChannelSettings(QWidget* context, std::function<void()> closed = {});

} // namespace tavo
