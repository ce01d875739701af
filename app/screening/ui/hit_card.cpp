/*
 * Stacks a hit's title row above its detail row, both as plain painter calls and as a widget. The
 * detail row keeps its natural height at the bottom of the box and the title row takes what is
 * left. The widget insets its rect by the padding, paints both rows there and lays two child zones
 * over the changes for their tooltips. A new input, a refresh or a resize must place the zones
 * again, since they come from the title row's layout.
 */
#include "screening/ui/hit_card.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QPainter>
#include <cmath>

namespace tavo {

double HitCard::contentHeight()
{
    return HitTitleRow::naturalHeight() + kRowGap + HitDetailRow::naturalHeight();
}

QRectF HitCard::titleRect(const QRectF& box)
{
    const double detail = HitDetailRow::naturalHeight();
    // In a box too low for both rows the title gives way first. With a detail height of 16, a box
    // of 40 leaves 40 - 16 - 3 = 21 for the title, and a box of 15 leaves 0 rather than a negative
    // height.
    return QRectF(box.left(), box.top(), box.width(), std::max(0.0, box.height() - detail - kRowGap));
}

QRectF HitCard::detailRect(const QRectF& box)
{
    const double detail = HitDetailRow::naturalHeight();
    return QRectF(box.left(), box.bottom() - detail, box.width(), detail);
}

void HitCard::paint(QPainter& p, const QRectF& box, const HitTitleRow::Input& input)
{
    // The detail row's height measured once for both boxes.
    const double detail = HitDetailRow::naturalHeight();
    // This is the split of titleRect and detailRect written out. Tooltips and zones go by
    // titleRect, so the two must change together or the zones drift off the painted text.
    HitTitleRow::paint(p, QRectF(box.left(), box.top(), box.width(), std::max(0.0, box.height() - detail - kRowGap)), input);
    HitDetailRow::paint(p, QRectF(box.left(), box.bottom() - detail, box.width(), detail), detailInput(input));
}

double HitCard::naturalWidth(const HitTitleRow::Input& input)
{
    // Covers the rows alone; a host that pads the card has to add its own padding.
    return std::max(HitTitleRow::naturalWidth(input), HitDetailRow::naturalWidth(detailInput(input)));
}

QString HitCard::toolTipAt(const HitTitleRow::Input& input, const QRectF& box, const QPointF& pos)
{
    return HitTitleRow::toolTipAt(input, titleRect(box), pos);
}

HitCardWidget::HitCardWidget(HitTitleRow::Input input, QWidget* parent)
    : QWidget(parent), m_input(std::move(input)), m_changeZone(new QWidget(this)), m_latestZone(new QWidget(this))
{
    setObjectName(QStringLiteral("HitCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The zones only carry the tooltips: presses go on to the card and whatever hosts it.
    for (QWidget* zone : {m_changeZone, m_latestZone})
        zone->setAttribute(Qt::WA_NoSystemBackground);
    m_changeZone->setObjectName(QStringLiteral("HitCardChangeZone"));
    m_latestZone->setObjectName(QStringLiteral("HitCardLatestZone"));
    const auto tipAt = [this](QWidget* zone) {
        return [this, zone] {
            // Input and geometry are read when the callback runs, so a later setInput needs no new
            // install. The zone is a child of the card, which puts its geometry in the same
            // coordinates as contentRect.
            const QPointF centre = QRectF(zone->geometry()).center();
            return HitCard::toolTipAt(m_input, contentRect(), centre);
        };
    };
    m_changeTip = DelayedToolTip::install(m_changeZone, kToolTipWaitMs, tipAt(m_changeZone));
    m_latestTip = DelayedToolTip::install(m_latestZone, kToolTipWaitMs, tipAt(m_latestZone));
    RefreshHub::instance().add(this, this);
    refresh();
}

void HitCardWidget::setInput(HitTitleRow::Input input)
{
    m_input = std::move(input);
    refresh();
}

QRectF HitCardWidget::contentRect() const
{
    return QRectF(rect()).adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
}

QSize HitCardWidget::sizeHint() const
{
    return QSize(300, int(std::ceil(HitCard::contentHeight())) + 2 * kPaddingY);
}

QSize HitCardWidget::minimumSizeHint() const
{
    return QSize(180, sizeHint().height());
}

void HitCardWidget::placeZones()
{
    const QRectF content = contentRect();
    const HitTitleRow::Layout l = HitTitleRow::layout(m_input, HitCard::titleRect(content));
    const bool split = HitTitleRow::splitsChange(m_input);
    m_changeZone->setGeometry(l.change.toAlignedRect());
    m_changeZone->setVisible(split);
    // The latest zone takes its top and height from the change, so both zones span the same
    // vertical band.
    if (split && l.latest)
        m_latestZone->setGeometry(QRectF(l.latest->left(), l.change.top(), l.latest->width(), l.change.height()).toAlignedRect());
    m_latestZone->setVisible(split && l.latest);
}

void HitCardWidget::refresh()
{
    // The height hint is measured from the rows' natural heights, so the layout has to ask for it
    // again along with the new zones and the repaint.
    updateGeometry();
    placeZones();
    update();
}

void HitCardWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeZones();
}

void HitCardWidget::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward keeps the 1 wide outline inside the widget instead of clipped at its
    // edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_input.selected) {
        p.setPen(QPen(withOpacity(t.primary, 0.35), 1));
        p.setBrush(withOpacity(t.primary, t.dark ? 0.12 : 0.07));
    } else {
        p.setPen(QPen(t.border, 0.8));
        p.setBrush(t.cardColor);
    }
    p.drawRoundedRect(card, 10, 10);
    HitCard::paint(p, contentRect(), m_input);
}

} // namespace tavo
