/*
 * Shows and edits the reminder settings of one stock or index: period tabs, a page of switchable
 * lines for each period, a monitoring window and a save button. One state object holds what is
 * set; handlers change it first, and syncLines and syncChrome then copy it back into the widgets.
 * The server's rules are fetched at the end of construction and merged into that state. Saving
 * validates, sends one request per task, waits for all the answers and then closes or stays open
 * for a retry. Answers may come after the dialog is gone, so the callbacks hold a QPointer and
 * test it.
 */
#include "alerts/ui/stock_reminder_config_dialog.h"

#include "alerts/reminder_api.h"
#include "alerts/ui/monitoring_window_dialog.h"
#include "alerts/ui/no_channel_notice.h"
#include "alerts/ui/notification_channel_settings.h"
#include "base/toast.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/privacy_blur.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/swipe_pager.h"
#include "widgets/ui/thin_divider.h"
#include "widgets/ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace tavo {

namespace {

// Writes the opacity as a fraction beside red, green and blue; the plain #rrggbb name of a colour
// would lose it, and the dimming of off lines with it.
QString cssColor(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QColor dimmed(const QColor& c, bool on)
{
    QColor out = c;
    if (!on)
        out.setAlphaF(c.alphaF() * 0.45);
    return out;
}

} // namespace

// --- One line -----------------------------------------------------------------------------------

ReminderItemLine::ReminderItemLine(StockReminderConfigState& state, int item, QWidget* parent)
    : QWidget(parent), m_state(state), m_item(item)
{
    // The line holds the state by reference and its item by index, so the state must outlive it
    // and the index must go on meaning the same item.
    setObjectName(QStringLiteral("reminderLine_%1_%2").arg(state.items().at(item).definition.key, state.items().at(item).period));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 10);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    texts->addWidget(m_label);
    const ReminderPeriodItem& it = state.items().at(item);
    if (it.definition.subtitle) {
        m_subtitle = new QLabel(this);
        m_subtitle->setWordWrap(true);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
    if (it.definition.needsValue) {
        CompactTextField::Options o;
        o.hint = QStringLiteral("填数值");
        o.width = 110;
        o.height = 32;
        o.keyboardType = KeyboardType::Decimal;
        o.alignment = Qt::AlignHCenter;
        o.inputAction = InputAction::Done;
        m_field = new CompactTextField(o, this);
        // textEdited comes from typing and not from setText, so sync() can write the field without
        // coming back here. The state has the new text before edited goes out.
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_state.setFieldText(m_item, text);
            Q_EMIT edited(m_item);
        });
        row->addWidget(m_field);
        if (!it.definition.unit.isEmpty()) {
            m_unit = new QLabel(this);
            row->addWidget(m_unit);
        }
    }
    m_switch = new ToggleSwitch(this);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { Q_EMIT toggled(m_item, on); });
    row->addWidget(m_switch);
    sync();
}

void ReminderItemLine::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    const ReminderPeriodItem& it = m_state.items().at(m_item);
    m_label->setFont(t.bodyFont(14, 600));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(dimmed(t.text, it.enabled))));
    m_label->setText(m_state.lineLabel(m_item));
    if (m_subtitle) {
        m_subtitle->setFont(t.bodyFont(12));
        m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(dimmed(t.textMuted, it.enabled))));
        m_subtitle->setText(localizeText(*it.definition.subtitle));
    }
    if (m_field) {
        m_field->setPlaceholderText(localizeText(QStringLiteral("填数值")));
        // setText moves the cursor to the end and clears the undo history, so a field that already
        // agrees is left alone.
        if (m_field->text() != it.fieldText)
            m_field->setText(it.fieldText);
        // An off line keeps what was typed but takes no input.
        m_field->setEnabled(it.enabled);
    }
    if (m_unit) {
        m_unit->setFont(t.bodyFont(13));
        m_unit->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.textMuted)));
        m_unit->setText(localizeText(it.definition.unit));
    }
    // An ordinary setChecked would emit toggled on a change, and the dialog would then write the
    // state and sync all lines again in the middle of this sync.
    m_switch->setValueQuietly(it.enabled);
}

// --- The dialog ---------------------------------------------------------------------------------

