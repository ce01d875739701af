/*
 * Draws a row of pool segments with a sliding thumb and turns clicks and arrow keys into requests
 * to the host. Mouse and keyboard both end in tap(), which hands the key to the callback and
 * leaves the stored key alone. The host answers through setCurrentKey(), which stores the key and
 * starts two animations, one for the thumb position and one for the label colours. Their ticks
 * write the values that paintEvent() reads, so painting keeps no progress of its own.
 */
#include "screening/ui/target_pool_selector.h"

#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

const QList<TargetPoolSelector::Segment>& TargetPoolSelector::segments()
{
    // The order here is the order on screen and the index used throughout. The first entry is also
    // what an unmatched key falls back to.
    static const QList<Segment> s{
        {QStringLiteral("stock"), QStringLiteral("股票"), QStringLiteral("以全市场 5000+ A股股票为标的池进行策略计算")},
        {QStringLiteral("etf"), QStringLiteral("ETF"),
         QStringLiteral("以全市场 1100+ 场内交易型开放式指数基金为标的池进行策略计算")},
    };
    return s;
}

int TargetPoolSelector::indexOfKey(const QString& key)
{
    const QList<Segment>& s = segments();
    for (int i = 0; i < s.size(); ++i)
        if (s[i].key == key)
            return i;
    return 0;
}

TargetPoolSelector::TargetPoolSelector(QString currentKey, std::function<void(const QString&)> onChanged, double height,
                                       QWidget* parent)
    : QWidget(parent), m_key(std::move(currentKey)), m_onChanged(std::move(onChanged)), m_height(height),
      m_thumbAnim(new QVariantAnimation(this)), m_labelAnim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("TargetPoolSelector"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    // The zones do not exist yet at this point; resizeEvent() places them once the resize is
    // delivered, which Qt defers for a hidden widget until it is shown.
    setFixedSize(sizeHint());
    m_thumbAnim->setDuration(kThumbMs);
    m_thumbAnim->setEasingCurve(easeOutCubicCurve());
    connect(m_thumbAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_thumbPos = v.toReal();
        update();
    });
    m_labelAnim->setDuration(kLabelMs);
    m_labelAnim->setStartValue(0.0);
    m_labelAnim->setEndValue(1.0);
    connect(m_labelAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_labelBlend = v.toReal();
        update();
    });
    // Both start on the current segment, so the first paint shows it settled, with no fade from
    // another label.
    m_thumbPos = currentIndex();
    m_labelFrom = currentIndex();
    // One zone per segment carries its tooltip and the click cursor; presses go on to the selector.
    for (int i = 0; i < segments().size(); ++i) {
        auto* zone = new QWidget(this);
        zone->setObjectName(QStringLiteral("TargetPoolSegment_") + segments()[i].key);
        zone->setAttribute(Qt::WA_NoSystemBackground);
        zone->setCursor(Qt::PointingHandCursor);
        m_zones << zone;
        // The text is localised inside the callback rather than stored, and the index is captured
        // by value because the loop variable is gone by then.
        m_toolTips << DelayedToolTip::install(zone, kToolTipWaitMs, [i] { return localizeText(segments()[i].toolTip); });
    }
    RefreshHub::instance().add(this, this);
    refresh();
}

QSize TargetPoolSelector::sizeHint() const
{
    // Two segments give 52 * 2 + 2 * 2 = 108 pixels of width.
    return QSize(int(std::ceil(kSegmentWidth * double(segments().size()) + 2 * kInset)), int(std::lround(m_height)));
}

void TargetPoolSelector::setCurrentKey(const QString& key)
{
    if (key == m_key)
        return;
    const int before = currentIndex();
    m_key = key;
    const int after = currentIndex();
    // Different keys can share an index: going from an unmatched key to "stock" stays on 0, so the
    // key is stored but nothing moves.
    if (after == before)
        return;
    m_labelFrom = before;
    m_thumbAnim->stop();
    m_labelAnim->stop();
    // A hidden selector jumps to the end state, so it does not slide when it next appears.
    if (!isVisible()) {
        m_thumbPos = after;
        m_labelBlend = 1;
        update();
        return;
    }
    // Starting from the drawn position lets a change in mid-slide carry on from there: at 0.6 on
    // the way to 1, a return to 0 runs from 0.6.
    m_thumbAnim->setStartValue(m_thumbPos);
    m_thumbAnim->setEndValue(double(after));
    m_thumbAnim->start();
    m_labelBlend = 0;
    m_labelAnim->start();
}

bool TargetPoolSelector::isAnimating() const
{
    return m_thumbAnim->state() == QAbstractAnimation::Running || m_labelAnim->state() == QAbstractAnimation::Running;
}

