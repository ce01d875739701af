#include "alerts/ui/notification_channel_settings.h"

#include "alerts/ui/alerts_card_dialog.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Until the channel settings are built: what they will hold.
class ChannelSettingsPlaceholder : public AlertsCardDialog {
public:
    explicit ChannelSettingsPlaceholder(QWidget* context)
        : AlertsCardDialog(context, Frame{QStringLiteral("NotificationChannelSettings"),
                                          BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("Dismiss"), 200, true, std::nullopt},
                                          360, 0, QMargins(22, 20, 22, 16)})
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        m_icon = new MaterialIconLabel("notifications_active", 22, card());
        row->addWidget(m_icon);
        m_title = new QLabel(card());
        row->addWidget(m_title, 1);
        body()->addLayout(row);
        m_text = new QLabel(card());
        m_text->setWordWrap(true);
        body()->addWidget(m_text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_ok = new QPushButton(card());
        m_ok->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
        m_ok->setAutoDefault(false);
        buttons->addWidget(m_ok);
        body()->addLayout(buttons);
        connect(m_ok, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Accepted); });
        refresh();
    }

protected:
    void refreshContent() override
    {
        const ThemeTokens& t = ThemeTokens::current();
        m_icon->setColor(t.primary);
        m_title->setFont(t.titleFont(16, 700));
        m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
        m_title->setText(localizeText(QStringLiteral("通知通道设置")));
        m_text->setFont(t.bodyFont(14));
        m_text->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
        m_text->setText(localizeText(QStringLiteral("系统通知、企业微信应用、群机器人与自定义 Webhook 的配置即将推出。")));
        m_ok->setText(localizeText(QStringLiteral("知道了")));
    }

private:
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace

void showNotificationChannelSettings(QWidget* context, std::function<void()> closed)
{
    auto* dialog = new ChannelSettingsPlaceholder(context);
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) {
        if (closed)
            closed();
    });
    dialog->present();
}

} // namespace tavo