StockReminderConfigDialog::StockReminderConfigDialog(QWidget* context, QString code, QString name, std::optional<ReminderTask> task)
    : AlertsCardDialog(context, Frame{QStringLiteral("StockReminderConfig"),
                                      BarrierOptions{QColor(0, 0, 0, 153), QStringLiteral("Dismiss"), 250, true,
                                                     QEasingCurve(QEasingCurve::OutCubic), 0.94},
                                      kWidth, kHeight, QMargins(20, 16, 20, 14)}),
      m_state(std::move(code), std::move(name), std::move(task)), m_context(context)
{
    // Never taller than 88 % of the window.
    if (QWidget* host = hostWindow())
        setCardHeight(std::min(kHeight, int(host->height() * 0.88)));
    body()->setSpacing(10);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_bell = new MaterialIconLabel("notifications", 22, card());
    header->addWidget(m_bell);
    m_title = new QLabel(card());
    m_title->setObjectName(QStringLiteral("reminderConfigTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    auto* close = new DialogCloseButton(card());
    close->setObjectName(QStringLiteral("reminderConfigClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    m_close = close;
    header->addWidget(close);
    body()->addLayout(header);

    // Period selector.
    if (!m_state.isIndexDialog()) {
        // An index dialog has no tabs, and m_tabs stays null. The labels are left empty here
        // because syncChrome supplies them from the state.
        SegmentedTabs::Options o;
        for (const QString& p : kReminderPeriods)
            o.options.append({p, QString()});
        o.selected = m_state.currentPeriod();
        o.height = 34;
        o.fontSize = 13;
        o.onChanged = [this](const QVariant& v) { switchPeriod(v.toString()); };
        m_tabs = new SegmentedTabs(o, card());
        m_tabs->setObjectName(QStringLiteral("reminderPeriodTabs"));
        body()->addWidget(m_tabs);
    }

    // Monitoring window bar.
    m_windowBar = new QWidget(card());
    m_windowBar->setObjectName(QStringLiteral("reminderWindowBar"));
    m_windowBar->setAttribute(Qt::WA_StyledBackground);
    auto* bar = new QHBoxLayout(m_windowBar);
    bar->setContentsMargins(12, 6, 8, 6);
    bar->setSpacing(6);
    m_clock = new MaterialIconLabel("schedule", 18, m_windowBar);
    bar->addWidget(m_clock);
    m_windowCaption = new QLabel(m_windowBar);
    bar->addWidget(m_windowCaption);
    m_windowText = new QLabel(m_windowBar);
    m_windowText->setObjectName(QStringLiteral("reminderWindowText"));
    bar->addWidget(m_windowText, 1);
    m_windowButton = new QPushButton(m_windowBar);
    m_windowButton->setObjectName(QStringLiteral("reminderWindowSet"));
    m_windowButton->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_windowButton->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default, so Enter in a value field could otherwise open
    // the window picker.
    m_windowButton->setAutoDefault(false);
    connect(m_windowButton, &QPushButton::clicked, this, [this] { pickMonitoringWindow(); });
    bar->addWidget(m_windowButton);
    body()->addWidget(m_windowBar);

    // Period pages.
    m_pager = new SwipePager(card());
    m_pager->setObjectName(QStringLiteral("reminderPages"));
    // The pages follow the order of the state's periods, and pageOfPeriod and periodOfPage must
    // agree with it. The index dialog shows page 0 without that mapping.
    for (const QString& p : m_state.periods())
        m_pager->addPage(buildPage(p));
    m_pager->setSwipeEnabled(!m_state.isIndexDialog());
    m_pager->setCurrentIndex(m_state.isIndexDialog() ? 0 : StockReminderConfigState::pageOfPeriod(m_state.currentPeriod()));
    connect(m_pager, &SwipePager::swiped, this, &StockReminderConfigDialog::onPageSwiped);
    // Ends the stretch opened by switchPeriod, in which swipes are not taken as a choice of
    // period.
    connect(m_pager, &SwipePager::animationFinished, this, [this] { m_switching = false; });
    body()->addWidget(m_pager, 1);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    m_footer = new QLabel(card());
    m_footer->setObjectName(QStringLiteral("reminderEnabledCount"));
    footer->addWidget(m_footer, 1);
    m_cancel = makeFooterButton("text", QStringLiteral("reminderConfigCancel"), card());
    m_save = makeFooterButton("filled", QStringLiteral("reminderConfigSave"), card());
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    body()->addLayout(footer);

    // All widgets must exist by now, as refreshContent reaches them without null checks. Until the
    // rules arrive the dialog works on its local state.
    refresh();
    loadStockRules();
}

// Builds the scrolling page of one period. Its lines join m_lines, which spans all pages, so one
// sync also reaches pages that are not in view.
QWidget* StockReminderConfigDialog::buildPage(const QString& period)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reminder_page_") + period);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(2, 0, 10, 8);
    col->setSpacing(0);
    const QList<int> items = m_state.itemsOfPeriod(period);
    if (items.isEmpty()) {
        auto* empty = new QLabel(content);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(160);
        col->addWidget(empty);
        m_emptyLabels.insert(period, empty);
    }
    // Sections by category, in order of first appearance.
    QStringList categories;
    for (int i : items)
        if (!categories.contains(m_state.items().at(i).definition.category))
            categories.append(m_state.items().at(i).definition.category);
    // One pass per category gathers its lines under one heading: items 0, 1, 2 of categories A, B,
    // A give A with items 0 and 2, then B with item 1. The order of m_lines can thus differ from
    // that of the items, and a line has to be matched through item().
    for (const QString& category : categories) {
        auto* heading = new QLabel(content);
        // Keeps the category as the state has it, so refreshContent can localize it anew each time
        // instead of translating a translation.
        heading->setProperty("category", category);
        heading->setContentsMargins(4, 12, 0, 2);
        col->addWidget(heading);
        m_sectionHeadings.append(heading);
        bool first = true;
        for (int i : items) {
            if (m_state.items().at(i).definition.category != category)
                continue;
            if (!first)
                col->addWidget(new ThinDivider(content));
            first = false;
            auto* line = new ReminderItemLine(m_state, i, content);
            // The state changes first, since both syncs read from it: the lines for their dimming
            // and for enabling the fields, the chrome for the count in the footer.
            connect(line, &ReminderItemLine::toggled, this, [this](int item, bool on) {
                m_state.setEnabled(item, on);
                syncLines();
                syncChrome();
            });
            col->addWidget(line);
            m_lines.append(line);
        }
    }
    col->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on: the card shows through
    return scroll;
}

ReminderItemLine* StockReminderConfigDialog::lineOf(const QString& type, const QString& period) const
{
    for (ReminderItemLine* line : m_lines) {
        const ReminderPeriodItem& it = m_state.items().at(line->item());
        if (it.definition.key == type && it.period == period)
            return line;
    }
    return nullptr;
}

QLabel* StockReminderConfigDialog::emptyPageLabel(const QString& period) const
{
    return m_emptyLabels.value(period);
}

// Asks for the rules the server has for this code. The answer may arrive after the dialog was
// deleted or while it is closing, and its rules are dropped then.
void StockReminderConfigDialog::loadStockRules()
{
    QPointer<StockReminderConfigDialog> self(this);
    ReminderApi::fetchRules(
        this, m_state.code(),
        [self](const QList<ReminderTask>& rules) {
            if (!self || self->isClosing())
                return;
            self->m_state.mergeServerRules(rules);
            self->m_rulesLoaded = true;
            self->syncLines();
            self->syncChrome();
        },
        [self](const ApiError&) {
            // Set after a failure too, so m_rulesLoaded means that the request was answered, not
            // that rules were merged.
            if (self)
                self->m_rulesLoaded = true;
        });
}

// Changes the period from code: a tab press, or save() leading the user to a problem. Asking for
// the current period does nothing, not even the haptic click.
void StockReminderConfigDialog::switchPeriod(const QString& period)
{
    if (period == m_state.currentPeriod())
        return;
    hapticSelectionClick();
    // Raised before the pages move, so that a swipe reported on the way is sent back by
    // onPageSwiped instead of choosing a period.
    m_switching = true;
    m_state.setCurrentPeriod(period);
    syncChrome();
    // Only a visible pager animates. Otherwise it jumps, and with no animation to lower the flag
    // the other branch does so itself; left up, it would make later swipes bounce back.
    if (m_pager && m_pager->isVisible())
        m_pager->setCurrentIndex(StockReminderConfigState::pageOfPeriod(period), kPageAnimationMs,
                                 cubicBezierCurve(0.215, 0.61, 0.355, 1.0));
    else {
        if (m_pager)
            m_pager->setCurrentIndex(StockReminderConfigState::pageOfPeriod(period));
        m_switching = false;
    }
}

void StockReminderConfigDialog::onPageSwiped(int index)
{
    if (m_switching) {
        // The page view is being moved by code: the swipe does not change the period, and the
        // pages go on to the period's page.
        m_pager->setCurrentIndex(StockReminderConfigState::pageOfPeriod(m_state.currentPeriod()), kPageAnimationMs,
                                 cubicBezierCurve(0.215, 0.61, 0.355, 1.0));
        return;
    }
    const QString period = StockReminderConfigState::periodOfPage(index);
    if (period == m_state.currentPeriod())
        return;
    hapticSelectionClick();
    m_state.setCurrentPeriod(period);
    syncChrome();
}

// An empty answer means no window was chosen, and the old one stays. A new one goes into the
// state; nothing is sent to the server from here.
void StockReminderConfigDialog::pickMonitoringWindow()
{
    QPointer<StockReminderConfigDialog> self(this);
    showMonitoringWindowDialog(
        this,
        [self](std::optional<MonitoringWindow> window) {
            if (!self || !window)
                return;
            self->m_state.setWindow(window->start, window->end);
            self->syncChrome();
        },
        this);
}

void StockReminderConfigDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    syncChrome();
}

void StockReminderConfigDialog::save()
{
    if (m_saving || isClosing())
        return;
    if (const auto problem = m_state.validate()) {
        // Brings up the page the problem belongs to before the message, as that period may not be
        // in view.
        switchPeriod(problem->period);
        showWarningToast(problem->message);
        return;
    }
    setSaving(true);
    const QList<ReminderTask> tasks = m_state.tasksToSave();
    // With nothing to send, no answer would ever come to finish the save, and the button would
    // stay disabled; an empty list therefore counts as saved.
    if (tasks.isEmpty()) {
        finishSave(true);
        return;
    }
    // Every request goes out before any answer is awaited; the outcomes are counted.
    struct Outcome {
        int left = 0;
        bool allSaved = true;
    };
    // Shared by all callbacks, because they can run after save() has returned. The count is full
    // before the first request goes out, so an early answer cannot bring it to zero too soon.
    auto outcome = std::make_shared<Outcome>();
    outcome->left = int(tasks.size());
    QPointer<StockReminderConfigDialog> self(this);
    for (const ReminderTask& task : tasks)
        ReminderApi::saveRule(this, task, [self, outcome](bool ok) {
            // With three tasks answered true, false, true, left goes 2, 1, 0 and allSaved ends
            // false, so finishSave runs once, with false, on the last answer.
            outcome->allSaved = outcome->allSaved && ok;
            if (--outcome->left > 0 || !self)
                return;
            self->finishSave(outcome->allSaved);
        });
}

// Failure leaves the dialog open with the button enabled again. Success closes it, though without
// a delivery channel the notice comes first and the dialog stays open until that is answered.
void StockReminderConfigDialog::finishSave(bool allSaved)
{
    if (isClosing())
        return;
    setSaving(false);
    if (!allSaved) {
        // Some rules may be stored now: take the ids of the lines that had none, so that a retry
        // updates them instead of storing them twice. What was typed stays.
        showErrorToast(localizeText(QStringLiteral("保存可能未完全成功，请检查后重试")));
        QPointer<StockReminderConfigDialog> self(this);
        ReminderApi::fetchRules(this, m_state.code(), [self](const QList<ReminderTask>& rules) {
            if (self && !self->isClosing())
                self->m_state.takeMissingIds(rules);
        });
        return;
    }
    if (hasDeliveryChannel()) {
        closeSaved(false);
        showSuccessToast(localizeText(QStringLiteral("保存成功")));
        return;
    }
    QPointer<StockReminderConfigDialog> self(this);
    showNoChannelNotice(
        this,
        [self](std::optional<bool> go) {
            if (!self || self->isClosing())
                return;
            // A notice dismissed without a choice counts as no: the rules are saved, so the dialog
            // closes all the same. The success toast is left out when the channel settings open
            // instead.
            const bool open = go.value_or(false);
            self->closeSaved(open);
            if (!open)
                showSuccessToast(localizeText(QStringLiteral("保存成功")));
        },
        this);
}

void StockReminderConfigDialog::closeSaved(bool openChannels)
{
    // Copied to a local first, so that the member is not read after the dialog was closed and the
    // listeners of saved have run; the QPointer is empty if the context widget has gone.
    QPointer<QWidget> context = m_context;
    closeWithResult(QDialog::Accepted);
    Q_EMIT saved();
    if (openChannels)
        showNotificationChannelSettings(context ? context.data() : nullptr);
}

void StockReminderConfigDialog::syncLines()
{
    for (ReminderItemLine* line : std::as_const(m_lines))
        line->sync();
}

// Writes what depends on the state: title, tabs, window text, count and save caption. It has to
// follow each change of those; most fonts and the fixed texts belong to refreshContent.
void StockReminderConfigDialog::syncChrome()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setText(m_state.titleText());
    if (m_tabs) {
        SegmentedTabs::Entries entries;
        for (const QString& p : kReminderPeriods)
            entries.append({p, m_state.periodTabLabel(p)});
        m_tabs->setEntries(entries);
        m_tabs->setSelected(m_state.currentPeriod());
    }
    m_windowText->setText(m_state.windowText());
    m_windowText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(t.text)));
    m_footer->setText(localizeText(QStringLiteral("已开启 ")) + QString::number(m_state.enabledCount())
                      + localizeText(QStringLiteral(" 项提醒")));
    m_save->setText(localizeText(m_saving ? QStringLiteral("保存中...") : QStringLiteral("保存设置")));
}

