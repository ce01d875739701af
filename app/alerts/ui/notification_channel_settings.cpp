/*
 * Lays out the channel settings dialog and keeps it in step with a
 * NotificationChannelSettingsState, which holds the values and does the work. User actions go to
 * the state; its changed signal comes back to sync(), which refreshes the tabs, the pages and the
 * footer. refreshContent sets the theme- and language-dependent parts and then calls sync() too.
 * Saving closes the dialog only when the state reports saved, while the close and cancel buttons
 * dismiss it directly.
 */
#include "alerts/ui/notification_channel_settings.h"

#include "alerts/ui/channel_segment_bar.h"
#include "alerts/ui/channel_settings_pages.h"
#include "alerts/ui/notification_channel_settings_state.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/swipe_pager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// The footer's status dot: green while a channel is on, grey otherwise.
class FooterDot : public QWidget {
public:
    explicit FooterDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    void setOn(bool on)
    {
        m_on = on;
        update();
    }
    bool isOn() const { return m_on; }

protected:
    // Colours come from the current tokens at paint time, so the dot stores only its on/off flag.
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_on ? t.success : t.hint);
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool m_on = false;
};

} // namespace

NotificationChannelSettings::NotificationChannelSettings(QWidget* context)
    : AlertsCardDialog(context, Frame{QStringLiteral("NotificationChannelSettings"),
                                      BarrierOptions{QColor(0, 0, 0, 153), QStringLiteral("Dismiss"), 250, true,
                                                     QEasingCurve(QEasingCurve::OutCubic), 0.94},
                                      kWidth, 0, QMargins(20, 16, 20, 16)})
{
    // Created before the pages, which take a reference to it. The dialog is its parent, so both
    // share one lifetime.
    m_state = new NotificationChannelSettingsState(this);
    body()->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_bell = new MaterialIconLabel("notifications_active", 22, card());
    header->addWidget(m_bell);
    m_title = new QLabel(card());
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title);
    m_guide = new ChannelLinkButton("help_outline", QStringLiteral("配置指引"), "open_in_new", card());
    m_guide->setObjectName(QStringLiteral("channelGuideLink"));
    header->addWidget(m_guide);
    header->addStretch(1);
    m_close = new DialogCloseButton(card());
    m_close->setObjectName(QStringLiteral("channelSettingsClose"));
    header->addWidget(m_close);
    body()->addLayout(header);

    // Tabs and their pages.
    m_tabs = new ChannelSegmentBar(44, 13, card());
    m_tabs->setObjectName(QStringLiteral("channelTabs"));
    body()->addWidget(m_tabs);
    m_pager = new SwipePager(card());
    m_pager->setObjectName(QStringLiteral("channelPages"));
    // Page changes go through selectTab, which keeps the state, the tab bar and the pager on one
    // index. No signal of the pager is connected here, so a swipe would leave the other two
    // behind.
    m_pager->setSwipeEnabled(false);
    m_systemPush = new SystemPushPage(*m_state, m_pager);
    m_weworkApp = new WeworkAppPage(*m_state, m_pager);
    m_groupBots = new GroupBotPage(*m_state, m_pager);
    m_customApi = new CustomApiPage(*m_state, m_pager);
    // The pages must be added in the order of the state's tabs(), because the same index selects
    // the tab and the page.
    m_pager->addPage(m_systemPush);
    m_pager->addPage(m_weworkApp);
    m_pager->addPage(m_groupBots);
    m_pager->addPage(m_customApi);
    // Between 250 and 360 high, as the window allows.
    int pagesHeight = kMaxPagesHeight;
    // Leaves 300 of the host's height for the rest. A host 600 high gives pages of 300; one of 500
    // gives 200, raised to 250; one of 800 gives 500, cut to 360. Without a host window the
    // maximum stands. The height is set once, here.
    if (QWidget* host = hostWindow())
        pagesHeight = std::clamp(host->height() - 300, kMinPagesHeight, kMaxPagesHeight);
    m_pager->setFixedHeight(pagesHeight);
    body()->addWidget(m_pager);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* dot = new FooterDot(card());
    // The member is a plain QWidget pointer because FooterDot is local to this source file; sync()
    // casts it back.
    m_footerDot = dot;
    footer->addWidget(dot);
    m_footerText = new QLabel(card());
    m_footerText->setObjectName(QStringLiteral("channelFooterText"));
    m_footerText->setTextFormat(Qt::PlainText);
    footer->addWidget(m_footerText, 1);
    m_cancel = makeFooterButton("text", QStringLiteral("channelCancel"), card());
    m_save = makeFooterButton("filled", QStringLiteral("channelSave"), card());
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    body()->addLayout(footer);

    // Only the selection is set here, so that the bar and the pager start on the state's tab. The
    // real items arrive with sync().
    m_tabs->setItems({});
    m_tabs->setSelected(m_state->selectedTab(), false);
    m_pager->setCurrentIndex(m_state->selectedTab());

    connect(m_tabs, &ChannelSegmentBar::tapped, this, &NotificationChannelSettings::selectTab);
    connect(m_close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    // Saving only starts here. The dialog closes on the saved signal, so a refused or failed save
    // leaves it open with the edits intact.
    connect(m_save, &QPushButton::clicked, this, [this] { m_state->save(); });
    connect(m_guide, &QAbstractButton::clicked, this, [this] { m_state->openGuide(); });
    connect(m_state, &NotificationChannelSettingsState::changed, this, &NotificationChannelSettings::sync);
    connect(m_state, &NotificationChannelSettingsState::textsReplaced, this, [this] { m_groupBots->reloadText(); });
    connect(m_state, &NotificationChannelSettingsState::saved, this, [this] { closeWithResult(QDialog::Accepted); });
    // Runs after all widgets exist, since refreshContent and sync() use them unchecked.
    refresh();
}

