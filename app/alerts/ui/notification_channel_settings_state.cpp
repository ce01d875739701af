/*
 * Keeps a working copy of the account's delivery channel values and carries out what the settings
 * dialog asks for: edits, saves, tests, system push and the WeChat Work binding. Edits change
 * m_values and mostly stay local until save(); the system push switch and a bound WeChat Work app
 * act at once. A changed signal tells the dialog to redraw, textsReplaced that stored texts were
 * replaced from here, and saved that it may close. Replies arrive later, so callbacks hold a
 * QPointer to this object and, where they need the dialog, also check isOpen().
 */
#include "alerts/ui/notification_channel_settings_state.h"

#include "account/auth_service.h"
#include "alerts/push_manager.h"
#include "alerts/ui/alerts_message_dialog.h"
#include "alerts/ui/webhook_dialogs.h"
#include "alerts/webhook_test.h"
#include "base/toast.h"
#include "config/site_settings.h"
#include "platform/clock.h"
#include "platform/url_launcher.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/confirm_dialog.h"


namespace tavo {

namespace {

// Opens the address in the browser; the info toast says so when nothing could.
bool launchOrSay(const QUrl& url)
{
    // launch is tried only when canLaunch agrees, and either one failing leads to the toast. The
    // return value lets a caller skip steps that make sense only with the page open.
    UrlLauncher& launcher = UrlLauncher::current();
    if (launcher.canLaunch(url) && launcher.launch(url))
        return true;
    showInfoToast(localizeText(QStringLiteral("无法打开链接")) + QStringLiteral(": ") +
                  localizeText(QStringLiteral("未找到可以打开网页的浏览器")));
    return false;
}

} // namespace

// The dialog is the parent, so this object goes with it and callbacks must expect their QPointer
// to be null.
NotificationChannelSettingsState::NotificationChannelSettingsState(BarrierDialog* dialog)
    : QObject(dialog), m_dialog(dialog)
{
    m_values = DeliveryChannelValues::fromUser(AuthService::currentUser());
    m_systemPushOn = PushManager::instance().pushEnabled();
    m_botKind = firstBotKind(m_values);
    // An address already stored in the account counts as tested, so it can be saved again
    // unchanged without a new test.
    m_customVerified = !m_values.customWebhook.isEmpty();
}

// False from the moment closing starts, when this object may still exist. A live QPointer alone
// therefore doesn't show that the dialog can still be used.
bool NotificationChannelSettingsState::isOpen() const
{
    return m_dialog && !m_dialog->isClosing();
}

void NotificationChannelSettingsState::selectTab(int tab)
{
    // An index outside 0 to TabCount - 1, such as -1, falls back to the first tab.
    tab = tab >= 0 && tab < TabCount ? tab : 0;
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT changed();
}

void NotificationChannelSettingsState::selectBotKind(const QString& kind)
{
    if (kind == m_botKind)
        return;
    m_botKind = kind;
    Q_EMIT changed();
}

// The order fixes the tab indices and must match the order in which the dialog adds its pages.
QList<NotificationChannelSettingsState::TabItem> NotificationChannelSettingsState::tabs() const
{
    return {
        {ChannelKey::SystemPush, QStringLiteral("系统原生"), "laptop_mac", m_systemPushOn},
        {ChannelKey::WeworkApp, QStringLiteral("企微应用"), "business", m_values.weworkAppEnabled},
        {ChannelKey::GroupBots, QStringLiteral("群机器人"), "smart_toy", m_values.anyBotEnabled()},
        {ChannelKey::CustomApi, QStringLiteral("推送API"), "webhook", m_values.customEnabled},
    };
}

// Each flag adds 0 or 1, and the group bots count as one channel together, so the result lies
// between 0 and 4.
int NotificationChannelSettingsState::activeChannelCount() const
{
    return int(m_systemPushOn) + int(m_values.weworkAppEnabled) + int(m_values.anyBotEnabled()) + int(m_values.customEnabled);
}

// Each key is busy or not, without counting: one call with false ends the state however many calls
// with true came before. A call that changes nothing emits nothing.
void NotificationChannelSettingsState::setBusy(const QString& key, bool busy)
{
    if (busy == m_busy.contains(key))
        return;
    if (busy)
        m_busy.insert(key);
    else
        m_busy.remove(key);
    Q_EMIT changed();
}

// --- Edits ----------------------------------------------------------------------------------------

void NotificationChannelSettingsState::setBotWebhook(const QString& text)
{
    // The text goes to the bot kind selected at this moment. No changed signal follows, unlike in
    // setCustomWebhook, where an edit also withdraws the tested mark.
    m_values.setBotWebhook(m_botKind, text);
}

void NotificationChannelSettingsState::setCustomWebhook(const QString& text)
{
    // Without this return, setting the same text again would withdraw the tested mark and make
    // save() demand another test.
    if (text == m_values.customWebhook)
        return;
    // Every edit asks for a new test.
    m_values.customWebhook = text;
    m_customVerified = false;
    Q_EMIT changed();
}

void NotificationChannelSettingsState::setCustomEnabled(bool on)
{
    m_values.customEnabled = on;
    Q_EMIT changed();
}

void NotificationChannelSettingsState::toggleGroupBot(bool on)
{
    // With Feishu selected, switching on sets Wework off, Feishu on and Dingtalk off. Switching
    // off touches only the selected kind.
    if (on) {
        // One bot at a time: the selected kind becomes the only one on.
        for (const QString& kind : {ChannelKey::Wework, ChannelKey::Feishu, ChannelKey::Dingtalk})
            m_values.setBotEnabled(kind, kind == m_botKind);
    } else {
        m_values.setBotEnabled(m_botKind, false);
    }
    Q_EMIT changed();
}

// --- Saving ---------------------------------------------------------------------------------------

void NotificationChannelSettingsState::save()
{
    // Only an enabled custom endpoint with an untested address holds up the save. A channel that
    // is off or an address of blanks passes.
    if (m_values.customEnabled && !m_customVerified && !m_values.customWebhook.trimmed().isEmpty()) {
        showWarningToast(localizeText(QStringLiteral("请先点击测试按钮验证 Webhook 接口连通性")));
        return;
    }
    QPointer<NotificationChannelSettingsState> self(this);
    DeliveryChannelApi::save(m_values, {QStringLiteral("正在保存配置..."), true}, [self](std::optional<ApiError> error) {
        // On an error saved is not emitted, so the dialog stays open and the values can be sent
        // again.
        if (error || !self || !self->isOpen())
            return;
        Q_EMIT self->saved();
        showSuccessToast(localizeText(QStringLiteral("配置已保存")));
    });
}

// Sends all of m_values without a progress text. The error is not looked at: done runs once the
// call has ended, whatever its outcome.
void NotificationChannelSettingsState::saveSilently(std::function<void()> done)
{
    DeliveryChannelApi::save(m_values, {QString(), false}, [done = std::move(done)](std::optional<ApiError>) {
        if (done)
            done();
    });
}

// --- Tests ----------------------------------------------------------------------------------------

void NotificationChannelSettingsState::testChannel(const QString& key, const QString& text)
{
    // The trimmed address is what gets tested; blanks alone count as empty and end here, before
    // the key is marked busy.
    const QString address = text.trimmed();
    if (address.isEmpty()) {
        showInfoToast(localizeText(QStringLiteral("请输入 Webhook 链接")));
        return;
    }
    setBusy(key, true);
    // The custom endpoint has its own test, which clears the busy mark itself. Each path that
    // follows setBusy(key, true) has to clear it.
    if (key == ChannelKey::Custom)
        return runCustomTest(address);
    QPointer<NotificationChannelSettingsState> self(this);
    DeliveryChannelApi::test(key, address, [self, key](std::optional<ApiError> error) {
        // The toast needs nothing from this object, so it appears even if the dialog has closed
        // meanwhile.
        if (!error)
            showSuccessToast(localizeText(QStringLiteral("测试消息已发出")));
        if (self && self->isOpen())
            self->setBusy(key, false);
    });
}

void NotificationChannelSettingsState::runCustomTest(const QString& address)
{
    QPointer<NotificationChannelSettingsState> self(this);
    testCustomWebhook(address, [self](WebhookTestOutcome outcome) {
        if (outcome.delivered) {
            showSuccessToast(localizeText(QStringLiteral("测试消息已成功送达")));
            if (self) {
                self->m_customVerified = true;
                Q_EMIT self->changed();
                // The result dialog is shown over m_dialog, so it is skipped once that is closing.
                if (self->isOpen())
                    showWebhookTestResultDialog(self->m_dialog, outcome.status, outcome.answerText);
            }
        } else {
            showErrorToast(localizeText(QStringLiteral("测试请求失败")) + QStringLiteral(": ") + outcome.failure);
        }
        // Reached after success and failure alike, so the test button doesn't stay busy.
        if (self && self->isOpen())
            self->setBusy(ChannelKey::Custom, false);
    });
}

// --- System push ----------------------------------------------------------------------------------

void NotificationChannelSettingsState::toggleSystemPush(bool on)
{
    // The flag follows the answer of PushManager, not the click. Switching off goes straight
    // through, while switching on first asks the user and then the system.
    QPointer<NotificationChannelSettingsState> self(this);
    if (!on) {
        PushManager::instance().disablePush([self] {
            if (self) {
                self->m_systemPushOn = false;
                Q_EMIT self->changed();
            }
            showInfoToast(localizeText(QStringLiteral("系统原生推送已关闭")));
        });
        return;
    }
    ConfirmDialogOptions o;
    o.title = QStringLiteral("开启系统原生通知");
    o.content = QStringLiteral("开启后，当您自选股中的策略买卖点触发或行情达到预警价位时，系统将通过横幅通知即时提醒您。\n\n点击【同意并开启】后将调起系统授权。");
    o.confirmLabel = QStringLiteral("同意并开启");
    o.cancelLabel = QStringLiteral("暂不开启");
    showConfirmDialog(m_dialog, o, [self](std::optional<bool> confirmed) {
        // Closing the question without an answer counts as a no, and the flag stays as it was.
        if (!confirmed.value_or(false) || !self)
            return;
        showInfoToast(localizeText(QStringLiteral("正在请求系统通知权限...")));
        PushManager::instance().enablePush([self](bool enabled) {
            if (enabled) {
                if (self) {
                    self->m_systemPushOn = true;
                    Q_EMIT self->changed();
                }
                showSuccessToast(localizeText(QStringLiteral("系统原生推送已成功开启！")));
                return;
            }
            // Emits changed even if the flag was already false, so that the page redraws its
            // switch from the state.
            if (self) {
                self->m_systemPushOn = false;
                Q_EMIT self->changed();
            }
            PushManager::instance().isPermissionGranted([self](bool granted) {
                // Two failures are told apart. With the permission granted the cause lies
                // elsewhere, so the user is asked to try later; without it the system settings
                // open. Those are not opened once the dialog is closing, and the general message
                // is shown instead.
                if (granted || !self || !self->isOpen()) {
                    showInfoToast(localizeText(QStringLiteral("开启推送失败，请稍后重试")));
                    return;
                }
                showWarningToast(localizeText(QStringLiteral("未能获取系统通知权限，请前往系统设置中开启")));
                PushManager::instance().openNotificationSettings();
            });
        });
    }, this);
}

void NotificationChannelSettingsState::sendTestPush()
{
    setBusy(ChannelKey::SystemPush, true);
    QPointer<NotificationChannelSettingsState> self(this);
    // An empty problem means the push was sent. A problem's text is shown as it comes, without
    // localizeText.
    PushManager::instance().sendTestPush([self](std::optional<QString> problem) {
        if (self)
            self->setBusy(ChannelKey::SystemPush, false);
        if (problem)
            showWarningToast(*problem);
        else
            showSuccessToast(localizeText(QStringLiteral("测试推送已下发，请留意系统横幅！")));
    });
}

// --- The WeChat Work app --------------------------------------------------------------------------

void NotificationChannelSettingsState::toggleWeworkApp(bool on)
{
    // With an account bound the switch is saved at once. Without one it is only set locally, and
    // switching on looks for a binding made in the meantime.
    if (weworkBound()) {
        m_values.weworkAppEnabled = on;
        Q_EMIT changed();
        saveSilently();
        return;
    }
    // The switch shows on while the account record is being fetched, and goes back to off if the
    // record holds no binding.
    m_values.weworkAppEnabled = on;
    Q_EMIT changed();
    if (!on)
        return;
    showInfoToast(localizeText(QStringLiteral("正在同步绑定状态...")));
    QPointer<NotificationChannelSettingsState> self(this);
    AuthService::fetchUserInfo([self] {
        if (!self || !self->isOpen())
            return;
        const std::optional<UserInfo>& user = AuthService::currentUser();
        const QString bound = user ? user->weworkAppUserid : QString();
        if (bound.isEmpty()) {
            self->m_values.weworkAppEnabled = false;
            Q_EMIT self->changed();
            showInfoToast(localizeText(QStringLiteral("未检测到绑定记录，请先完成授权绑定")));
            return;
        }
        // The fetched id and the switch go into m_values before saveSilently, which sends m_values
        // as it stands.
        self->m_values.weworkAppUserid = bound;
        self->m_values.weworkAppEnabled = true;
        Q_EMIT self->changed();
        Q_EMIT self->textsReplaced();
        self->saveSilently([] { showSuccessToast(localizeText(QStringLiteral("同步成功，已为您自动开启通知通道！"))); });
    });
}

// Replaces the local id and switch with those of the account record. Without a signed-in user the
// channel becomes unbound and off.
void NotificationChannelSettingsState::syncWeworkFromRecord()
{
    const std::optional<UserInfo>& user = AuthService::currentUser();
    m_values.weworkAppUserid = user ? user->weworkAppUserid : QString();
    m_values.weworkAppEnabled = user && user->weworkAppEnabled;
    Q_EMIT changed();
    Q_EMIT textsReplaced();
}

void NotificationChannelSettingsState::openWeworkAuthorizePage()
{
    const std::optional<QUrl> url = weworkAuthorizeUrl();
    if (!url) {
        showInfoToast(localizeText(QStringLiteral("登录已失效，请重新登录后再试")));
        return;
    }
    // If no browser opened, the next dialog would wrongly tell the user that the page is open.
    if (!launchOrSay(*url))
        return;
    AlertsMessageDialog::Options o;
    o.objectName = QStringLiteral("WeworkAuthorizeOpened");
    o.width = 360;
    o.dismissible = false;
    o.icon = "open_in_browser";
    o.title = QStringLiteral("已在外部浏览器打开授权页");
    o.text = QStringLiteral("请在弹出的系统默认浏览器中，扫描二维码并完成企业微信授权绑定。\n\n完成绑定后，请点击下方按钮同步状态。");
    o.buttons = {{QStringLiteral("我已完成授权，刷新状态"), "filled", QStringLiteral("weworkAuthorizeDone"), QDialog::Accepted}};
    o.buttonsFill = true;
    QPointer<NotificationChannelSettingsState> self(this);
    showAlertsMessageDialog(m_dialog, o, [self](std::optional<int> result) {
        // An empty optional differs from Accepted as well, so closing without a result also ends
        // here.
        if (result != QDialog::Accepted || !self)
            return;
        AuthService::fetchUserInfo();
        // The record is read kSyncDelayMs after the fetch was started. If the dialog is closing by
        // then, nothing is read.
        Clock::instance().singleShot(kSyncDelayMs, self, [self] {
            if (self && self->isOpen())
                self->syncWeworkFromRecord();
        });
    }, this);
}

void NotificationChannelSettingsState::resetWeworkBinding()
{
    AlertsMessageDialog::Options o;
    o.objectName = QStringLiteral("WeworkResetConfirm");
    o.width = 340;
    o.icon = "warning_amber";
    o.iconColor = [] { return ThemeTokens::current().warning; };
    o.title = QStringLiteral("重置授权确认");
    o.text = QStringLiteral("重新授权需要先解除您当前已绑定的企业微信账号。解除绑定后，推送通道将暂时关闭，直到您完成新账号的绑定。是否继续？");
    o.buttons = {{QStringLiteral("取消"), "text", QStringLiteral("weworkResetCancel"), QDialog::Rejected},
                 {QStringLiteral("确定解绑"), "danger", QStringLiteral("weworkResetConfirm"), QDialog::Accepted}};
    QPointer<NotificationChannelSettingsState> self(this);
    showAlertsMessageDialog(m_dialog, o, [self](std::optional<int> result) {
        if (result != QDialog::Accepted || !self)
            return;
        // Local values and the account record change only after this call succeeds; on an error
        // the binding shown stays as it was.
        DeliveryChannelApi::resetWeworkBinding(QStringLiteral("正在解除绑定..."), [self](std::optional<ApiError> error) {
            if (error) {
                showErrorToast(localizeText(QStringLiteral("解绑失败: ")) + localizeText(error->message));
                return;
            }
            if (self) {
                self->m_values.weworkAppUserid.clear();
                self->m_values.weworkAppEnabled = false;
                Q_EMIT self->changed();
                Q_EMIT self->textsReplaced();
            }
            // The account record is updated even if this object has gone, because the next
            // settings dialog takes its starting values from it.
            if (const std::optional<UserInfo>& user = AuthService::currentUser()) {
                UserInfoChanges c;
                c.weworkAppUserid = QString();
                c.weworkAppEnabled = false;
                AuthService::setCurrentUser(user->copyWith(c));
            }
            showSuccessToast(localizeText(QStringLiteral("原绑定已成功解除！正在为您开启新授权...")));
            if (!self)
                return;
            // The authorization page follows after a pause, and only if the dialog is still open,
            // since the page's follow-up dialog is shown over it.
            Clock::instance().singleShot(kSyncDelayMs, self, [self] {
                if (self && self->isOpen())
                    self->openWeworkAuthorizePage();
            });
        });
    }, this);
}

void NotificationChannelSettingsState::openGuide()
{
    // The result is not needed, as launchOrSay already tells the user when nothing opened.
    launchOrSay(SiteSettings::current().webhookGuideUrl());
}

} // namespace tavo
