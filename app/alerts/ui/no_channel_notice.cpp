#include "alerts/ui/no_channel_notice.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "alerts/ui/alerts_card_dialog.h"
#include "widgets/ui/surface_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
const QColor kNoticeOrange(0xFF, 0x98, 0x00);
} // namespace

NoChannelNotice::NoChannelNotice(QWidget* context)
    : AlertsCardDialog(context, Frame{QStringLiteral("NoChannelNotice"),
                                      BarrierOptions{QColor(0, 0, 0, 138), QString(), 200, false, std::nullopt}, kWidth, 0,
                                      QMargins(22, 20, 22, 16)})
{
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_icon = new MaterialIconLabel("notifications_paused", 22, card());
    titleRow->addWidget(m_icon);
    m_title = new QLabel(card());
    m_title->setObjectName(QStringLiteral("noChannelTitle"));
    titleRow->addWidget(m_title, 1);
    body()->addLayout(titleRow);
    m_text = new QLabel(card());
    m_text->setObjectName(QStringLiteral("noChannelText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    body()->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_later = new QPushButton(card());
    m_later->setObjectName(QStringLiteral("noChannelLater"));
    m_later->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_go = new QPushButton(card());
    m_go->setObjectName(QStringLiteral("noChannelGo"));
    m_go->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    for (QPushButton* b : {m_later, m_go}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    body()->addSpacing(4);
    body()->addLayout(buttons);
    connect(m_later, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });
    connect(m_go, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Accepted); });
    refresh();
}

void NoChannelNotice::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setColor(kNoticeOrange);
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("未启用通知通道")));
    m_text->setFont(t.bodyFont(14));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_text->setText(localizeText(QStringLiteral("提醒保存成功！\n\n但检测到您尚未开启任何消息通知通道（系统原生通知、企微应用、群机器人等），届时您将无法收到预警推送。是否立即前往配置通知通道？")));
    const QString compact = QStringLiteral("QPushButton { padding: 0px 18px; font-size: %1px; min-height: 36px; max-height: 36px; }")
                                .arg(qRound(t.scaled(14)));
    m_later->setStyleSheet(compact);
    m_go->setStyleSheet(compact + QStringLiteral(" QPushButton:focus { padding: 0px 16px; min-height: 32px; max-height: 32px; }"));
    m_later->setText(localizeText(QStringLiteral("暂不配置")));
    m_go->setText(localizeText(QStringLiteral("立即前往")));
}

NoChannelNotice* showNoChannelNotice(QWidget* context, std::function<void(std::optional<bool>)> done, QObject* receiver)
{
    auto* notice = new NoChannelNotice(context);
    QPointer<QObject> guard = receiver;
    const bool hasReceiver = receiver != nullptr;
    QObject::connect(notice, &BarrierDialog::closed, notice, [done, guard, hasReceiver](std::optional<int> result) {
        if (!done || (hasReceiver && !guard))
            return;
        done(result ? std::optional<bool>(*result == QDialog::Accepted) : std::nullopt);
    });
    notice->present();
    return notice;
}

} // namespace tavo