// The state decides the final index: it maps one out of range to 0, so -1 selects the first tab.
// For that reason the bar and the pager read selectedTab() back instead of using index. The
// state's changed signal has already run sync() by the time they move.
void NotificationChannelSettings::selectTab(int index)
{
    if (index == m_state->selectedTab())
        return;
    m_state->selectTab(index);
    m_tabs->setSelected(m_state->selectedTab());
    m_pager->setCurrentIndex(m_state->selectedTab(), ChannelSegmentBar::kSlideMs, easeOutCubicCurve());
}

// Rebuilds everything shown from the state without comparing old and new. It runs on each changed
// signal, so it must not change the state itself, or it would call itself again.
void NotificationChannelSettings::sync()
{
    QList<ChannelSegmentBar::Item> items;
    for (const NotificationChannelSettingsState::TabItem& tab : m_state->tabs())
        items.append({tab.key, tab.label, tab.icon, tab.active});
    m_tabs->setItems(items);
    m_systemPush->sync();
    m_weworkApp->sync();
    m_groupBots->sync();
    m_customApi->sync();
    const int count = m_state->activeChannelCount();
    // The cast is valid because the constructor stores nothing but a FooterDot in this member.
    static_cast<FooterDot*>(m_footerDot)->setOn(count > 0);
    // The number is put between two separately localized pieces, so the lookup never sees it. With
    // two channels on the text reads "已启用 2 个提醒通道".
    m_footerText->setText(count > 0 ? localizeText(QStringLiteral("已启用")) + QStringLiteral(" %1 ").arg(count) +
                                          localizeText(QStringLiteral("个提醒通道"))
                                    : localizeText(QStringLiteral("暂未开启任何提醒通道")));
}

void NotificationChannelSettings::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_bell->setColor(t.primary);
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("预警推送与接口设置")));
    m_footerText->setFont(t.bodyFont(13));
    m_footerText->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    styleFooterButton(m_cancel);
    styleFooterButton(m_save);
    m_cancel->setText(localizeText(QStringLiteral("取消")));
    m_save->setText(localizeText(QStringLiteral("保存配置")));
    m_save->setIcon(materialIcon("check_circle", t.onPrimary));
    // The tab items and the footer text are set in sync(), so a language change needs this call as
    // well.
    sync();
}

// closed runs however the dialog ends, saved or dismissed. There is no receiver to guard it, so
// whatever it captures must live as long as the dialog.
NotificationChannelSettings* showNotificationChannelSettings(QWidget* context, std::function<void()> closed)
{
    auto* dialog = new NotificationChannelSettings(context);
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) {
        if (closed)
            closed();
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
