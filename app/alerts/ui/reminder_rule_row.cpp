/*
 * Draws the monitoring rules of one instrument as a card with a header and one row per rule. The
 * card takes its header from the first rule of its group, and each row keeps its own copy of a
 * rule and of the list's operations. A press only calls one of those operations with the copy;
 * nothing here changes a rule, so a changed rule needs new widgets. Constructors create the child
 * widgets, and refresh() gives them texts, colours and glyphs. The description label measures and
 * paints through one shared layout function, so its minimum height matches the lines it draws.
 */
#include "alerts/ui/reminder_rule_row.h"

#include "alerts/reminder_catalogue.h"
#include "alerts/ui/reminder_list_parts.h"
#include "base/stock_code_helpers.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/privacy_blur.h"
#include "widgets/ui/thin_divider.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

const QColor kRuleOrange(0xFF, 0x98, 0x00);
const QColor kWeeklyBlue(0x21, 0x96, 0xF3);
const QColor kMonthlyPurple(0x9C, 0x27, 0xB0);
constexpr int kRuleButton = 28;
constexpr int kMaxDescriptionLines = 2;

QColor alpha(QColor c, double a)
{
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// The dot at the start of a rule row: orange with a soft glow while the rule is on, grey off.
class RuleStateDot : public QWidget {
public:
    explicit RuleStateDot(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }
    void setOn(bool on)
    {
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        if (m_on) {
            QRadialGradient glow(c, 7);
            glow.setColorAt(0, alpha(kRuleOrange, 0.45));
            glow.setColorAt(1, alpha(kRuleOrange, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 7, 7);
            p.setBrush(kRuleOrange);
        } else {
            p.setOpacity(0.6);
            p.setPen(Qt::NoPen);
            p.setBrush(t.hint);
        }
        p.drawEllipse(c, 3.5, 3.5);
    }

private:
    bool m_on = true;
};

QFont typeFont(bool on)
{
    return ThemeTokens::current().bodyFont(14, on ? 600 : 500);
}

// The description's lines at a width: the type part in its font, the value part in bold.
struct DescriptionLayout {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    bool cut = false;
    double height = 0;
};

// Breaks the text into at most two lines, for painting and measuring alike. valueAt is the index
// where the value part starts; height is the sum of the lines kept, and cut tells that words were
// left over. The layout sits behind a pointer because QTextLayout cannot be copied, and its lines
// are only valid while it lives.
DescriptionLayout layoutDescription(const QString& text, int valueAt, bool on, int width)
{
    const ThemeTokens& t = ThemeTokens::current();
    DescriptionLayout d;
    d.layout = std::make_unique<QTextLayout>(text, typeFont(on));
    // A rule without a value has valueAt equal to the text's length and gets no format. With a
    // type of 6 characters and the value " 5%", the range starts at 6 and covers 9 - 6 = 3.
    if (valueAt < text.size()) {
        QTextCharFormat value;
        value.setFontWeight(700);
        value.setForeground(on ? t.primary : t.text);
        d.layout->setFormats({QTextLayout::FormatRange{valueAt, int(text.size()) - valueAt, value}});
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    d.layout->setTextOption(option);
    d.layout->beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = d.layout->createLine();
        if (!line.isValid())
            break;
        // A third valid line proves that text remains. It is neither sized nor counted, so lines
        // stays at 2 and height leaves it out.
        if (d.lines == kMaxDescriptionLines) {
            d.cut = true;
            break;
        }
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++d.lines;
    }
    d.layout->endLayout();
    d.height = y;
    return d;
}

} // namespace

// --- RuleDescriptionLabel ------------------------------------------------------------------------

RuleDescriptionLabel::RuleDescriptionLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Takes over the words of a rule and its on state. The fields come first because fitHeight
// measures with them; updateGeometry then tells the parent layout that the size hint may have
// changed, and update repaints even where the size stays the same.
void RuleDescriptionLabel::setRule(const ReminderTask& task)
{
    m_type = reminderRuleTypeText(task);
    m_value = task.value ? QLatin1Char(' ') + reminderValueText(task.value) + reminderValueUnit(task) : QString();
    m_valueAt = int(m_type.size());
    m_on = task.isOn;
    fitHeight();
    updateGeometry();
    update();
}

int RuleDescriptionLabel::linesHeight(int width) const
{
    return int(std::ceil(layoutDescription(text(), m_valueAt, m_on, width).height));
}

// Sets the minimum height to what the text needs at the present width, or to one line of the font
// while there is no width. It must run after a change of text, state or width, since the font
// weight and the wrapping depend on them.
void RuleDescriptionLabel::fitHeight()
{
    const int h = width() > 0 ? linesHeight(width()) : int(std::ceil(QFontMetricsF(typeFont(m_on)).height()));
    // A new minimum height makes the parent layout run again, which can resize the label and lead
    // back here; an unchanged height ends that round.
    if (minimumHeight() != h)
        setMinimumHeight(h);
}

void RuleDescriptionLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

QSize RuleDescriptionLabel::sizeHint() const
{
    const QFontMetricsF fm(typeFont(m_on));
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2, std::max(minimumHeight(), int(std::ceil(fm.height())))};
}

