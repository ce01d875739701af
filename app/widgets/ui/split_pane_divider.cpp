/*
 * Turns pointer input on a narrow vertical strip into drag steps, a drag end and a double click,
 * and paints a bar that fades between an idle and a highlighted look. Hover changes run through
 * setHovered, which moves m_level between 0 and 1; the bar's width and both paint layers derive
 * from that one value. The divider does not resize anything itself: bindStockListWidth connects
 * its signals to the functions that adjust, commit and reset the list width.
 */
#include "widgets/ui/split_pane_divider.h"

#include "theme/colors.h"
#include "store/stock_list_width.h"
#include "widgets/ui/motion.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

namespace {
constexpr int kDividerHoverMs = 150;
constexpr qreal kIdleWidth = 2;
constexpr qreal kHoverWidth = 4;

QColor alpha(const QColor& c, qreal a)
{
    QColor out = c;
    out.setAlphaF(a);
    return out;
}
} // namespace

SplitPaneDivider::SplitPaneDivider(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kBoxWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::SizeHorCursor);
    setMouseTracking(true);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kDividerHoverMs);
    m_anim->setEasingCurve(easeOutCurve());
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_level = v.toReal();
        update();
    });
    RefreshHub::instance().add(this, this);
}

qreal SplitPaneDivider::barWidth() const
{
    // Halfway through the animation, at level 0.5, the bar is 2 + (4 - 2) * 0.5 = 3 px wide.
    return kIdleWidth + (kHoverWidth - kIdleWidth) * m_level;
}

void SplitPaneDivider::refresh()
{
    update();
}

void SplitPaneDivider::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_anim->stop();
    if (!isVisible()) {
        m_level = hovered ? 1 : 0;
        update();
        return;
    }
    // Starting from the current level lets a hover that reverses midway turn back without a jump.
    m_anim->setStartValue(m_level);
    m_anim->setEndValue(hovered ? 1.0 : 0.0);
    m_anim->start();
}

void SplitPaneDivider::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void SplitPaneDivider::leaveEvent(QEvent* event)
{
    // A drag can carry the pointer off the strip; the highlight then stays until the release,
    // which checks where the pointer ended up.
    if (!m_pressed)
        setHovered(false);
    QWidget::leaveEvent(event);
}

void SplitPaneDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    // Global coordinates keep the steps true when the strip itself moves during the drag, which
    // would shift widget-relative positions.
    m_lastX = event->globalPosition().x();
    event->accept();
}

void SplitPaneDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        setHovered(rect().contains(event->position().toPoint()));
        return;
    }
    const qreal x = event->globalPosition().x();
    const qreal delta = x - m_lastX;
    // Each step is measured from the previous move, so receivers must add the deltas up: after a
    // press at 100, moves to 105 and 112 report 5 and 7.
    m_lastX = x;
    if (delta != 0) {
        m_dragging = true;
        Q_EMIT dragged(delta);
    }
    event->accept();
}

void SplitPaneDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT dragEnded();
    }
    if (!rect().contains(event->position().toPoint()))
        setHovered(false);
    event->accept();
}

void SplitPaneDivider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt delivers another release after the double click; with m_pressed cleared,
        // mouseReleaseEvent passes it on and reports no drag end.
        m_pressed = false;
        m_dragging = false;
        Q_EMIT doubleTapped();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SplitPaneDivider::hideEvent(QHideEvent* event)
{
    finishAnimation(m_anim);
    QWidget::hideEvent(event);
}

void SplitPaneDivider::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = barWidth();
    const QRectF bar((width() - w) / 2, 0, w, height());
    // The two looks cross-fade: the idle colour at opacity 1 - m_level, then the accent glow and
    // gradient at opacity m_level. At either end only one of them is painted.
    if (m_level < 1) {
        p.setOpacity(1 - m_level);
        p.fillRect(bar, borderColor(t.dark));
    }
    if (m_level > 0) {
        p.setOpacity(m_level);
        const QColor accent = t.primary;
        paintBoxShadows(p, bar, 0, {BoxShadow{alpha(accent, 0.3), QPointF(0, 0), 4, 0}});
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, alpha(accent, 0.8));
        g.setColorAt(1, alpha(accent, 0.4));
        p.fillRect(bar, g);
    }
}

void bindStockListWidth(SplitPaneDivider* divider)
{
    QObject::connect(divider, &SplitPaneDivider::dragged, divider, [](double dx) { adjustStockListWidth(dx); });
    QObject::connect(divider, &SplitPaneDivider::dragEnded, divider, []() { commitStockListWidth(); });
    QObject::connect(divider, &SplitPaneDivider::doubleTapped, divider, []() { resetStockListWidth(); });
}

} // namespace tavo
