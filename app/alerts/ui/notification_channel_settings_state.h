#pragma once
// What the delivery channel settings edit and do: the channel values taken from the user's record
// once, at opening, the switch of system push, the selected tab and bot kind, a busy mark per
// channel under test and whether the custom endpoint passed a test since its last edit; and the
// actions (save, the quick save of the WeChat Work app, the tests, system push, the bot switch, the
// WeChat Work binding). Work that ends after the settings have closed leaves them alone.
#include "alerts/delivery_channels.h"
#include "widgets/material_icon_name.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace tavo {

class BarrierDialog;

class NotificationChannelSettingsState : public QObject {
    Q_OBJECT
public:
    enum Tab { SystemPushTab = 0, WeworkAppTab, GroupBotTab, CustomApiTab, TabCount };
    struct TabItem {
        QString key;
        QString label;
        MaterialIconName icon;
        bool active = false;
    };
    // The wait after the authorisation and after a reset, before the record is read again.
    static constexpr int kSyncDelayMs = 1000;

    // dialog: the settings (their parent and the context of the questions they ask).
    explicit NotificationChannelSettingsState(BarrierDialog* dialog);

    const DeliveryChannelValues& values() const { return m_values; }
    bool systemPushOn() const { return m_systemPushOn; }
    int selectedTab() const { return m_selectedTab; }
    void selectTab(int tab);
    const QString& botKind() const { return m_botKind; }
    void selectBotKind(const QString& kind);
    bool isBusy(const QString& key) const { return m_busy.contains(key); }
    bool customVerified() const { return m_customVerified; }
    // The WeChat Work app is bound while its user id text is not empty.
    bool weworkBound() const { return !m_values.weworkAppUserid.isEmpty(); }
    QList<TabItem> tabs() const;
    // System push, the WeChat Work app, the group bots (one for any of the three), the custom
    // endpoint: 0 to 4.
    int activeChannelCount() const;

    // Until the settings start to close; what ends later leaves them alone.
    bool isOpen() const;

    // Edits of the fields and switches that are saved with the rest.
    void setBotWebhook(const QString& text);
    void setCustomWebhook(const QString& text);
    void setCustomEnabled(bool on);
    void toggleGroupBot(bool on);

    void save();
    void saveSilently(std::function<void()> done = {});
    void testChannel(const QString& key, const QString& text);
    void toggleSystemPush(bool on);
    void sendTestPush();
    void toggleWeworkApp(bool on);
    void openWeworkAuthorizePage();
    void resetWeworkBinding();
    // "配置指引": the site's webhook guide in the browser.
    void openGuide();

Q_SIGNALS:
    // Something shown changed.
    void changed();
    // The texts were set from outside the fields (the WeChat Work app's sync or reset).
    void textsReplaced();
    // A save succeeded while the settings were open: they close.
    void saved();

private:
    void setBusy(const QString& key, bool busy);
    void runCustomTest(const QString& address);
    void syncWeworkFromRecord();

    QPointer<BarrierDialog> m_dialog;
    DeliveryChannelValues m_values;
    bool m_systemPushOn = false;
    int m_selectedTab = 0;
    QString m_botKind;
    QSet<QString> m_busy;
    bool m_customVerified = false;
};

} // namespace tavo
