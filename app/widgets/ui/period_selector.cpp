/*
 * Shows a row of period chips, one for each option, and reports taps through a callback. A tap
 * does not move the highlight: that happens when setSelected() stores the new code and has the
 * chips animate towards selected or unselected. The chips hold only an index and read code, label
 * and height from the selector's options, so the option list must keep its order and length after
 * construction. Hovering a chip starts a timer that ends in an explanation bubble.
 */
#include "widgets/ui/period_selector.h"

#include "theme/colors.h"
#include "widgets/ui/hover_bubble.h"
#include "widgets/ui/motion.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QPointer>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr int kChipMs = 150;
constexpr qreal kChipPadH = 10;
constexpr qreal kChipFont = 12;
constexpr qreal kChipRadius = 6;
constexpr int kDefaultChipHeight = 24;

// The key may be a code or a label. The texts are static because a reference is returned, and an
// unknown key gives the empty one, which explanationFor() takes as no match.
const QString& screeningText(const QString& key)
{
    static const QString day = QStringLiteral("日线选股：以日K线为周期计算策略指标，反映单日量价与短期形态变化。");
    static const QString week = QStringLiteral("周线选股：以周K线聚合计算策略指标，平滑单日短期波动，反映中期趋势形态。");
    static const QString month = QStringLiteral("月线选股：以月K线聚合计算策略指标，消除短期价格噪音，反映长期周期趋势。");
    static const QString none;
    if (key == QLatin1String("101") || key == QStringLiteral("日线"))
        return day;
    if (key == QLatin1String("102") || key == QStringLiteral("周线"))
        return week;
    if (key == QLatin1String("103") || key == QStringLiteral("月线"))
        return month;
    return none;
}

// Shares the codes of screeningText() but not its labels, so a code alone cannot tell which of the
// two tables is meant.
const QString& chartText(const QString& key)
{
    static const QString day = QStringLiteral("日K线：以单日交易数据绘制走势，反映短期量价波动。");
    static const QString week = QStringLiteral("周K线：以每周交易数据聚合绘制走势，平滑单日杂波，观察中期走势。");
    static const QString month = QStringLiteral("月K线：以每月交易数据聚合绘制走势，观察大周期长期走势。");
    static const QString none;
    if (key == QLatin1String("101") || key == QStringLiteral("日K"))
        return day;
    if (key == QLatin1String("102") || key == QStringLiteral("周K"))
        return week;
    if (key == QLatin1String("103") || key == QStringLiteral("月K"))
        return month;
    return none;
}
} // namespace

class PeriodChip : public QWidget {
public:
    PeriodChip(PeriodSelector* owner, int index) : QWidget(owner), m_owner(owner), m_index(index)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(kChipMs);
        m_anim->setEasingCurve(easeOutCurve());
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_level = v.toReal();
            update();
        });
        m_tipTimer = new QTimer(this);
        m_tipTimer->setSingleShot(true);
        m_tipTimer->setInterval(PeriodSelector::kTooltipDelayMs);
        connect(m_tipTimer, &QTimer::timeout, this, [this]() { showTip(); });
    }

    const QString& code() const { return m_owner->m_options.options[m_index].first; }
    const QString& label() const { return m_owner->m_options.options[m_index].second; }
    bool isSelected() const { return code() == m_owner->m_options.selected; }

    void syncSelected(bool animate)
    {
        const qreal target = isSelected() ? 1.0 : 0.0;
        // Being at the target is not enough while an animation runs: a chip selected and at once
        // deselected is still at 0 but heading for 1, and has to be stopped.
        if (target == m_level && m_anim->state() != QAbstractAnimation::Running)
            return;
        m_anim->stop();
        if (!animate || !isVisible()) {
            m_level = target;
            update();
            return;
        }
        // Starts from the present level, so a change of selection midway turns round without a
        // jump.
        m_anim->setStartValue(m_level);
        m_anim->setEndValue(target);
        m_anim->start();
    }

    QString tooltipText() const
    {
        const QString text = PeriodSelector::explanationFor(code(), label());
        return text.isEmpty() ? QString() : localizeText(text);
    }

    QSize sizeHint() const override
    {
        const ThemeTokens& t = ThemeTokens::current();
        // Measured at the selected weight, the heavier of the two, so the chip keeps its width
        // when the selection changes.
        const QFontMetricsF fm(t.bodyFont(kChipFont, 600));
        // A given height is that of the whole selector, so the padding comes off it: 32 with 4
        // above and 4 below leaves 24. Without one, the chip grows with the font from a minimum of
        // 24.
        const int h = m_owner->m_options.height
            ? std::max(1, int(std::lround(*m_owner->m_options.height)) - m_owner->m_options.padding.top()
                              - m_owner->m_options.padding.bottom())
            : std::max(kDefaultChipHeight, int(std::ceil(fm.height() + 6)));
        return {int(std::ceil(fm.horizontalAdvance(localizeText(label())) + 2 * kChipPadH)), h};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        QColor fill = t.primary;
        fill.setAlphaF((t.dark ? 0.18 : 0.12) * m_level);
        if (m_level < 1 && underMouse()) {
            QColor hover = t.primary;
            hover.setAlphaF(0.06);
            // The hover tint appears only at level 0. As soon as the selection fill has begun to
            // show it takes over, so the two are never mixed.
            fill = m_level > 0 ? fill : hover;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, kChipRadius, kChipRadius);
        if (hasFocus()) {
            p.setPen(QPen(t.primary, 1.2));
            p.setBrush(Qt::NoBrush);
            // The inset is half the pen's width, which keeps the whole stroke inside the widget,
            // where it is not clipped.
            p.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), kChipRadius, kChipRadius);
        }
        p.setPen(mixColor(t.textMuted, t.primary, m_level));
        // The weight has no steps in between here, so it switches halfway through the colour
        // change.
        p.setFont(t.bodyFont(kChipFont, m_level > 0.5 ? 600 : 500));
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, localizeText(label()));
    }

    void enterEvent(QEnterEvent* event) override
    {
        update();
        if (!tooltipText().isEmpty())
            m_tipTimer->start();
        QWidget::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        update();
        hideTip();
        QWidget::leaveEvent(event);
    }

    bool event(QEvent* event) override
    {
        // The chip shows its own tooltip after its own delay.
        if (event->type() == QEvent::ToolTip)
            return true;
        return QWidget::event(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the chip does nothing, so a press can be cancelled by dragging off it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_owner->chipTapped(m_index);
        event->accept();
    }
    // Accepting the press keeps the mouse with this chip, which is how it gets the matching
    // release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_owner->chipTapped(m_index);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* e) override { QWidget::focusInEvent(e); update(); }
    void focusOutEvent(QFocusEvent* e) override { QWidget::focusOutEvent(e); update(); }
    void hideEvent(QHideEvent* e) override
    {
        // Jumps to the target level, so a chip shown again does not appear halfway between the two
        // states.
        finishAnimation(m_anim);
        hideTip();
        QWidget::hideEvent(e);
    }

public:
    QWidget* bubble() const { return m_bubble; }
    // The timer is a child object and is destroyed after this body has run, so hideTip() can still
    // stop it.
    ~PeriodChip() override { hideTip(); }

private:
    void showTip()
    {
        const QString text = tooltipText();
        // A leave may go missing (a window appearing under the pointer): ask where it is now.
        if (text.isEmpty() || !rect().contains(mapFromGlobal(QCursor::pos())))
            return;
        // Closes an earlier bubble before its pointer is overwritten.
        hideTip();
        m_bubble = HoverBubble::showBelow(this, text, PeriodSelector::kTooltipShowMs);
    }

    void hideTip()
    {
        // Also cancels a tip still waiting for its delay, as when the pointer leaves early.
        m_tipTimer->stop();
        if (m_bubble)
            m_bubble->close();
        m_bubble = nullptr;
    }

    PeriodSelector* m_owner;
    int m_index;
    // 0 is unselected and 1 selected; the fill, the text colour and the weight all follow from it.
    qreal m_level = 0;
    QVariantAnimation* m_anim = nullptr;
    QTimer* m_tipTimer = nullptr;
    QPointer<HoverBubble> m_bubble;
};

