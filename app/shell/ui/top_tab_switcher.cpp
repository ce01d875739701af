/*
 * Shows three tabs in one box, with a pill that slides under the selected one. Clicks and arrow
 * keys only report the wanted index through tap() and m_onSelect; the selection changes in
 * setSelected(), so nothing moves until that is called. slideTo() animates m_offset, the pill's
 * distance from the first segment, and painting reads it, so the label colours switch at once
 * while the pill is still on its way.
 */
#include "shell/ui/top_tab_switcher.h"

#include "widgets/ui/material_icon.h"
#include "shell/ui/shell_style.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

namespace {

struct Segment {
    const char16_t* label;
    MaterialIconName glyph;
};

// A position in this array is the index used by setSelected(), tap() and the callback. The bounds
// 3 and 2 are written out in the methods below and must change with the number of tabs.
const Segment kSegments[3] = {
    {u"选股", "filter_alt"},
    {u"行情", "candlestick_chart"},
    {u"策略", "science"},
};

} // namespace

TopTabSwitcher::TopTabSwitcher(QWidget* parent) : QWidget(parent), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("TopTabSwitcher"));
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, move events would come only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_anim->setDuration(kSlideMs);
    m_anim->setEasingCurve(easeInOutCubicCurve());
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = v.toDouble();
        update();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

QString TopTabSwitcher::label(int index) const
{
    // An index outside 0 to 2 yields an empty string instead of reading past the array.
    return index >= 0 && index < 3 ? localizeText(QString::fromUtf16(kSegments[index].label)) : QString();
}

QRect TopTabSwitcher::segmentRect(int index) const
{
    // Segments adjoin without gap or overlap, so a point belongs to at most one of them.
    return QRect(kInset + index * kSegmentWidth, (kHeight - kSegmentHeight) / 2, kSegmentWidth, kSegmentHeight);
}

int TopTabSwitcher::indexAt(const QPoint& pos) const
{
    for (int i = 0; i < 3; ++i)
        if (segmentRect(i).contains(pos))
            return i;
    return -1;
}

void TopTabSwitcher::setSelected(int index)
{
    // Out-of-range values are pulled in, -1 to 0 and 5 to 2, whereas tap() drops them.
    index = std::clamp(index, 0, 2);
    if (index == m_selected)
        return;
    m_selected = index;
    slideTo(index);
}

void TopTabSwitcher::slideTo(int index)
{
    const double target = index * kSegmentWidth;
    m_anim->stop();
    // While hidden the pill jumps straight to its place, so no slide is left over for the next
    // show.
    if (!isVisible()) {
        m_offset = target;
        update();
        return;
    }
    // A slide interrupted halfway continues from where the pill is.
    const double from = m_offset;
    // valueChanged writes m_offset, so it is blocked while the old and new ranges are mixed;
    // otherwise the pill could jump.
    m_anim->blockSignals(true);
    m_anim->setStartValue(from);
    m_anim->setEndValue(target);
    m_anim->setCurrentTime(0);
    m_anim->blockSignals(false);
    m_anim->start();
}

void TopTabSwitcher::tap(int index)
{
    // Choosing the selected tab again does not reach the callback.
    if (index < 0 || index > 2 || index == m_selected)
        return;
    if (m_onSelect)
        m_onSelect(index);
}

void TopTabSwitcher::refresh()
{
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << label(i);
    setAccessibleName(names.join(QStringLiteral(" / ")));
    update();
}

void TopTabSwitcher::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(borderColor(t.dark), 1));
    p.setBrush(t.dark ? QColor(255, 255, 255, 10) : QColor(15, 23, 42, 9));
    p.drawRoundedRect(box, 12, 12);
    // The ring appears only when the focus came by Tab or Shift+Tab, as noted in focusInEvent().
    if (m_keyboardFocus && hasFocus())
        shellstyle::paintFocusRing(p, QRectF(rect()), 12, t);

    // The highlight pill under the segments.
    const QRectF pill(kInset + m_offset, (kHeight - kSegmentHeight) / 2.0, kSegmentWidth, kSegmentHeight);
    BoxShadows soft{BoxShadow{QColor(0, 0, 0, t.dark ? 60 : 22), QPointF(0, 1), 4, 0}};
    paintBoxShadows(p, pill, 9, soft);
    p.setBrush(t.dark ? QColor(255, 255, 255, 20) : QColor(Qt::white));
    p.setPen(QPen(t.dark ? QColor(255, 255, 255, 22) : QColor(15, 23, 42, 18), 0.8));
    p.drawRoundedRect(pill, 9, 9);

    QFont f = t.bodyFont(13, 600);
    p.setFont(f);
    const QFontMetricsF fm(f);
    for (int i = 0; i < 3; ++i) {
        const QRectF seg = segmentRect(i);
        const bool on = i == m_selected;
        // The selected tab keeps the primary colour under the mouse; the hover colour is for the
        // other two.
        QColor ink = on ? t.primary : t.textMuted;
        if (!on && i == m_hover)
            ink = shellstyle::strongText(t.dark);
        const QString text = label(i);
        // Icon (16), gap (6) and text are centred as one block. A 26 px text makes 48 px, so the
        // icon starts 24 px left of the centre and the text 2 px left of it.
        const qreal w = 16 + 6 + fm.horizontalAdvance(text);
        const qreal x = seg.center().x() - w / 2;
        paintMaterialIcon(p, QRectF(x, seg.center().y() - 8, 16, 16), kSegments[i].glyph, ink);
        p.setPen(ink);
        // The text box is 2 px wider than the measured text, which leaves room for rounding.
        p.drawText(QRectF(x + 22, seg.top(), w - 22 + 2, seg.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void TopTabSwitcher::mousePressEvent(QMouseEvent* event)
{
    // Another button stores -1, which no release over a segment can match.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
}

void TopTabSwitcher::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    // Press and release must fall on the same segment, so dragging off a tab before letting go
    // cancels the tap.
    const bool tapped = event->button() == Qt::LeftButton && index >= 0 && index == m_pressed;
    m_pressed = -1;
    if (tapped)
        tap(index);
}

void TopTabSwitcher::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    // Repaints only when the mouse enters a different segment, not at each move.
    if (index != m_hover) {
        m_hover = index;
        update();
    }
}

void TopTabSwitcher::leaveEvent(QEvent*)
{
    m_hover = -1;
    update();
}

void TopTabSwitcher::keyPressEvent(QKeyEvent* event)
{
    // Arrows move between the tabs of the focused switcher, as in any tab bar.
    if (event->key() == Qt::Key_Left && m_selected > 0) {
        tap(m_selected - 1);
        return;
    }
    if (event->key() == Qt::Key_Right && m_selected < 2) {
        tap(m_selected + 1);
        return;
    }
    // Other keys, and an arrow pointing past the first or last tab, go to the base class, which
    // leaves them to the parent.
    QWidget::keyPressEvent(event);
}

void TopTabSwitcher::focusInEvent(QFocusEvent* event)
{
    // Focus returning for another reason, such as the window becoming active, shows no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void TopTabSwitcher::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

} // namespace tavo
