/*
 * Holds a row of widgets in a scroll area without scroll bars and shows at the ends, by arrows or
 * by a fade, that more lies beyond. Layout requests of the row and resizes lead to relayout, which
 * places the arrows, the viewport and the row and then brings the kept item back into view. The
 * scroll bar's signals lead to updateEnds, so the ends follow any scrolling, whether by wheel,
 * arrow or code. Placing comes before scrolling, because item positions and the scroll range
 * result from it.
 */
#include "widgets/ui/arrow_scroll_strip.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/sideways_wheel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace tavo {

namespace {

// The strip's own area: the wheel moves it sideways, and it never draws scroll bars.
class StripScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override { scrollSideways(this, event); }
};

// An end's arrow: a chevron pointing out of the strip, faded where there is nothing more.
class StripArrow : public QAbstractButton {
public:
    StripArrow(bool pointsLeft, QWidget* parent) : QAbstractButton(parent), m_left(pointsLeft)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // Has Qt repaint the button when the pointer enters or leaves, so the underMouse shade
        // stays current.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The disc takes the shorter side less one pixel at each end: a button of 28 × 36 gets a
        // disc of 26 at (1, 5).
        const double side = std::min(width(), height()) - 2.0;
        const QRectF disc(QPointF((width() - side) / 2.0, (height() - side) / 2.0), QSizeF(side, side));
        if (isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.text, isDown() ? 0.14 : underMouse() ? 0.1 : 0.05));
            p.drawEllipse(disc);
        }
        const QColor ink = isEnabled() ? t.text : withOpacity(t.textMuted, 0.35);
        const QRectF icon(disc.center() - QPointF(8, 8), QSizeF(16, 16));
        paintMaterialIcon(p, icon, m_left ? MaterialIconName("chevron_left") : MaterialIconName("chevron_right"), ink);
    }

private:
    bool m_left;
};

} // namespace

ArrowScrollStrip::ArrowScrollStrip(QWidget* parent, Ends ends) : QWidget(parent), m_ends(ends)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll = new StripScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip sizes its row itself, so the row's places are known as soon as it changes.
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    // Takes up the spare width, so that items in front of it stay packed to the left.
    m_row->addStretch(1);
    m_scroll->setWidget(m_content);
    // QScrollArea::setWidget turns this property on, so it has to be turned off again after the
    // call.
    m_content->setAutoFillBackground(false);
    // Layout requests of the items go to m_content, their parent, and reach the strip only through
    // this filter.
    m_content->installEventFilter(this);

    auto* left = new StripArrow(true, this);
    left->setObjectName(QStringLiteral("stripArrowLeft"));
    m_left = left;
    auto* right = new StripArrow(false, this);
    right->setObjectName(QStringLiteral("stripArrowRight"));
    m_right = right;
    m_left->hide();
    m_right->hide();
    connect(m_left, &QAbstractButton::clicked, this, &ArrowScrollStrip::stepLeft);
    connect(m_right, &QAbstractButton::clicked, this, &ArrowScrollStrip::stepRight);
    if (m_ends == Ends::Fades) {
        // The viewport's own opacity fades the row into whatever lies under the strip.
        m_fade = new QGraphicsOpacityEffect(m_scroll->viewport());
        // Off until updateEnds finds an end to fade.
        m_fade->setEnabled(false);
        m_scroll->viewport()->setGraphicsEffect(m_fade);
    }
    // valueChanged covers scrolling; rangeChanged covers a row or viewport whose width changes
    // while the value stays the same.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateEnds(); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateEnds(); });
    RefreshHub::instance().add(this, this);
    refresh();
    relayout();
}

QList<QWidget*> ArrowScrollStrip::items() const
{
    QList<QWidget*> out;
    // The stretch has no widget and is passed over. isHidden looks at the item's own state, so
    // items are also found while the strip itself is not yet on screen.
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget* w = m_row->itemAt(i)->widget(); w && !w->isHidden())
            out << w;
    return out;
}

void ArrowScrollStrip::insertItem(int index, QWidget* item)
{
    // The index counts the entries of the layout, hidden items included; a negative one would put
    // the item behind the stretch.
    m_row->insertWidget(index, item);
    item->show();
}

QSize ArrowScrollStrip::sizeHint() const
{
    return m_content->sizeHint();
}

QSize ArrowScrollStrip::minimumSizeHint() const
{
    // In arrow mode this leaves room for both arrows and 40 pixels of the row between them.
    return {(m_ends == Ends::Arrows ? 2 * kArrowWidth : 0) + 40, m_content->sizeHint().height()};
}

