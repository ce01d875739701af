/*
 * Shows one trigger record as a rounded card and turns clicks on it into the two callbacks it was
 * given. The constructor settles from the entry which optional widgets exist, and refresh() then
 * fills in texts, fonts and colours, testing the optional pointers before use. The card registers
 * itself with RefreshHub, so refresh() has to stay repeatable and must not create widgets. Press
 * and release share m_pressed, while enter and leave share m_hovered with paintEvent().
 */
#include "alerts/ui/reminder_log_card.h"

#include "alerts/reminder_rule_text.h"
#include "alerts/ui/reminder_list_parts.h"
#include "base/stock_code_helpers.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/privacy_blur.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

namespace {
const QColor kIndexOrange(0xFF, 0x98, 0x00);
const QColor kLogWeeklyBlue(0x21, 0x96, 0xF3);
const QColor kLogMonthlyPurple(0x9C, 0x27, 0xB0);
} // namespace

// The entry and the actions are held by value, so the card does not depend on the list it was
// built from. The widgets get no text here, since refresh() at the end writes it.
ReminderLogCard::ReminderLogCard(const ReminderLogEntry& entry, Actions actions, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_actions(std::move(actions))
{
    const ReminderLog& log = m_entry.log;
    setObjectName(QStringLiteral("reminderLogCard_%1").arg(log.id));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 10, 12);
    col->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_kind = new TintBadge(this);
    m_kind->setObjectName(QStringLiteral("reminderLogKind"));
    top->addWidget(m_kind, 0, Qt::AlignTop);
    m_title = new ElidedLabel(2, this);
    m_title->setObjectName(QStringLiteral("reminderLogTitle"));
    top->addWidget(m_title, 1);
    if (m_entry.showsCode) {
        m_code = new QLabel(this);
        m_code->setObjectName(QStringLiteral("reminderLogCode"));
        m_code->setTextFormat(Qt::PlainText);
        top->addWidget(m_code, 0, Qt::AlignTop);
    }
    // The period tag needs one of these two push types and a code: a "stock_alert" record with an
    // empty code gets no tag.
    const bool periodTag = (log.pushType == QLatin1String("stock_alert") || log.pushType == QLatin1String("strategy_radar"))
                           && !log.code.isEmpty();
    // One badge serves both uses. When a record is an index and also qualifies for a period tag,
    // refresh() tests the index first and shows that.
    if (m_entry.index || periodTag) {
        m_side = new TintBadge(this);
        m_side->setObjectName(QStringLiteral("reminderLogSideBadge"));
        top->addWidget(m_side, 0, Qt::AlignTop);
    }
    // The ETF badge follows the code label, so a record that hides its code or counts as an index
    // goes without it even if isEtfCode() would accept the code.
    if (m_entry.showsCode && !m_entry.index && isEtfCode(log.code)) {
        m_etf = new EtfBadge(this);
        top->addWidget(m_etf, 0, Qt::AlignTop);
    }
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("reminderLogTime"));
    m_time->setTextFormat(Qt::PlainText);
    top->addWidget(m_time, 0, Qt::AlignTop);
    m_close = new SquareIconButton(24, this);
    m_close->setObjectName(QStringLiteral("reminderLogDelete"));
    top->addWidget(m_close, 0, Qt::AlignTop);
    col->addLayout(top);

    m_content = new ElidedLabel(6, this);
    m_content->setObjectName(QStringLiteral("reminderLogContent"));
    col->addWidget(m_content);

    // The footer exists only if it has something to hold. With triggerPrice 0 and canOpen false
    // there is no footer at all, so m_footer, m_trigger and m_open stay null; with a price alone,
    // m_open is the one left null.
    if (log.triggerPrice > 0 || m_entry.canOpen) {
        m_footer = new QWidget(this);
        auto* foot = new QHBoxLayout(m_footer);
        foot->setContentsMargins(0, 0, 0, 0);
        foot->setSpacing(6);
        if (log.triggerPrice > 0) {
            m_trigger = new TriggerChip(m_footer);
            m_trigger->setObjectName(QStringLiteral("reminderLogTrigger"));
            foot->addWidget(m_trigger);
        }
        foot->addStretch(1);
        if (m_entry.canOpen) {
            m_open = new QLabel(m_footer);
            m_open->setObjectName(QStringLiteral("reminderLogOpen"));
            m_open->setTextFormat(Qt::PlainText);
            foot->addWidget(m_open);
        }
        col->addWidget(m_footer);
    }
    setCursor(m_entry.canOpen ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The remove callback may be unset, and calling an empty std::function throws, hence the test.
    // The card does not take itself away; that is left to the callback.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        if (m_actions.remove)
            m_actions.remove(m_entry.log);
    });
    RefreshHub::instance().add(this, this);
    // Must come after the widgets are made, because refresh() uses m_kind, m_title, m_time,
    // m_close and m_content without a null test.
    refresh();
}

void ReminderLogCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const ReminderLog& log = m_entry.log;
    const ReminderLogKind kind = reminderLogKind(log);
    m_kind->setIcon(kind.icon);
    m_kind->setColor(kind.accent);
    m_kind->setText(localizeText(kind.label));
    m_title->setTextFont(t.bodyFont(14, 700));
    m_title->setColor(t.text);
    m_title->setText(m_entry.title);
    privacyBlur(m_title);
    if (m_code) {
        m_code->setFont(t.numberFont(12));
        m_code->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
        m_code->setText(log.code);
        privacyBlur(m_code);
    }
    if (m_side) {
        if (m_entry.index) {
            m_side->setText(localizeText(QStringLiteral("指数")));
            m_side->setColor(kIndexOrange);
        } else {
            m_side->setText(reminderLogPeriodText(log));
            // A klt of "102" gives blue and "103" purple; other values pass an invalid QColor,
            // which leaves the badge without a colour of its own.
            m_side->setColor(log.klt == QLatin1String("102")   ? kLogWeeklyBlue
                             : log.klt == QLatin1String("103") ? kLogMonthlyPurple
                                                               : QColor());
        }
    }
    m_time->setFont(t.numberFont(11));
    m_time->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_time->setText(m_entry.time);
    m_close->setGlyph("close", t.textMuted);
    m_close->setToolTipText(localizeText(QStringLiteral("删除此条记录")));
    m_content->setTextFont(t.bodyFont(13));
    m_content->setColor(t.textMuted);
    m_content->setText(m_entry.content);
    privacyBlur(m_content);
    if (m_trigger) {
        // hidesChange blanks the change text only. The colour is still worked out from the sign of
        // triggerInc, and the trigger text is shown either way.
        const QString change = m_entry.hidesChange ? QString() : reminderChangeText(log.triggerInc);
        m_trigger->setTexts(reminderLogTriggerText(log), change, colorBySign(t.dark, log.triggerInc));
    }
    if (m_open) {
        m_open->setFont(t.bodyFont(12, 600));
        m_open->setStyleSheet(QStringLiteral("color: %1;").arg(t.primary.name()));
        m_open->setText(localizeText(QStringLiteral("查看K线 >")));
    }
    update();
}

void ReminderLogCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor line = t.border;
    // The border takes the primary colour on hover only for a card that opens something, in step
    // with the pointing-hand cursor.
    if (m_hovered && m_entry.canOpen)
        line = t.primary;
    p.setPen(QPen(line, 0.8));
    p.setBrush(t.cardColor);
    // The half-pixel inset keeps the outline inside the widget: a 0.8 wide pen reaches 0.4 to each
    // side of the path, which leaves 0.1 before the edge. Without it the outer part of the stroke
    // would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ReminderLogCard::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent widget. Since m_pressed is set only past this test,
    // it also records that the card may open.
    if (!m_entry.canOpen || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void ReminderLogCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is read and cleared before the early return, so a release outside the card cannot
    // leave it set for a later one. Qt delivers the release to the pressed widget even when the
    // pointer has left it, hence the check against rect().
    const bool was = m_pressed;
    m_pressed = false;
    if (!was || !rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->accept();
    // canOpen needs no second test here, as m_pressed could not have been set without it.
    if (m_actions.open)
        m_actions.open(m_entry.log);
}

void ReminderLogCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ReminderLogCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tavo