PeriodSelector::Entries PeriodSelector::defaultEntries()
{
    return {{QStringLiteral("101"), QStringLiteral("日K")},
            {QStringLiteral("102"), QStringLiteral("周K")},
            {QStringLiteral("103"), QStringLiteral("月K")}};
}

QString PeriodSelector::explanationFor(const QString& code, const QString& label)
{
    // The code is tried first and the label second, so an entry with an unfamiliar code can still
    // be explained by its label.
    auto lookup = [&](const QString& (*table)(const QString&)) {
        const QString& byCode = table(code);
        return byCode.isEmpty() ? table(label) : byCode;
    };
    // The label chooses the table: "101" labelled "日线" gets the screening text, while "101"
    // labelled "日K" gets the chart text. A label with neither sign falls back to screening.
    if (label.contains(QStringLiteral("线")))
        return lookup(screeningText);
    if (label.contains(QLatin1Char('K')))
        return lookup(chartText);
    return lookup(screeningText);
}

PeriodSelector::PeriodSelector(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_options.padding);
    row->setSpacing(2);
    for (int i = 0; i < m_options.options.size(); ++i) {
        auto* chip = new PeriodChip(this, i);
        m_chips << chip;
        row->addWidget(chip);
    }
    if (m_options.height)
        setFixedHeight(int(std::lround(*m_options.height)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (auto* chip : m_chips)
        chip->syncSelected(false);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Does not call onChanged, so the owner can call this from that callback without a loop. A code
// that matches no option leaves every chip unselected.
void PeriodSelector::setSelected(const QString& code)
{
    if (code == m_options.selected)
        return;
    m_options.selected = code;
    for (auto* chip : m_chips)
        chip->syncSelected(true);
}

QWidget* PeriodSelector::chip(int index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips[index] : nullptr;
}

QWidget* PeriodSelector::visibleTooltip() const
{
    for (auto* chip : m_chips)
        if (chip->bubble() && chip->bubble()->isVisible())
            return chip->bubble();
    return nullptr;
}

QString PeriodSelector::chipTooltip(int index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips[index]->tooltipText() : QString();
}

void PeriodSelector::chipTapped(int index)
{
    // A tap on the chip already selected is reported too; ignoring it is up to the callback.
    if (m_options.onChanged)
        m_options.onChanged(m_options.options[index].first);
}

void PeriodSelector::refresh()
{
    for (auto* chip : m_chips) {
        // A new language or text size changes the label's width, so the layout has to ask for the
        // size hint again.
        chip->updateGeometry();
        chip->setAccessibleName(localizeText(chip->label()));
        chip->update();
    }
    updateGeometry();
    update();
}

void PeriodSelector::paintEvent(QPaintEvent*)
{
    if (!m_options.boxed)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tray = mutedColor(t.dark);
    tray.setAlphaF(t.dark ? 0.35 : 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(tray);
    p.drawRoundedRect(QRectF(rect()), kChipRadius + 2, kChipRadius + 2);
}

} // namespace tavo
