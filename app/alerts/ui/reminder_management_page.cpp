/*
 * Builds the reminder dialog and ties one tab selector, one search field and one action button to
 * two lists. m_tab is the shared state: switchTab() changes it, syncTab() words the field and the
 * button to suit, and the button reads it when pressed. Search text goes to both lists at once, so
 * the hidden one is already filtered when its tab is chosen. Follow-up dialogs answer later, so
 * their handlers check that the page still exists and is not closing.
 */
#include "alerts/ui/reminder_management_page.h"

#include "alerts/ui/notification_channel_settings.h"
#include "alerts/ui/reminder_log_list.h"
#include "alerts/ui/reminder_rule_list.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_search_dialog.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/swipe_pager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tavo {

ReminderManagementPage::ReminderManagementPage(QWidget* context)
    : AlertsCardDialog(context, Frame{QStringLiteral("ReminderManagementPage"),
                                      BarrierOptions{QColor(0, 0, 0, 153), QStringLiteral("Dismiss"), 250, true,
                                                     QEasingCurve(QEasingCurve::OutCubic), 0.96},
                                      kWidth, kMaxHeight, QMargins(20, 16, 20, 12)})
{
    // The card takes 90% of the host's height, up to kMaxHeight: a host of 700 gives 630, while
    // one of 1000 would give 900 and is held to 800. With no host the height from the frame above
    // stands.
    if (QWidget* host = hostWindow())
        setCardHeight(std::min(kMaxHeight, int(host->height() * 0.9)));
    body()->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_icon = new MaterialIconLabel("notifications", 22, card());
    header->addWidget(m_icon);
    m_title = new QLabel(card());
    m_title->setObjectName(QStringLiteral("reminderManagementTitle"));
    header->addWidget(m_title);
    SegmentedTabs::Options o;
    o.options = {{0, QStringLiteral("监控规则")}, {1, QStringLiteral("触发记录")}};
    o.selected = 0;
    o.segmentWidth = 84;
    o.height = 32;
    o.fontSize = 13;
    o.onChanged = [this](const QVariant& v) { switchTab(v.toInt()); };
    m_tabs = new SegmentedTabs(o, card());
    m_tabs->setObjectName(QStringLiteral("reminderManagementTabs"));
    header->addSpacing(6);
    header->addWidget(m_tabs);
    header->addStretch(1);
    m_channels = new IconButton("tune", 32, 20, card());
    m_channels->setObjectName(QStringLiteral("reminderChannelSettings"));
    DelayedToolTip::install(m_channels, 500, [] { return localizeText(QStringLiteral("提醒配置")); });
    connect(m_channels, &QAbstractButton::clicked, this, [this] { showNotificationChannelSettings(this); });
    header->addWidget(m_channels);
    auto* close = new DialogCloseButton(card());
    close->setObjectName(QStringLiteral("reminderManagementClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    m_close = close;
    header->addWidget(close);
    body()->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    m_search = new QLineEdit(card());
    m_search->setObjectName(QStringLiteral("reminderSearch"));
    m_search->setFixedHeight(34);
    m_search->addAction(materialIcon("filter_list", ThemeTokens::current().textMuted), QLineEdit::LeadingPosition);
    // The handler uses m_rules and m_logs without a null test, and both are created further down.
    // The field's text must therefore not be set before they exist.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_rules->setSearchText(text);
        m_logs->setSearchText(text);
    });
    searchRow->addWidget(m_search, 1);
    GradientButton::Options b;
    b.height = 34;
    b.labelSize = 13;
    // The tab is looked up at the time of the press, so the button needs no new handler when the
    // tab changes. The refresh is not silent, but the log list shows its loading mark only if it
    // holds no records.
    b.onPressed = [this] {
        if (m_tab == 0)
            startNewReminder();
        else
            m_logs->load(false);
    };
    m_action = new GradientButton(b, card());
    m_action->setObjectName(QStringLiteral("reminderAction"));
    searchRow->addWidget(m_action);
    body()->addLayout(searchRow);

    m_pager = new SwipePager(card());
    m_pager->setObjectName(QStringLiteral("reminderManagementPages"));
    // m_tab changes only in switchTab(), so a swipe would move the page and leave the selector,
    // placeholder and button behind.
    m_pager->setSwipeEnabled(false);
    m_rules = new ReminderRuleList;
    m_logs = new ReminderLogList;
    m_pager->addPage(m_rules);
    m_pager->addPage(m_logs);
    m_pager->setCurrentIndex(0);
    body()->addWidget(m_pager, 1);

    // Comes last because refreshContent() and syncTab() use the widgets made above without null
    // tests.
    refresh();
}

