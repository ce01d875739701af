/*
 * Draws equal segments on a rounded track with a highlight that slides to the selected one. A
 * click on another segment just emits tapped; the selection moves when setSelected() is called, so
 * the owner decides whether to accept it. m_selected holds the target index at once, while
 * m_position is the highlight's fractional place, driven by the animation and read when painting.
 * Hit testing and painting share segmentRect(), which keeps them in step.
 */
#include "alerts/ui/channel_segment_bar.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

namespace {
constexpr double kTrackPadding = 3;
constexpr double kDotSize = 6;
constexpr double kIconSize = 16;
} // namespace

ChannelSegmentBar::ChannelSegmentBar(int height, double fontSize, QWidget* parent)
    : QWidget(parent), m_fontSize(fontSize)
{
    setFixedHeight(height);
    // Without tracking, move events arrive only while a button is held and hovering would not
    // show.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(easeOutCubicCurve());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toDouble();
        update();
    });
    RefreshHub::instance().add(this, this);
}

// The selected index is kept if it still exists, even when the items differ; otherwise the first
// segment is selected without a slide. Items go in before setSelected(), which clamps to the items
// present.
void ChannelSegmentBar::setItems(const QList<Item>& items)
{
    m_items = items;
    if (m_selected >= m_items.size())
        setSelected(0, false);
    update();
}

void ChannelSegmentBar::setSelected(int index, bool animate)
{
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs bounds in
    // order.
    index = std::clamp(index, 0, std::max(0, int(m_items.size()) - 1));
    m_selected = index;
    m_slide->stop();
    if (animate && isVisible()) {
        // Starts from where the highlight is now, so a change in mid-slide continues without a
        // jump.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(double(index));
        m_slide->start();
    } else {
        m_position = index;
    }
    update();
}

bool ChannelSegmentBar::isAnimating() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

// At width 366 with three items each segment is 120 wide and the second starts at 123. Without
// items the count is taken as 1 to avoid dividing by zero.
QRectF ChannelSegmentBar::segmentRect(int index) const
{
    const int n = std::max(1, int(m_items.size()));
    const double w = (width() - 2 * kTrackPadding) / n;
    return QRectF(kTrackPadding + index * w, kTrackPadding, w, height() - 2 * kTrackPadding);
}

QRectF ChannelSegmentBar::highlightRect() const
{
    const QRectF first = segmentRect(0);
    // Position 1.5 with 120-wide segments puts the left edge at 183, halfway between the second
    // and third.
    return first.translated(m_position * first.width(), 0);
}

QSize ChannelSegmentBar::sizeHint() const
{
    return QSize(360, height());
}

// Neighbours share an edge, which counts for the left one because it is tested first; the outer
// padding gives -1.
int ChannelSegmentBar::indexAt(const QPointF& pos) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (segmentRect(i).contains(pos))
            return i;
    return -1;
}

void ChannelSegmentBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position());
    if (event->button() == Qt::LeftButton && index >= 0 && index != m_selected)
        Q_EMIT tapped(index);
}

void ChannelSegmentBar::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position());
    if (index != m_hover) {
        m_hover = index;
        update();
    }
}

void ChannelSegmentBar::leaveEvent(QEvent*)
{
    m_hover = -1;
    update();
}

void ChannelSegmentBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(12.0, track.height() / 2);
    p.setPen(QPen(withOpacity(t.border, t.dark ? 0.5 : 0.8), 1));
    p.setBrush(withOpacity(t.text, t.dark ? 0.06 : 0.04));
    p.drawRoundedRect(track, radius, radius);

    if (!m_items.isEmpty()) {
        const QRectF h = highlightRect();
        p.setPen(QPen(withOpacity(t.primary, t.dark ? 0.45 : 0.25), 1));
        p.setBrush(t.dark ? withOpacity(t.primary, 0.22) : t.surface);
        p.drawRoundedRect(h, radius - 2, radius - 2);
    }

    const QFont font = t.bodyFont(m_fontSize, 600);
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items.at(i);
        const QRectF seg = segmentRect(i);
        if (i == m_hover && i != m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.text, 0.04));
            p.drawRoundedRect(seg.adjusted(2, 2, -2, -2), radius - 3, radius - 3);
        }
        // How near the highlight is: the colour follows it as it slides.
        const double near = std::clamp(1.0 - std::abs(m_position - i), 0.0, 1.0);
        // At position 0.7 segment 0 has 0.3 and segment 1 has 0.7, so the ink switches as the
        // highlight passes halfway.
        QColor ink = near > 0.5 ? t.primary : t.textMuted;
        if (near > 0.5 && t.dark)
            ink = t.text;
        const double iconRoom = item.icon ? kIconSize + 5 : 0;
        const double dotRoom = item.active ? kDotSize + 5 : 0;
        // A 120-wide segment with icon and dot leaves 120 - 16 - 21 - 11 = 72 for the label; a
        // very narrow one gets 0, not a negative width.
        const double maxText = std::max(0.0, seg.width() - 16 - iconRoom - dotRoom);
        const QString label = fm.elidedText(localizeText(item.label), Qt::ElideRight, maxText);
        const double content = iconRoom + fm.horizontalAdvance(label) + dotRoom;
        double x = seg.center().x() - content / 2;
        const double cy = seg.center().y();
        if (item.icon) {
            paintMaterialIcon(p, QRectF(x, cy - kIconSize / 2, kIconSize, kIconSize), *item.icon, ink);
            x += iconRoom;
        }
        p.setPen(ink);
        const double textWidth = fm.horizontalAdvance(label);
        p.drawText(QRectF(x, seg.top(), textWidth + 1, seg.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        // This 5 is the gap already counted in dotRoom, so the dot ends where the centred content
        // does.
        x += textWidth + 5;
        if (item.active) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.success);
            p.drawEllipse(QRectF(x, cy - kDotSize / 2, kDotSize, kDotSize));
        }
    }
}

} // namespace tavo
