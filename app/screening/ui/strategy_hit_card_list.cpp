/*
 * Shows the hits as a scrolling column of equal cards and paints only those in view. extent() is
 * the step from one card to the next; it ties index, scroll value and position together in
 * painting, hit testing and scrolling. Cards may be painted directly or through images kept in
 * m_images, which count as current only while their generation equals m_generation; a change of
 * hits, look, theme or width calls dropImages() to outdate them. A left press is tracked in
 * m_pressed and a single-shot timer, and ends as a tap, a long press or nothing.
 */
#include "screening/ui/strategy_hit_card_list.h"

#include "theme/theme_tokens.h"
#include "widgets/ui/pixel_cache.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tavo {

StrategyHitCardList::StrategyHitCardList(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("strategyHitCardList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setMouseTracking(false);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    // The flag is set before the signal, so the release that follows a long press does not count
    // as a tap too.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressed < 0 || m_pressed >= count())
            return;
        m_longPressFired = true;
        Q_EMIT cardLongPressed(m_pressed);
    });
    RefreshHub::instance().add(this, this);
}

void StrategyHitCardList::setHits(const QList<ScreeningHit>& hits)
{
    m_hits = hits;
    // Images are found by the hit's code, and the same code may now carry other values, so the old
    // ones must not be shown.
    dropImages();
    if (m_images.size() > 256)
        m_images.clear();
    // The pressed index belonged to the old list; left in place, a running timer could report a
    // different hit.
    m_pressed = -1;
    m_longPress->stop();
    updateScrollRange();
    viewport()->update();
}

void StrategyHitCardList::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    // No images are dropped: the selected and the plain card have separate keys. An index outside
    // the list, such as -1, simply matches no card.
    m_selected = index;
    viewport()->update();
}

void StrategyHitCardList::setLook(Look look)
{
    if (look == m_look)
        return;
    m_look = std::move(look);
    dropImages();
    viewport()->update();
}

// In viewport coordinates, so y is negative for a card scrolled past the top. With an extent of 76
// and a scroll value of 100, card 2 starts at 52.
QRectF StrategyHitCardList::cardRect(int index) const
{
    const double y = index * extent() - verticalScrollBar()->value();
    return QRectF(0, y, viewport()->width(), StrategyHitCard::kHeight);
}

// Gives -1 above the first card, past the last and in the gap between two. With an extent of 76, y
// = 145 is 69 into card 1, more than its height of 66, so it hits the gap. The horizontal position
// plays no part.
int StrategyHitCardList::cardAt(const QPoint& pos) const
{
    const double y = pos.y() + verticalScrollBar()->value();
    if (y < 0)
        return -1;
    const int index = int(y / extent());
    if (index >= count() || y - index * extent() > StrategyHitCard::kHeight)
        return -1;
    return index;
}

StrategyHitCard::Input StrategyHitCardList::cardInput(int index) const
{
    StrategyHitCard::Input in;
    in.hit = m_hits.at(index);
    in.selected = index == m_selected;
    in.dark = m_look.dark;
    in.period = m_look.period;
    in.allowedTags = m_look.allowedTags;
    in.showLatestChange = m_look.showLatestChange;
    return in;
}

// Scrolls by the least that shows the whole card, and not at all if it is in view. The top is
// rounded down and the bottom up, so no fraction of a pixel is cut off.
void StrategyHitCardList::ensureVisible(int index)
{
    if (index < 0 || index >= count())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = int(std::floor(index * extent()));
    const int bottom = int(std::ceil(index * extent() + StrategyHitCard::kHeight));
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void StrategyHitCardList::refresh()
{
    // Theme, script or display settings: every card is drawn anew.
    dropImages();
    viewport()->update();
}

void StrategyHitCardList::updateScrollRange()
{
    // The last card has no gap after it: three cards with an extent of 76 and a gap of 10 need
    // 218. A viewport 150 high then gives a scroll range of 0 to 68.
    const int content = count() > 0 ? int(std::ceil(count() * extent() - kCardGap)) : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(int(extent() / 2));
}

void StrategyHitCardList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (m_hits.isEmpty())
        return;
    // dropImages() clears the fonts, so they are made again here, once for all cards. cardImage()
    // uses them unchecked and relies on this having run.
    if (!m_fonts)
        m_fonts = StrategyHitCard::Fonts::current();
    const int value = verticalScrollBar()->value();
    // Both ends are inclusive: with value 100, height 300 and an extent of 76, cards 1 to 5 are
    // painted. The clamp to count() - 1 keeps at() in range below a short list.
    const int first = std::max(0, int(value / extent()));
    const int last = std::min(count() - 1, int((value + viewport()->height()) / extent()));
    const QSize size(viewport()->width(), int(std::ceil(StrategyHitCard::kHeight)));
    const qreal dpr = viewport()->devicePixelRatioF();
    const bool images = paintsOnPixels(p);
    for (int i = first; i <= last; ++i) {
        if (images)
            p.drawPixmap(cardRect(i).topLeft(), cardImage(i, size, dpr));
        else
            StrategyHitCard::paint(p, QRectF(cardRect(i).topLeft(), QSizeF(size)), cardInput(i), *m_fonts);
    }
}

