/*
 * Draws a row of equal icon segments and turns clicks and arrow keys into onSelect calls. Input
 * does not move the highlight itself: the owner answers with setSelected, which changes the chosen
 * index at once and lets the animation carry m_position there. Painting reads both, so the ink
 * switches immediately while the highlight slides. Drawing and hit testing share segmentWidth, so
 * what is seen and what is clicked agree.
 */
#include "support/ui/icon_segment_bar.h"

#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/motion.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

IconSegmentBar::IconSegmentBar(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    // The keyboard brings the focus (and its ring); a click does not.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(m_options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The inner max keeps the upper bound at 0 when there are no segments, since std::clamp needs
    // a range that is not reversed. With three segments an index of 7 becomes 2.
    m_options.selected = std::clamp(m_options.selected, 0, std::max(0, count() - 1));
    m_position = m_options.selected;
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(m_options.slideMs);
    m_slide->setEasingCurve(m_options.curve);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toDouble();
        update();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

void IconSegmentBar::setSelected(int index)
{
    index = std::clamp(index, 0, std::max(0, count() - 1));
    // Returns before the stop below, so repeating the current index leaves a running slide alone.
    if (index == m_options.selected)
        return;
    m_options.selected = index;
    m_slide->stop();
    if (isVisible()) {
        // Starts from where the highlight is now, so a change halfway does not jump: at 0.6 on the
        // way to 1, choosing 2 slides from 0.6 to 2. Both ends are doubles because the animation
        // interpolates between values of one type.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(double(index));
        m_slide->start();
    } else {
        m_position = index;
    }
    refresh();
}

double IconSegmentBar::segmentWidth() const
{
    // A width of 308 with three segments gives (308 − 8) / 3 = 100. A bar narrower than its
    // padding gives 0, which indexAt treats as nothing to hit.
    return count() > 0 ? std::max(0.0, double(width() - 2 * kPadding)) / count() : 0.0;
}

QRectF IconSegmentBar::segmentRect(int index) const
{
    const double w = segmentWidth();
    return QRectF(kPadding + index * w, kPadding, w, height() - 2 * kPadding);
}

QRectF IconSegmentBar::highlightRect() const
{
    const double w = segmentWidth();
    // Like segmentRect, but with a fractional index: at width 100 and position 0.5 the left edge
    // is 4 + 50 = 54.
    return QRectF(kPadding + m_position * w, kPadding, w, height() - 2 * kPadding);
}

QColor IconSegmentBar::inkOf(int index) const
{
    const ThemeTokens& t = ThemeTokens::current();
    return index == m_options.selected ? t.primary : t.textMuted;
}

void IconSegmentBar::refresh()
{
    QStringList names;
    for (const Segment& s : m_options.segments)
        names << localizeText(s.label);
    setAccessibleName(names.join(QLatin1Char(' ')));
    // With no segments the chosen index is still 0, so this test prevents a read past the empty
    // list.
    if (m_options.selected < names.size())
        setAccessibleDescription(names[m_options.selected]);
    update();
}

QSize IconSegmentBar::sizeHint() const
{
    return QSize(std::max(1, count()) * 96 + 2 * kPadding, m_options.height);
}

int IconSegmentBar::indexAt(const QPointF& pos) const
{
    const double w = segmentWidth();
    if (w <= 0)
        return -1;
    // floor matters left of the first segment: at x = 2 and width 100 the quotient is −0.02, which
    // floor makes −1 and a plain cast would make 0.
    const int i = int(std::floor((pos.x() - kPadding) / w));
    return i >= 0 && i < count() ? i : -1;
}

void IconSegmentBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    event->accept();
}

void IconSegmentBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int at = indexAt(event->position());
    // A click counts only if press and release hit the same segment. The test for at >= 0 is
    // needed because two misses are both −1 and would match.
    if (event->button() == Qt::LeftButton && at >= 0 && at == m_pressed && m_options.onSelect)
        m_options.onSelect(at);
    m_pressed = -1;
    event->accept();
}

void IconSegmentBar::keyPressEvent(QKeyEvent* event)
{
    const int sel = m_options.selected;
    // Stays −1 for an arrow key at either end. That key is still accepted below, so it does not
    // travel on to the parent.
    int to = -1;
    if (event->key() == Qt::Key_Left && sel > 0)
        to = sel - 1;
    else if (event->key() == Qt::Key_Right && sel < count() - 1)
        to = sel + 1;
    else if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (to >= 0 && m_options.onSelect)
        m_options.onSelect(to);
    event->accept();
}

void IconSegmentBar::hideEvent(QHideEvent* event)
{
    finishAnimation(m_slide);
    QWidget::hideEvent(event);
}

bool IconSegmentBar::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void IconSegmentBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the stroke, which is centred on its path, stays inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(t.border, 0.8), 1));
    p.setBrush(t.dark ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10));
    p.drawRoundedRect(track, 12, 12);

    const QRectF hl = highlightRect().adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(t.primary, t.dark ? 0.45 : 0.30), 1));
    p.setBrush(t.dark ? QColor(255, 255, 255, 26) : QColor(255, 255, 255));
    p.drawRoundedRect(hl, 9, 9);
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(t.primary, 0.8), 1.5));
        p.setBrush(Qt::NoBrush);
        // One pixel outside the highlight on each side, with the radius one larger so the corners
        // run parallel.
        p.drawRoundedRect(hl.adjusted(-1, -1, 1, 1), 10, 10);
    }

    const QFont labelFont = t.bodyFont(m_options.stacked ? 12.5 : 14, 600);
    p.setFont(labelFont);
    const QFontMetricsF fm(labelFont);
    for (int i = 0; i < count(); ++i) {
        const Segment& s = m_options.segments[i];
        const QRectF box = segmentRect(i);
        const QColor ink = inkOf(i);
        const QString label = localizeText(s.label);
        p.setPen(ink);
        if (m_options.stacked) {
            const double icon = 20;
            // Icon, gap and text line are centred as one block.
            const double total = icon + 4 + fm.height();
            const double top = box.top() + (box.height() - total) / 2;
            paintMaterialIcon(p, QRectF(box.center().x() - icon / 2, top, icon, icon), s.icon, ink);
            p.drawText(QRectF(box.left(), top + icon + 4, box.width(), fm.height()), Qt::AlignCenter,
                       fm.elidedText(label, Qt::ElideRight, box.width() - 6));
        } else {
            const double icon = 18;
            // In a box 100 wide the text gets at most 100 − 18 − 20 = 62. Icon, gap and text then
            // take 86, which leaves 7 on each side.
            const double textW = std::min(fm.horizontalAdvance(label), box.width() - icon - 20);
            const double left = box.left() + (box.width() - (icon + 6 + textW)) / 2;
            paintMaterialIcon(p, QRectF(left, box.center().y() - icon / 2, icon, icon), s.icon, ink);
            // The extra pixel keeps rounding from eliding a label that just fits.
            p.drawText(QRectF(left + icon + 6, box.top(), textW + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(label, Qt::ElideRight, textW + 1));
        }
    }
}

} // namespace tavo
