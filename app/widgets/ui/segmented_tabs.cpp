/*
 * Draws a pill of labelled segments and reports a click or an arrow key through onChanged, without
 * changing the selection itself. The owner answers with setSelected, which slides the thumb and
 * cross-fades two labels. Both animations write into members that paintEvent reads, so a frame is
 * drawn from m_thumbPos, m_labelFrom and m_labelBlend alone. Painting and hit testing share
 * segmentWidth, which keeps a click on the segment that is seen.
 */
#include "widgets/ui/segmented_tabs.h"

#include "theme/colors.h"
#include "widgets/ui/motion.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr double kOutline = 0.8;
constexpr double kPadding = 2.5;
// Twice this is kChrome (6.6) in the header, which the width sums use; the two must change
// together.
constexpr double kInset = kOutline + kPadding; // 3.3
constexpr int kThumbMs = 200;
constexpr int kLabelMs = 180;

QColor blend(const QColor& a, const QColor& b, double t)
{
    return mixColor(a, b, std::clamp(t, 0.0, 1.0));
}
} // namespace

SegmentedTabs::SegmentedTabs(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(int(std::lround(m_options.height)));
    if (m_options.segmentWidth) {
        // Three segments of 50 give 150 + 6.6, rounded up to 157 px. An empty list still keeps the
        // width of one segment.
        setFixedWidth(int(std::ceil(*m_options.segmentWidth * std::max<qsizetype>(1, m_options.options.size()) + kChrome)));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_thumbAnim = new QVariantAnimation(this);
    m_thumbAnim->setDuration(kThumbMs);
    m_thumbAnim->setEasingCurve(easeOutCubicCurve());
    connect(m_thumbAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_thumbPos = v.toReal();
        update();
    });
    m_labelAnim = new QVariantAnimation(this);
    m_labelAnim->setDuration(kLabelMs);
    m_labelAnim->setStartValue(0.0);
    m_labelAnim->setEndValue(1.0);
    connect(m_labelAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_labelBlend = v.toReal();
        update();
    });
    // Taken straight from the selection, so the first paint shows the thumb in its place without a
    // slide.
    m_thumbPos = selectedIndex();
    m_labelFrom = selectedIndex();
    RefreshHub::instance().add(this, this);
    refresh();
}

int SegmentedTabs::selectedIndex() const
{
    const auto& entries = m_options.options;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].first == m_options.selected)
            return i;
    // A value that matches no entry shows the first segment as selected, while m_options.selected
    // keeps the unmatched value.
    return 0;
}

void SegmentedTabs::setSelected(const QVariant& value)
{
    if (value == m_options.selected)
        return;
    // Read before the value is replaced, as the label that loses its emphasis can only be found by
    // the old value.
    const int before = selectedIndex();
    m_options.selected = value;
    // Different values can share an index, such as two unmatched ones that both give 0; then
    // nothing has to move.
    if (selectedIndex() != before) {
        m_labelFrom = before;
        moveThumb(isVisible());
    }
    update();
}

void SegmentedTabs::setEntries(const Entries& entries)
{
    m_options.options = entries;
    if (m_options.segmentWidth)
        setFixedWidth(int(std::ceil(*m_options.segmentWidth * std::max<qsizetype>(1, entries.size()) + kChrome)));
    // The old position may now belong to another entry, so the slide is dropped and the thumb
    // placed where the kept value is found in the new list.
    m_thumbAnim->stop();
    m_thumbPos = selectedIndex();
    m_labelFrom = selectedIndex();
    m_labelBlend = 1;
    updateGeometry();
    update();
}

void SegmentedTabs::moveThumb(bool animate)
{
    const double target = selectedIndex();
    m_thumbAnim->stop();
    m_labelAnim->stop();
    if (!animate) {
        m_thumbPos = target;
        m_labelBlend = 1;
        update();
        return;
    }
    // Starts from where the thumb stands now, so a change in mid slide goes on without a jump: at
    // 0.4 on the way to 1, a choice of 2 runs from 0.4 to 2.
    m_thumbAnim->setStartValue(m_thumbPos);
    m_thumbAnim->setEndValue(target);
    m_thumbAnim->start();
    m_labelBlend = 0;
    m_labelAnim->start();
}

double SegmentedTabs::segmentWidth() const
{
    const qsizetype n = m_options.options.size();
    if (n <= 0)
        return 0;
    if (m_options.segmentWidth)
        return *m_options.segmentWidth;
    // The chrome comes off before the width is shared: 307 px with four entries gives 300.4 / 4 =
    // 75.1 each.
    return std::max(0.0, width() - kChrome) / double(n);
}

QRectF SegmentedTabs::segmentRect(int index) const
{
    const double w = segmentWidth();
    return QRectF(kInset + index * w, kInset, w, height() - 2 * kInset);
}

QRectF SegmentedTabs::thumbRect() const
{
    const double w = segmentWidth();
    return QRectF(kInset + m_thumbPos * w, kInset, w, height() - 2 * kInset);
}

QSize SegmentedTabs::sizeHint() const
{
    const qsizetype n = std::max<qsizetype>(1, m_options.options.size());
    // Without a set width each segment is hinted at 72, so three ask for 216 + 6.6, rounded up to
    // 223.
    const double seg = m_options.segmentWidth ? *m_options.segmentWidth : 72;
    return {int(std::ceil(seg * n + kChrome)), int(std::lround(m_options.height))};
}

void SegmentedTabs::refresh()
{
    setFont(ThemeTokens::current().bodyFont(m_options.fontSize, 500));
    update();
}

