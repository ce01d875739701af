/*
 * Draws a row of equal tabs and moves a highlight between them. Clicks and arrow keys both end in
 * tap(), which adds the haptic and hands over to setActiveIndex(), the one place that changes the
 * active tab and emits activeChanged. m_active switches at once, while m_pos, counted in segments,
 * follows through the animation and is what the highlight is drawn from. Colours are fixed at
 * construction; refresh() only renews words and font.
 */
#include "strategy/conditions/ui/condition_tab_bar.h"

#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr int kTabBarHeight = 40;
} // namespace

ConditionTabBar::ConditionTabBar(const PickerContext& context, QStringList labels, QWidget* parent)
    : QWidget(parent), m_labels(std::move(labels)), m_accent(context.accentColor), m_dark(context.isDark),
      m_colors(PickerPalette::of(context.isDark)), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("conditionTabs"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kTabBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(easeOutCubicCurve());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pos = v.toDouble();
        update();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

// An index out of range or already active is ignored, without a signal. On a visible bar the slide
// starts from where the highlight is now: turned back to 0 while at 0.4, it runs from 0.4 and
// doesn't jump. The signal comes last, when the bar's own state is complete, and is sent for the
// owner's changes too.
void ConditionTabBar::setActiveIndex(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_active)
        return;
    m_active = index;
    m_slide->stop();
    if (isVisible()) {
        m_slide->setStartValue(m_pos);
        m_slide->setEndValue(double(index));
        m_slide->start();
    } else {
        m_pos = index;
    }
    setAccessibleDescription(displayedLabel(index));
    update();
    Q_EMIT activeChanged(index);
}

void ConditionTabBar::tap(int index)
{
    // The same test as in setActiveIndex(), made here first so that a tap without effect gives no
    // haptic.
    if (index < 0 || index >= m_labels.size() || index == m_active)
        return;
    hapticSelectionClick();
    setActiveIndex(index);
}

// At width 360 with two labels each segment is (360 - 6) / 2 = 177 wide, so the second starts at 3
// + 177 = 180. An empty list counts as one segment to avoid a division by zero.
double ConditionTabBar::highlightWidth() const
{
    const qsizetype n = std::max<qsizetype>(1, m_labels.size());
    return std::max(0.0, (width() - 2 * kMargin) / double(n));
}

QRectF ConditionTabBar::segmentRect(int index) const
{
    const double w = highlightWidth();
    return QRectF(kMargin + index * w, kMargin, w, height() - 2 * kMargin);
}

QRectF ConditionTabBar::highlightRect() const
{
    const double w = highlightWidth();
    return QRectF(kMargin + m_pos * w, kMargin, w, height() - 2 * kMargin);
}

QColor ConditionTabBar::labelColor(int index) const
{
    return index == m_active ? m_accent : m_colors.muted;
}

QString ConditionTabBar::displayedLabel(int index) const
{
    return index >= 0 && index < m_labels.size() ? localizeText(m_labels.at(index)) : QString();
}

QSize ConditionTabBar::sizeHint() const
{
    return QSize(360, kTabBarHeight);
}

void ConditionTabBar::refresh()
{
    setFont(ThemeTokens::current().bodyFont(14, 600));
    // displayedLabel() gives an empty string for a missing index, so fewer than two labels do no
    // harm here.
    setAccessibleName(displayedLabel(0) + QStringLiteral(" / ") + displayedLabel(1));
    update();
}

int ConditionTabBar::indexAt(const QPointF& pos) const
{
    const double w = highlightWidth();
    if (w <= 0 || pos.y() < 0 || pos.y() > height())
        return -1;
    // floor() and not a plain cast: at x = 1 the quotient is slightly below zero, which a cast
    // would turn into segment 0, while floor gives -1 and the side margin stays inactive.
    const int i = int(std::floor((pos.x() - kMargin) / w));
    return i >= 0 && i < m_labels.size() ? i : -1;
}

void ConditionTabBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    event->accept();
}

// Only a release on the segment that was pressed counts; dragging to another one or off the bar
// cancels. Releasing any button clears the press.
void ConditionTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int at = indexAt(event->position());
    if (event->button() == Qt::LeftButton && at >= 0 && at == m_pressed)
        tap(at);
    m_pressed = -1;
    event->accept();
}

void ConditionTabBar::keyPressEvent(QKeyEvent* event)
{
    // At either end tap() gets an index out of range and ignores it, but the key is still accepted
    // and goes no further.
    if (event->key() == Qt::Key_Left) {
        tap(m_active - 1);
    } else if (event->key() == Qt::Key_Right) {
        tap(m_active + 1);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ConditionTabBar::hideEvent(QHideEvent* event)
{
    // Ends a slide under way when the bar is hidden; until it is visible again, setActiveIndex()
    // places the highlight directly.
    finishAnimation(m_slide);
    QWidget::hideEvent(event);
}

void ConditionTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? withOpacity(m_accent, 0.7) : m_colors.outline, hasFocus() ? 1.2 : 0.8));
    p.setBrush(m_dark ? QColor(255, 255, 255, 12) : QColor::fromRgba(0xFFF1F3F7));
    p.drawRoundedRect(track, 12, 12);

    const QRectF hl = highlightRect();
    if (!m_dark)
        paintBoxShadows(p, hl, 10, {BoxShadow{QColor(0, 0, 0, 26), QPointF(0, 1), 4, 0}});
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? QColor::fromRgba(0xFF2E3148) : QColor(Qt::white));
    p.drawRoundedRect(hl, 10, 10);

    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF seg = segmentRect(i).adjusted(6, 0, -6, 0);
        QFont f = ThemeTokens::current().bodyFont(14, i == m_active ? 700 : 500);
        const QString label = displayedLabel(i);
        const qreal textW = QFontMetricsF(f).horizontalAdvance(label);
        // A label too wide for its segment is scaled down, not cut: 220 pixels of text in 165 at
        // size 14 gives 10.5, floored to 10. The pixel size is not positive for a font set in
        // points, which is then left alone.
        if (textW > seg.width() && seg.width() > 0 && f.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * seg.width() / textW))));
        p.setFont(f);
        p.setPen(labelColor(i));
        p.drawText(seg, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
}

} // namespace tavo