// The reference is for immediate use: the next call may clear the store it points into.
const QPixmap& StrategyHitCardList::cardImage(int index, const QSize& size, qreal dpr)
{
    const ScreeningHit& hit = m_hits.at(index);
    const QString key = hit.code + (index == m_selected ? QStringLiteral("|s") : QStringLiteral("|n"));
    auto it = m_images.find(key);
    // An image is reused only if its generation and its size in device pixels both match, so
    // moving to a screen with another pixel ratio redraws it.
    if (it != m_images.end() && it->generation == m_generation && it->pixmap.size() == size * dpr)
        return it->pixmap;
    if (it == m_images.end()) {
        // A bounded store: a long scroll starts it again.
        if (m_images.size() > 256)
            m_images.clear();
        it = m_images.insert(key, {});
    }
    // An image of an older look is drawn again in place: no new allocation.
    if (it->pixmap.size() != size * dpr) {
        it->pixmap = QPixmap(size * dpr);
        // With the ratio set the painter works in logical units: a card of 300 x 66 at ratio 2
        // fills 600 x 132 pixels.
        it->pixmap.setDevicePixelRatio(dpr);
    }
    // Needed for a new pixmap, whose content is undefined, and for a reused one, where the old
    // drawing would show through the tints.
    it->pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed out to be drawn.
        QPainter p(&it->pixmap);
        StrategyHitCard::paint(p, QRectF(QPointF(0, 0), QSizeF(size)), cardInput(index), *m_fonts);
    }
    it->generation = m_generation;
    return it->pixmap;
}

// Frees no pixmaps; raising the number makes them all outdated, and cardImage() redraws each when
// it is next in view.
void StrategyHitCardList::dropImages()
{
    ++m_generation;
    m_fonts.reset();
}

void StrategyHitCardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A change of height alone leaves the cards as they are, so their images stay valid.
    if (event->oldSize().width() != event->size().width())
        dropImages();
    updateScrollRange();
}

// The base class is not called; the viewport is repainted as a whole. The press is given up
// because another card may now be under the pointer.
void StrategyHitCardList::scrollContentsBy(int, int)
{
    m_longPress->stop();
    m_pressed = -1;
    viewport()->update();
}

void StrategyHitCardList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressed = cardAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    m_longPressFired = false;
    if (m_pressed >= 0)
        m_longPress->start();
    event->accept();
}

void StrategyHitCardList::mouseMoveEvent(QMouseEvent* event)
{
    // A drag is no press.
    if (m_pressed >= 0 && (event->position().toPoint() - m_pressPos).manhattanLength() > 8) {
        // More than 8 px of travel, across and down added together, ends the press: 5 and 4 make
        // 9. With m_pressed at -1 the release gives no tap either.
        m_longPress->stop();
        m_pressed = -1;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void StrategyHitCardList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_longPress->stop();
    // Cleared before the signal, so a slot that changes the list finds no press pending. A tap
    // needs the release on the card of the press, with no long press in between.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && !m_longPressFired && cardAt(event->position().toPoint()) == pressed)
        Q_EMIT cardTapped(pressed);
    m_longPressFired = false;
    event->accept();
}

void StrategyHitCardList::contextMenuEvent(QContextMenuEvent* event)
{
    // Viewport events arrive here in the viewport's coordinates.
    const int index = cardAt(event->pos());
    if (index < 0) {
        event->ignore();
        return;
    }
    // Stops the timer so that a left press still held cannot report a long press a second time.
    m_longPress->stop();
    m_pressed = -1;
    event->accept();
    Q_EMIT cardLongPressed(index);
}

} // namespace tavo
