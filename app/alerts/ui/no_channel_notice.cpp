/*
 * Sets up a two-button notice through the options of AlertsMessageDialog and translates its result
 * code for the caller. It opens no settings itself; that is left to done.
 */
#include "alerts/ui/no_channel_notice.h"

namespace tavo {

namespace {
// The order of the buttons matters: laterButton() and goButton() fetch them by index 0 and 1.
AlertsMessageDialog::Options noticeOptions()
{
    AlertsMessageDialog::Options o;
    o.objectName = QStringLiteral("NoChannelNotice");
    o.width = NoChannelNotice::kWidth;
    o.dismissible = false;
    o.icon = "notifications_paused";
    o.iconColor = [] { return QColor(0xFF, 0x98, 0x00); };
    o.title = QStringLiteral("未启用通知通道");
    o.text = QStringLiteral("提醒保存成功！\n\n但检测到您尚未开启任何消息通知通道（系统原生通知、企微应用、群机器人等），届时您将无法收到预警推送。是否立即前往配置通知通道？");
    o.buttons = {{QStringLiteral("暂不配置"), "text", QStringLiteral("noChannelLater"), QDialog::Rejected},
                 {QStringLiteral("立即前往"), "filled", QStringLiteral("noChannelGo"), QDialog::Accepted}};
    return o;
}
} // namespace

NoChannelNotice::NoChannelNotice(QWidget* context)
    : AlertsMessageDialog(context, noticeOptions())
{
}

NoChannelNotice* showNoChannelNotice(QWidget* context, std::function<void(std::optional<bool>)> done, QObject* receiver)
{
    auto* notice = new NoChannelNotice(context);
    notice->presentWith(
        [done](std::optional<int> result) {
            // Accepted becomes true, another code such as Rejected becomes false, and a missing
            // result stays empty.
            if (done)
                done(result ? std::optional<bool>(*result == QDialog::Accepted) : std::nullopt);
        },
        receiver);
    return notice;
}

} // namespace tavo