QRectF TargetPoolSelector::segmentRect(int index) const
{
    // At index 1 the left edge is 2 + 52 = 54 and the right edge 106, which leaves the 2 pixel
    // inset.
    return QRectF(kInset + index * kSegmentWidth, kInset, kSegmentWidth, height() - 2 * kInset);
}

QRectF TargetPoolSelector::thumbRect() const
{
    return QRectF(kInset + m_thumbPos * kSegmentWidth, kInset, kSegmentWidth, height() - 2 * kInset);
}

void TargetPoolSelector::refresh()
{
    // A repaint is enough, since paintEvent() reads the theme and localises the labels each time.
    update();
}

void TargetPoolSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (int i = 0; i < m_zones.size(); ++i)
        m_zones[i]->setGeometry(segmentRect(i).toAlignedRect());
}

int TargetPoolSelector::indexAt(const QPointF& pos) const
{
    // QRectF::contains() includes the edges, so a point exactly on the shared border at x = 54
    // goes to the earlier segment. The inset around the segments gives -1.
    for (int i = 0; i < segments().size(); ++i)
        if (segmentRect(i).contains(pos))
            return i;
    return -1;
}

void TargetPoolSelector::tap(int index)
{
    if (index < 0 || index >= segments().size())
        return;
    const QString& key = segments()[index].key;
    // The shown segment asks for nothing: the host already runs on it.
    if (index == currentIndex() || key == m_key)
        return;
    if (m_onChanged)
        m_onChanged(key);
}

void TargetPoolSelector::mousePressEvent(QMouseEvent* event)
{
    // A press with another button stores -1, which also cancels a left press still held.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    event->accept();
}

void TargetPoolSelector::mouseReleaseEvent(QMouseEvent* event)
{
    const int at = indexAt(event->position());
    // A click counts only if it ends on the segment where it began; dragging to another one before
    // letting go does nothing.
    if (event->button() == Qt::LeftButton && at >= 0 && at == m_pressed)
        tap(at);
    m_pressed = -1;
    event->accept();
}

void TargetPoolSelector::keyPressEvent(QKeyEvent* event)
{
    const int sel = currentIndex();
    if (event->key() == Qt::Key_Left && sel > 0)
        tap(sel - 1);
    else if (event->key() == Qt::Key_Right && sel < segments().size() - 1)
        tap(sel + 1);
    else {
        // Other keys, and arrows that point past either end, go to the base class, which ignores
        // them so that a parent can handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TargetPoolSelector::hideEvent(QHideEvent* event)
{
    finishAnimation(m_thumbAnim);
    finishAnimation(m_labelAnim);
    QWidget::hideEvent(event);
}

void TargetPoolSelector::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(8.0, height() / 2.0);
    // Half of the 0.8 outline width, which keeps the unfocused stroke inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    p.setPen(QPen(hasFocus() ? t.primary : borderColor(t.dark), hasFocus() ? 1.2 : 0.8));
    p.setBrush(t.dark ? withOpacity(Qt::white, 0.04) : withOpacity(Qt::black, 0.03));
    p.drawRoundedRect(track, radius, radius);

    const QRectF thumb = thumbRect();
    // Taking the inset off the radius keeps the thumb's corners concentric with the track's: 8 - 2
    // = 6. The floor at 0 covers very low heights.
    const double tr = std::max(0.0, radius - kInset);
    if (!t.dark)
        paintBoxShadows(p, thumb, tr, {BoxShadow{QColor(0, 0, 0, 22), QPointF(0, 1), 3, 0}});
    p.setPen(QPen(withOpacity(t.primary, t.dark ? 0.45 : 0.30), 0.8));
    p.setBrush(t.dark ? mixColor(QColor::fromRgba(0xFF2D3748), t.primary, 0.22) : mixColor(QColor(Qt::white), t.primary, 0.08));
    p.drawRoundedRect(thumb, tr, tr);

    const int sel = currentIndex();
    const QFont f = t.bodyFont(12, 600);
    p.setFont(f);
    for (int i = 0; i < segments().size(); ++i) {
        // The labels cross-fade: moving from 0 to 1 with the blend at 0.25, segment 1 has a
        // quarter of the primary colour and segment 0 still three quarters. At a blend of 1 only
        // the selected label is coloured.
        double level = i == sel ? m_labelBlend : 0;
        if (i == m_labelFrom && m_labelFrom != sel)
            level = std::max(level, 1 - m_labelBlend);
        p.setPen(mixColor(t.textMuted, t.primary, std::clamp(level, 0.0, 1.0)));
        p.drawText(segmentRect(i), Qt::AlignCenter | Qt::TextSingleLine, localizeText(segments()[i].label));
    }
}

} // namespace tavo