QSize RuleDescriptionLabel::minimumSizeHint() const
{
    return {40, int(std::ceil(QFontMetricsF(typeFont(m_on)).height()))};
}

void RuleDescriptionLabel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setOpacity(m_on ? 1.0 : 0.6);
    const QString all = text();
    DescriptionLayout d = layoutDescription(all, m_valueAt, m_on, width());
    // Centres the lines: 36 px of text in a label 40 high starts at 2. Text taller than the label
    // starts at the top rather than above it.
    const double top = std::max(0.0, (height() - d.height) / 2);
    for (int i = 0; i < d.lines; ++i) {
        const QTextLine line = d.layout->lineAt(i);
        const bool lastCut = d.cut && i == d.lines - 1;
        if (!lastCut) {
            // The type part in the ink, the value part as its format says.
            p.setPen(t.text);
            line.draw(&p, QPointF(0, top));
            continue;
        }
        // The last line takes the rest of the words, cut with an ellipsis.
        p.setFont(typeFont(m_on));
        p.setPen(t.text);
        // Starts at the last kept line's first character and runs to the end of the whole text,
        // including what the layout left out, so the ellipsis falls where the width ends. Being a
        // plain string, it takes the type part's font and ink throughout.
        const QString rest = all.mid(line.textStart());
        const QString shown = QFontMetricsF(p.font()).elidedText(rest, Qt::ElideRight, width());
        p.drawText(QRectF(0, top + line.y(), width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

// --- ReminderRuleRow -----------------------------------------------------------------------------

ReminderRuleRow::ReminderRuleRow(const ReminderTask& task, ReminderRuleActions actions, QWidget* parent)
    : QWidget(parent), m_task(task), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reminderRuleRow_%1").arg(task.id.value_or(0)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(8);
    // The dot's class is known only in this file, so the member is a plain QWidget pointer and
    // refresh() casts it back; nothing else may be assigned to it.
    auto* dot = new RuleStateDot(this);
    m_dot = dot;
    row->addWidget(dot, 0, Qt::AlignVCenter);
    m_period = new TintBadge(this);
    m_period->setObjectName(QStringLiteral("reminderRulePeriod"));
    row->addWidget(m_period, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_description = new RuleDescriptionLabel(this);
    texts->addWidget(m_description);
    m_trigger = new TriggerChip(this);
    m_trigger->setObjectName(QStringLiteral("reminderRuleTrigger"));
    DelayedToolTip::install(m_trigger, 500, [] { return localizeText(QStringLiteral("预警触发时刻基准价格与表现回溯")); });
    texts->addWidget(m_trigger, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    m_toggle = new SquareIconButton(kRuleButton, this);
    m_toggle->setObjectName(QStringLiteral("reminderRuleToggle"));
    m_edit = new SquareIconButton(kRuleButton, this);
    m_edit->setObjectName(QStringLiteral("reminderRuleEdit"));
    m_delete = new SquareIconButton(kRuleButton, this);
    m_delete->setObjectName(QStringLiteral("reminderRuleDelete"));
    for (SquareIconButton* b : {m_toggle, m_edit, m_delete})
        row->addWidget(b, 0, Qt::AlignVCenter);
    // The press hands over the row's own copy and leaves the row as it is; an operation that was
    // not supplied is skipped.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        if (m_actions.toggle)
            m_actions.toggle(m_task);
    });
    connect(m_edit, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        if (m_actions.edit)
            m_actions.edit(m_task);
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        hapticHeavyImpact();
        if (m_actions.remove)
            m_actions.remove(m_task);
    });
    // Must follow the creation of all children: refresh() uses them without null checks, and it
    // gives them their first content.
    RefreshHub::instance().add(this, this);
    refresh();
}

void ReminderRuleRow::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool on = m_task.isOn;
    static_cast<RuleStateDot*>(m_dot)->setOn(on);
    const bool index = isIndexRule(m_task);
    m_period->setVisible(!index);
    if (!index) {
        m_period->setText(reminderPeriodBadgeText(m_task));
        // Weekly and monthly rules get a colour of their own; other periods pass an invalid QColor
        // and choose none here.
        m_period->setColor(m_task.klt == QLatin1String("102")   ? kWeeklyBlue
                           : m_task.klt == QLatin1String("103") ? kMonthlyPurple
                                                                : QColor());
        m_period->setDimmed(!on);
    }
    m_description->setRule(m_task);
    const QString trigger = reminderTriggerText(m_task);
    m_trigger->setVisible(!trigger.isEmpty());
    if (!trigger.isEmpty())
        m_trigger->setTexts(trigger, reminderChangeText(m_task.triggerInc),
                            m_task.triggerInc ? colorBySign(t.dark, *m_task.triggerInc) : t.text);
    m_trigger->setDimmed(!on);
    m_toggle->setGlyph(on ? MaterialIconName("notifications_active") : MaterialIconName("notifications_off"),
                       on ? kRuleOrange : t.hint);
    m_toggle->setToolTipText(localizeText(on ? QStringLiteral("点击暂停提醒") : QStringLiteral("点击开启提醒")));
    m_edit->setGlyph("edit_note", kWeeklyBlue);
    m_edit->setToolTipText(localizeText(QStringLiteral("编辑提醒规则")));
    m_delete->setGlyph("delete_outline", t.danger);
    m_delete->setToolTipText(localizeText(QStringLiteral("删除此项提醒")));
    update();
}

void ReminderRuleRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 0.8 wide and reaches 0.4 to each side of the path, so an inset of 0.5 keeps the
    // whole border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_task.isOn) {
        p.setPen(QPen(alpha(t.primary, t.dark ? 0.30 : 0.18), 0.8));
        p.setBrush(alpha(t.primary, t.dark ? 0.10 : 0.04));
    } else {
        p.setPen(QPen(alpha(t.border, 0.7), 0.8));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(box, 10, 10);
}

// --- ReminderGroupCard ---------------------------------------------------------------------------

ReminderGroupCard::ReminderGroupCard(const QList<ReminderRuleEntry>& group, const ReminderRuleActions& actions, QWidget* parent)
    : QWidget(parent), m_first(group.first().task)
{
    // The group must not be empty, as the initializer list has already taken its first rule. Name,
    // code and the fund tag come from that rule alone.
    setObjectName(reminderRuleGroupKey(m_first));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 12, 12);
    col->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("reminderGroupName"));
    m_name->setTextFormat(Qt::PlainText);
    header->addWidget(m_name);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("reminderGroupCode"));
    m_code->setTextFormat(Qt::PlainText);
    header->addWidget(m_code);
    if (isEtfCode(m_first.code)) {
        m_etf = new EtfBadge(this);
        header->addWidget(m_etf, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    m_add = new SquareIconButton(kRuleButton, this);
    m_add->setObjectName(QStringLiteral("reminderGroupAdd"));
    header->addWidget(m_add);
    col->addLayout(header);
    col->addWidget(new ThinDivider(this));
    for (const ReminderRuleEntry& e : group) {
        auto* row = new ReminderRuleRow(e.task, actions, this);
        col->addWidget(row);
        m_rows.append(row);
    }
    // The add function is copied into the handler because actions is a reference that need not
    // outlive the constructor. The card passes itself as the context, with the localized name.
    connect(m_add, &QAbstractButton::clicked, this, [this, add = actions.add] {
        hapticLightImpact();
        if (add)
            add(this, m_first.code, localizeText(m_first.name));
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

// Renews only the header. The rows are registered with the refresh hub themselves and are not
// called from here.
void ReminderGroupCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_name->setFont(t.titleFont(16, 700));
    m_name->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_name->setText(localizeText(m_first.name));
    privacyBlur(m_name);
    m_code->setFont(t.numberFont(12));
    m_code->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_code->setText(m_first.code);
    privacyBlur(m_code);
    m_add->setGlyph("add_circle", t.primary);
    m_add->setToolTipText(localizeText(QStringLiteral("添加提醒")));
    update();
}

void ReminderGroupCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 0.8));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace tavo
