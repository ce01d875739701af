#include "widgets/ui/pull_refresh_area.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>

namespace tavo {

namespace {
constexpr int kIndicatorSize = 36;
constexpr qreal kDragResistance = 0.5;  // pull per pixel dragged
constexpr qreal kWheelPullPerNotch = 32; // a wheel notch of 120
constexpr int kWheelIdleMs = 220;        // the end of a wheel gesture
constexpr qreal kDragSlop = 6;
constexpr int kRestY = 14; // where the turning indicator rests
} // namespace

// The round indicator at the top: a refresh arrow that turns with the pull, then a turning arc.
class PullRefreshArea::Indicator : public QWidget {
public:
    explicit Indicator(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
    {
        setObjectName(QStringLiteral("pullRefreshIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kIndicatorSize + 8, kIndicatorSize + 8);
        m_timer->setInterval(16);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }
    void setState(qreal progress, bool turning)
    {
        m_progress = progress;
        if (turning != m_timer->isActive()) {
            if (turning)
                m_timer->start();
            else
                m_timer->stop();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool turning = m_timer->isActive();
        p.setOpacity(turning ? 1.0 : std::clamp(m_progress, 0.0, 1.0));
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setPen(QPen(t.border, 0.8));
        p.setBrush(t.surface);
        p.drawEllipse(box);
        const QRectF inner = box.adjusted(9, 9, -9, -9);
        if (turning) {
            p.setPen(QPen(t.primary, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(inner, -m_angle * 16, 270 * 16);
            return;
        }
        // The arrow turns with the pull and is full once the pull would refresh.
        p.translate(box.center());
        p.rotate(std::min(m_progress, 1.0) * 270);
        p.translate(-box.center());
        paintMaterialIcon(p, inner.adjusted(-2, -2, 2, 2), "refresh", m_progress >= 1 ? t.primary : t.textMuted);
    }

private:
    QTimer* m_timer;
    qreal m_progress = 0;
    int m_angle = 0;
};

PullRefreshArea::PullRefreshArea(QWidget* parent)
    : QScrollArea(parent), m_indicator(new Indicator(this)), m_wheelIdle(new QTimer(this))
{
    m_indicator->hide();
    m_wheelIdle->setSingleShot(true);
    m_wheelIdle->setInterval(kWheelIdleMs);
    connect(m_wheelIdle, &QTimer::timeout, this, [this] {
        m_wheelActive = false;
        if (m_pull > 0 && !m_refreshing)
            release();
    });
    setFocusPolicy(Qt::StrongFocus);
}

bool PullRefreshArea::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

void PullRefreshArea::setPull(qreal pull)
{
    m_pull = std::clamp(pull, 0.0, kMaxPull);
    const bool shown = m_refreshing || m_pull > 0;
    m_indicator->setVisible(shown);
    if (!shown) {
        m_indicator->setState(0, false);
        return;
    }
    // From above the top edge down to its resting place as the pull reaches the threshold, then
    // a little further.
    const qreal h = m_indicator->height();
    const qreal travel = std::min(m_pull / kThreshold, 1.0);
    qreal y = -h + (h + kRestY) * travel + std::max(0.0, m_pull - kThreshold) * 0.3;
    if (m_refreshing)
        y = std::max(y, qreal(kRestY));
    m_indicator->move((width() - m_indicator->width()) / 2, int(std::lround(y)));
    m_indicator->raise();
    m_indicator->setState(m_pull / kThreshold, m_refreshing);
}

void PullRefreshArea::release()
{
    m_dragging = false;
    if (m_pull >= kThreshold && !m_refreshing) {
        startRefresh();
        return;
    }
    settleBack();
}

void PullRefreshArea::settleBack()
{
    if (m_settle)
        m_settle->stop();
    if (m_pull <= 0) {
        setPull(0);
        return;
    }
    auto* a = new QVariantAnimation(this);
    m_settle = a;
    a->setStartValue(m_pull);
    a->setEndValue(0.0);
    a->setDuration(200);
    a->setEasingCurve(easeOutCubicCurve());
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPull(v.toReal()); });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void PullRefreshArea::startRefresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_dragging = false;
    settleBack();
    setPull(m_pull);
    Q_EMIT refreshRequested();
}

void PullRefreshArea::finishRefresh()
{
    if (!m_refreshing)
        return;
    m_refreshing = false;
    setPull(m_pull);
}

bool PullRefreshArea::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && !m_refreshing && atTop()) {
            m_pressed = true;
            m_pressAt = e->position();
            // Taken, so the moves come here; the content did not want it.
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed)
            break;
        const qreal dy = e->position().y() - m_pressAt.y();
        if (!m_dragging && dy > kDragSlop && atTop())
            m_dragging = true;
        if (m_dragging) {
            if (m_settle)
                m_settle->stop();
            setPull((dy - kDragSlop) * kDragResistance);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !m_pressed)
            break;
        m_pressed = false;
        if (m_dragging) {
            release();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

void PullRefreshArea::wheelEvent(QWheelEvent* event)
{
    if (!m_wheelActive) {
        m_wheelActive = true;
        m_wheelFromBelow = !atTop();
    }
    m_wheelIdle->start();
    const qreal up = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                   : event->angleDelta().y() / 120.0 * kWheelPullPerNotch;
    if (!m_refreshing && !m_wheelFromBelow && atTop() && (up > 0 || m_pull > 0)) {
        if (m_settle)
            m_settle->stop();
        setPull(m_pull + up);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void PullRefreshArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        startRefresh();
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void PullRefreshArea::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    // Whatever the refresh does next, it starts from a still indicator.
    if (m_settle)
        m_settle->stop();
    m_refreshing = false;
    m_pressed = false;
    m_dragging = false;
    m_wheelActive = false;
    setPull(0);
}

void PullRefreshArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    setPull(m_pull);
}

} // namespace tavo