int SegmentedTabs::indexAt(const QPointF& pos) const
{
    const double w = segmentWidth();
    if (w <= 0 || pos.y() < 0 || pos.y() > height())
        return -1;
    // Rounds down rather than towards zero, so a point on the left padding is a miss: at x = 2, (2
    // - 3.3) / 72 gives -1, not segment 0. On the right padding the result is the entry count,
    // which the next line refuses.
    const int i = int(std::floor((pos.x() - kInset) / w));
    return i >= 0 && i < m_options.options.size() ? i : -1;
}

void SegmentedTabs::choose(int index)
{
    if (index < 0 || index >= m_options.options.size())
        return;
    const QVariant& value = m_options.options[index].first;
    if (value == m_options.selected)
        return;
    hapticLightImpact();
    if (m_options.onChanged)
        m_options.onChanged(value);
}

void SegmentedTabs::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    event->accept();
}

void SegmentedTabs::mouseReleaseEvent(QMouseEvent* event)
{
    const int at = indexAt(event->position());
    // A click counts only when pressed and released on one segment; m_pressed is -1 after a press
    // beside the segments or with another button.
    if (event->button() == Qt::LeftButton && at >= 0 && at == m_pressed)
        choose(at);
    m_pressed = -1;
    event->accept();
}

void SegmentedTabs::mouseMoveEvent(QMouseEvent* event)
{
    const int at = indexAt(event->position());
    if (at != m_hover) {
        m_hover = at;
        update();
    }
}

void SegmentedTabs::leaveEvent(QEvent*)
{
    m_hover = -1;
    update();
}

void SegmentedTabs::keyPressEvent(QKeyEvent* event)
{
    // Any key brings the ring out, even when a click gave the focus.
    if (!m_keyboardFocus) {
        m_keyboardFocus = true;
        update();
    }
    const int n = int(m_options.options.size());
    const int sel = selectedIndex();
    switch (event->key()) {
    case Qt::Key_Left:
        // The ends do not wrap: Left on the first segment is accepted but changes nothing, as is
        // Right on the last.
        if (sel > 0)
            choose(sel - 1);
        break;
    case Qt::Key_Right:
        if (sel < n - 1)
            choose(sel + 1);
        break;
    default:
        // The base class ignores keys it has no use for, so they reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SegmentedTabs::hideEvent(QHideEvent* event)
{
    finishAnimation(m_thumbAnim);
    finishAnimation(m_labelAnim);
    QWidget::hideEvent(event);
}

void SegmentedTabs::focusInEvent(QFocusEvent* event)
{
    // The ring marks a focus the keyboard brought; a click or a page that opens shows none.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void SegmentedTabs::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

bool SegmentedTabs::showsFocusRing() const
{
    return hasFocus() && m_keyboardFocus;
}

void SegmentedTabs::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in by half the outline, 0.4, so that its outer edge falls on the widget's edge and is
    // not cut off.
    const QRectF track = QRectF(rect()).adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2);
    QColor trackFill = mutedColor(t.dark);
    trackFill.setAlphaF(t.dark ? 0.35 : 0.3);
    const bool ring = showsFocusRing();
    p.setPen(QPen(ring ? themeAccentColor(t.dark, t.scheme) : borderColor(t.dark), ring ? 1.2 : kOutline));
    p.setBrush(trackFill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    const qsizetype n = m_options.options.size();
    // Without entries, or when too narrow for them, only the empty track is shown.
    if (n == 0 || segmentWidth() <= 0)
        return;
    const QRectF thumb = thumbRect();
    const qreal tr = thumb.height() / 2;
    if (!t.dark)
        paintBoxShadows(p, thumb, tr, {BoxShadow{QColor(0, 0, 0, 20), QPointF(0, 1), 3, 0}});
    p.setPen(Qt::NoPen);
    p.setBrush(t.dark ? QColor::fromRgba(0xFF4A5568) : QColor(Qt::white));
    p.drawRoundedRect(thumb, tr, tr);

    const int sel = selectedIndex();
    const QColor emphasised = t.dark ? QColor(Qt::white) : t.text;
    const QColor muted = t.textMuted;
    for (int i = 0; i < n; ++i) {
        double level = 0; // 1 = emphasised
        // The two labels trade their emphasis: with m_labelBlend at 0.25 the selected one has
        // level 0.25 and the one left behind 0.75. The weight below does not blend; it changes at
        // once.
        if (i == sel)
            level = m_labelBlend;
        if (i == m_labelFrom && m_labelFrom != sel)
            level = std::max(level, 1 - m_labelBlend);
        QColor c = blend(muted, emphasised, level);
        if (i == m_hover && i != sel)
            c = blend(c, emphasised, 0.4);
        const QString label = localizeText(m_options.options[i].second);
        const QRectF seg = segmentRect(i).adjusted(4, 0, -4, 0);
        QFont f = t.bodyFont(m_options.fontSize, i == sel ? 600 : 500);
        // One line, scaled down to fit its segment.
        const qreal textW = QFontMetricsF(f).horizontalAdvance(label);
        // A 90 px label in a 64 px segment at size 12 gives 12 × 64 / 90 = 8.5, cut to 8 and never
        // below 1. A font sized in points reports a pixel size of -1 and is left as it is.
        if (textW > seg.width() && seg.width() > 0 && f.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * seg.width() / textW))));
        p.setFont(f);
        p.setPen(c);
        p.drawText(seg, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
}

} // namespace tavo