void ReminderManagementPage::switchTab(int index)
{
    // Returning on the current index also makes it harmless if setSelected() in syncTab() should
    // report the same tab back through onChanged.
    if (index == m_tab || index < 0 || index > 1)
        return;
    hapticSelectionClick();
    // Has to be set before syncTab(), which takes the new tab from it.
    m_tab = index;
    syncTab();
    m_pager->setCurrentIndex(index, kTabAnimationMs, cubicBezierCurve(0.215, 0.61, 0.355, 1.0));
    // A list shown for the first time makes its own first load.
    ReminderCategoryList* shown = index == 1 ? static_cast<ReminderCategoryList*>(m_logs) : m_rules;
    // The reload on return is silent, so the list's present cards stay in view without a loading
    // mark until the reply replaces them.
    if (shown->hasStarted())
        shown->load(true);
}

// Chains two dialogs: the stock search, then the reminder dialog for the stock picked. Cancelling
// the search yields no stock and ends the chain.
void ReminderManagementPage::startNewReminder()
{
    QPointer<ReminderManagementPage> self(this);
    showStockSearchDialog(
        this,
        [self](std::optional<StockCode> stock) {
            if (!stock || !self || self->isClosing())
                return;
            // The empty optional stands where editing a rule passes the task, so the dialog starts
            // without an existing rule.
            showReminderEditDialog(self, stock->code, stock->name, std::nullopt, [self](bool saved) {
                // The dialog reports only whether it saved, so the rule itself has to come from a
                // fresh load. It goes to the rule list whichever tab is now in front.
                if (saved && self && !self->isClosing())
                    self->m_rules->load(true);
            });
        },
        this);
}

// Safe to repeat, as it only writes what m_tab and the current theme and language call for.
// refreshContent() relies on that to retranslate the field and recolour the button icon.
void ReminderManagementPage::syncTab()
{
    m_tabs->setSelected(m_tab);
    m_search->setPlaceholderText(
        localizeText(m_tab == 0 ? QStringLiteral("搜索已添加的股票...") : QStringLiteral("搜索触发记录 (代码/名称/内容)...")));
    const QColor ink = ThemeTokens::current().onPrimary;
    if (m_tab == 0)
        m_action->setContent(materialIcon("add", ink), QStringLiteral("新提醒"));
    else
        m_action->setContent(materialIcon("refresh", ink), QStringLiteral("刷新"));
}

void ReminderManagementPage::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setColor(t.primary);
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("提醒管理")));
    m_search->setFont(t.bodyFont(13));
    // The field's own padding: the app's is for taller fields.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 8px; } QLineEdit:focus { padding: 0px 7px; }"));
    // The icon was drawn in the colour of the theme at that time, so a theme change needs a new
    // one. The filter icon is the only action the constructor adds, which is why the first is
    // taken.
    if (const QList<QAction*> actions = m_search->actions(); !actions.isEmpty())
        actions.first()->setIcon(materialIcon("filter_list", t.textMuted));
    syncTab();
}

ReminderManagementPage* showReminderManagementPage(QWidget* context, std::function<void()> closed)
{
    auto* page = new ReminderManagementPage(context);
    // Connected before present(), so that no close can be missed. The dialog's result is ignored,
    // and an empty closed is skipped, since calling it would throw.
    QObject::connect(page, &BarrierDialog::closed, page, [closed](std::optional<int>) {
        if (closed)
            closed();
    });
    page->present();
    return page;
}

} // namespace tavo