// Renews what depends on theme or language. The two syncs come last and complete it, because the
// lines and the chrome take colours from the same tokens.
void StockReminderConfigDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_bell->setColor(t.primary);
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.text)));
    privacyBlur(m_title);
    QColor tint = t.primary;
    tint.setAlphaF(t.dark ? 0.14 : 0.07);
    m_windowBar->setStyleSheet(QStringLiteral("#reminderWindowBar { background: %1; border-radius: 10px; }").arg(cssColor(tint)));
    m_clock->setColor(t.primary);
    m_windowCaption->setFont(t.bodyFont(13));
    m_windowCaption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.textMuted)));
    m_windowCaption->setText(localizeText(QStringLiteral("监控时间段：")));
    m_windowText->setFont(t.bodyFont(13, 600));
    m_windowButton->setText(localizeText(QStringLiteral("设置")));
    for (QLabel* heading : std::as_const(m_sectionHeadings)) {
        heading->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 700;")
                                   .arg(cssColor(t.primary))
                                   .arg(qRound(t.scaled(12))));
        heading->setText(localizeText(heading->property("category").toString()));
    }
    for (QLabel* empty : std::as_const(m_emptyLabels)) {
        empty->setFont(t.bodyFont(13));
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.textMuted)));
        empty->setText(localizeText(QStringLiteral("该周期暂无可配置的提醒项")));
    }
    m_footer->setFont(t.bodyFont(13));
    m_footer->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.textMuted)));
    styleFooterButton(m_cancel);
    styleFooterButton(m_save);
    m_save->setIcon(materialIcon("check_circle", t.onPrimary));
    m_cancel->setText(localizeText(QStringLiteral("取消")));
    syncLines();
    syncChrome();
}

// Opens the dialog and reports its end through finished, which gets true after a completed save
// and false after a cancel; an empty finished is skipped.
StockReminderConfigDialog* showReminderEditDialog(QWidget* context, const QString& code, const QString& name,
                                                  const std::optional<ReminderTask>& task, std::function<void(bool)> finished)
{
    auto* dialog = new StockReminderConfigDialog(context, code, name, task);
    // Joins two signals: saved raises the flag and closed passes it on, so finished hears true
    // only if saved arrives before closed. The flag is shared because both handlers outlive this
    // function.
    auto saved = std::make_shared<bool>(false);
    QObject::connect(dialog, &StockReminderConfigDialog::saved, dialog, [saved] { *saved = true; });
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [saved, finished](std::optional<int>) {
        if (finished)
            finished(*saved);
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