void ArrowScrollStrip::placeParts()
{
    const QSize natural = m_content->sizeHint();
    // Asking the parent for a new layout only when the natural width changes keeps each placing
    // from causing another.
    if (natural.width() != m_naturalWidth) {
        m_naturalWidth = natural.width();
        updateGeometry();
    }
    // Measured against the whole strip, not the viewport the arrows narrow, so showing the arrows
    // cannot alter the answer: a row of 390 in a strip of 400 gets none.
    const bool overflows = natural.width() > width();
    const bool arrows = overflows && m_ends == Ends::Arrows;
    const int arrow = arrows ? kArrowWidth : 0;
    m_left->setVisible(arrows);
    m_right->setVisible(arrows);
    m_left->setGeometry(0, 0, kArrowWidth, height());
    m_right->setGeometry(width() - kArrowWidth, 0, kArrowWidth, height());
    m_scroll->setGeometry(arrow, 0, std::max(0, width() - 2 * arrow), height());
    // Never narrower than the viewport, so a short row fills it; what a long row has beyond the
    // viewport becomes the scroll range.
    m_content->resize(std::max(natural.width(), m_scroll->viewport()->width()), height());
    // Applies the row layout at once. Otherwise the item positions that scrollToShow reads next
    // could still be the old ones.
    m_row->activate();
    updateEnds();
    // Sent last and only on a change, so listeners find the parts already in place.
    if (overflows != m_overflows) {
        m_overflows = overflows;
        Q_EMIT overflowChanged(overflows);
    }
}

void ArrowScrollStrip::relayout()
{
    placeParts();
    if (m_keep)
        scrollToShow(m_keep);
}

void ArrowScrollStrip::updateEnds()
{
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    const bool before = bar->value() > bar->minimum();
    const bool after = bar->value() < bar->maximum();
    m_left->setEnabled(before);
    m_right->setEnabled(after);
    if (!m_fade)
        return;
    m_fadeLeft = before;
    m_fadeRight = after;
    m_fade->setEnabled(before || after);
    if (!before && !after)
        return;
    // At least 1, so that the division below is defined for an empty viewport.
    const double w = std::max(1, m_scroll->viewport()->width());
    // The cap keeps the left stop ahead of the right one: at 0.45 the row is still fully opaque
    // from 0.45 to 0.55.
    const double edge = std::min(0.45, kFadeWidth / w);
    QLinearGradient mask(0, 0, w, 0);
    // Only the alpha of the mask counts: black keeps the row, transparent lets it vanish. An end
    // with nothing beyond it is black throughout.
    mask.setColorAt(0, before ? Qt::transparent : Qt::black);
    mask.setColorAt(edge, Qt::black);
    mask.setColorAt(1 - edge, Qt::black);
    mask.setColorAt(1, after ? Qt::transparent : Qt::black);
    m_fade->setOpacityMask(QBrush(mask));
}

void ArrowScrollStrip::refresh()
{
    m_left->setToolTip(localizeText(QStringLiteral("向左滚动")));
    m_right->setToolTip(localizeText(QStringLiteral("向右滚动")));
    m_left->update();
    m_right->update();
}

bool ArrowScrollStrip::isShownWhole(QWidget* item) const
{
    if (!item || item->isHidden())
        return false;
    const int value = m_scroll->horizontalScrollBar()->value();
    const QRect g = item->geometry();
    // QRect::right() is the last pixel inside, hence the strict comparison: with value 0 and a
    // viewport of 200, an item at 150 that is 50 wide ends at 199 and is whole.
    return g.left() >= value && g.right() < value + m_scroll->viewport()->width();
}

void ArrowScrollStrip::ensureVisible(QWidget* item)
{
    // An item just inserted may still have its layout request pending, so its position is settled
    // first.
    placeParts();
    scrollToShow(item);
}

void ArrowScrollStrip::scrollToShow(QWidget* item)
{
    // Item geometry can be compared with scroll values only for direct children of m_content,
    // whose coordinates start at the row's left end.
    if (!item || item->parentWidget() != m_content)
        return;
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int room = m_scroll->viewport()->width();
    const QRect g = item->geometry();
    // Scrolls by the least that is needed and leaves a whole item alone. With value 0 and room
    // 200, an item from 180 to 259 moves the value to 259 + 1 - 200 = 60.
    if (g.left() < bar->value())
        bar->setValue(g.left());
    else if (g.right() >= bar->value() + room)
        bar->setValue(g.right() + 1 - room);
}

void ArrowScrollStrip::keepInView(QWidget* item)
{
    // Relayouts keep showing this item from now on; null ends that and leaves the scroll position
    // as it is.
    m_keep = item;
    if (item)
        ensureVisible(item);
}

void ArrowScrollStrip::stepLeft()
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const QList<QWidget*> row = items();
    // Searching from the right finds the nearest item that starts before the left edge: with
    // starts at 0, 104 and 208 and a value of 150, the strip goes to 104.
    for (auto it = row.crbegin(); it != row.crend(); ++it)
        if ((*it)->geometry().left() < bar->value()) {
            bar->setValue((*it)->geometry().left());
            return;
        }
    bar->setValue(bar->minimum());
}

void ArrowScrollStrip::stepRight()
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int room = m_scroll->viewport()->width();
    // The mirror of stepLeft: the first item ending beyond the right edge is brought flush with
    // it. With value 0, room 250 and items ending at 99, 203 and 307, the value becomes 58.
    for (QWidget* w : items())
        if (w->geometry().right() >= bar->value() + room) {
            bar->setValue(w->geometry().right() + 1 - room);
            return;
        }
    bar->setValue(bar->maximum());
}

bool ArrowScrollStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        // An item came, went or changed its size: the arrows and the kept item follow.
        const bool handled = QWidget::eventFilter(watched, event);
        relayout();
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

void ArrowScrollStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace tavo
