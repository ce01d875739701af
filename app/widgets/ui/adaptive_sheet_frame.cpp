/*
 * Sizes, places and paints a card with room around it for its shadow. setLayoutContext computes
 * the stored layout from the window, the parameters and the insets; margins, size hint, placement
 * and painting all read that result, so a changed input takes effect only through it. The dialog
 * passes the host window's context to its frame and asks the frame where to go. TopAlignedBox
 * works apart from this and positions its one child by hand, without a QLayout.
 */
#include "widgets/ui/adaptive_sheet_frame.h"

#include "widgets/ui/layout_context.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

AdaptiveSheetFrame::AdaptiveSheetFrame(QWidget* child, AdaptiveSheetParams params, QWidget* parent)
    : QWidget(parent), m_child(child), m_params(std::move(params))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setSpacing(0);
    if (child)
        col->addWidget(child);
    setLayoutContext(layoutContextOf(parent));
}

void AdaptiveSheetFrame::setLayoutContext(const LayoutContext& context, const SheetInsets& insets)
{
    m_context = context;
    m_insets = insets;
    m_layout = adaptiveSheetLayout(context, m_params, insets);
    applyMargins();
    updateGeometry();
    update();
}

void AdaptiveSheetFrame::setDark(bool dark)
{
    if (m_params.dark == dark)
        return;
    // The layout is derived from m_params, so the new flag shows only once the layout is computed
    // again, here with the kept window and insets.
    m_params.dark = dark;
    setLayoutContext(m_context, m_insets);
}

int AdaptiveSheetFrame::shadowMargin() const
{
    return int(boxShadowExtent({m_layout.shadow}));
}

void AdaptiveSheetFrame::applyMargins()
{
    const int m = shadowMargin();
    const QMarginsF p = m_layout.padding + m_layout.safeArea;
    // Each margin is the shadow room plus the rounded sum of padding and safe area: shadow room 24
    // with a left sum of 15.6 gives 24 + 16 = 40.
    layout()->setContentsMargins(m + int(std::lround(p.left())), m + int(std::lround(p.top())),
        m + int(std::lround(p.right())), m + int(std::lround(p.bottom())));
}

QSize AdaptiveSheetFrame::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    const int m = 2 * shadowMargin();
    // The limits apply to the card alone, so the shadow room of both sides is added: a maxWidth of
    // 480 with a margin of 20 allows 520.
    if (m_layout.maxWidth)
        s.setWidth(std::min(s.width(), int(*m_layout.maxWidth) + m));
    s.setHeight(std::min(s.height(), int(m_layout.maxHeight) + m));
    return s;
}

QRect AdaptiveSheetFrame::geometryIn(const QRect& hostRect) const
{
    const int m = shadowMargin();
    const QSize hint = sizeHint();
    if (!m_layout.large) {
        // A bottom sheet: the full width, its card resting on the bottom edge.
        const int h = std::min(hint.height(), int(m_layout.maxHeight) + 2 * m);
        // The frame overhangs the host by the shadow room at the left, right and bottom, so the
        // card itself meets the edges. QRect::bottom() is the last row inside, hence the + 1. For
        // a host 800 high at 0, with h = 320 and m = 20, the top is 500, the frame ends at 820 and
        // the card at 800.
        return QRect(hostRect.left() - m, hostRect.bottom() + 1 - h + m, hostRect.width() + 2 * m, h);
    }
    // The region is relative to the window, so it is moved to the host's origin before the frame
    // is centred in what the outer margin leaves.
    QRectF region = m_layout.region.translated(hostRect.topLeft());
    region = region.marginsRemoved(m_layout.outerMargin);
    QRect r(QPoint(0, 0), hint);
    r.moveCenter(region.center().toPoint());
    return r;
}

QPainterPath AdaptiveSheetFrame::cardPath() const
{
    const int m = shadowMargin();
    const QRectF card = QRectF(rect()).adjusted(m, m, -m, -m);
    const qreal r = m_layout.cornerRadius;
    QPainterPath shape;
    if (m_layout.roundBottomCorners) {
        shape.addRoundedRect(card, r, r);
    } else {
        // Top corners only: a bottom sheet.
        shape.moveTo(card.left(), card.bottom());
        shape.lineTo(card.left(), card.top() + r);
        // Qt measures arc angles counter-clockwise from three o'clock: starting at 180 and
        // sweeping -90 leads from the left side up to the top edge.
        shape.arcTo(QRectF(card.left(), card.top(), 2 * r, 2 * r), 180, -90);
        shape.lineTo(card.right() - r, card.top());
        shape.arcTo(QRectF(card.right() - 2 * r, card.top(), 2 * r, 2 * r), 90, -90);
        shape.lineTo(card.right(), card.bottom());
        shape.closeSubpath();
    }
    return shape;
}

void AdaptiveSheetFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int m = shadowMargin();
    const QRectF card = QRectF(rect()).adjusted(m, m, -m, -m);
    const qreal r = m_layout.cornerRadius;
    paintBoxShadows(p, card, m_layout.roundBottomCorners ? r : 0, {m_layout.shadow});
    // Filled after the shadow, so that the card covers what the shadow paints beneath it.
    p.fillPath(cardPath(), m_layout.fill);
}

TopAlignedBox::TopAlignedBox(QWidget* child, double maxWidth, QWidget* parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    if (child) {
        child->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        child->show();
    }
}

void TopAlignedBox::setMaxWidth(double maxWidth)
{
    m_maxWidth = maxWidth;
    place();
    updateGeometry();
}

QSize TopAlignedBox::sizeHint() const
{
    if (!m_child)
        return {};
    QSize s = m_child->sizeHint();
    s.setWidth(std::min(s.width(), int(m_maxWidth)));
    return s;
}

QSize TopAlignedBox::minimumSizeHint() const
{
    // A minimum width of 0 lets the box become narrower than its child asks for; only the child's
    // minimum height is passed on.
    return {0, m_child ? m_child->minimumSizeHint().height() : 0};
}

void TopAlignedBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool TopAlignedBox::event(QEvent* event)
{
    // With no QLayout here, a change of the child's size hint arrives as this event, and the child
    // has to be placed again.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void TopAlignedBox::place()
{
    if (!m_child)
        return;
    const int w = std::min(width(), int(m_maxWidth));
    int h = height();
    // A child that does not ask to grow keeps its own height, at the top.
    if (!(m_child->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
        const int wanted = m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
        h = std::min(h, std::max(wanted, m_child->minimumHeight()));
    }
    // Centred across, fixed to the top: in a box of 1000 × 700 with m_maxWidth 600, a child
    // wanting a height of 300 goes to (200, 0) at 600 × 300.
    m_child->setGeometry((width() - w) / 2, 0, w, h);
}

AdaptiveSheetDialog::AdaptiveSheetDialog(QWidget* context, QWidget* content, AdaptiveSheetParams params, BarrierOptions options)
    : BarrierDialog(context, std::move(options))
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The theme decides, whatever the caller passed. This has to precede the next line, which
    // moves params away.
    params.dark = ThemeTokens::current().dark;
    m_frame = new AdaptiveSheetFrame(content, std::move(params), this);
    col->addWidget(m_frame);
    // The frame's constructor was given this dialog as its parent; the layout must follow the host
    // window instead.
    m_frame->setLayoutContext(layoutContextOf(hostWindow()));
    setAnimatedWidget(m_frame);
    RefreshHub::instance().add(this, this);
}

void AdaptiveSheetDialog::refresh()
{
    m_frame->setDark(ThemeTokens::current().dark);
    // Needed besides setDark, which returns early when the flag is unchanged although the host may
    // have a new size.
    m_frame->setLayoutContext(layoutContextOf(hostWindow()));
}

QPainterPath AdaptiveSheetDialog::cardShape() const
{
    return m_frame->cardPath().translated(m_frame->pos());
}

QRect AdaptiveSheetDialog::targetGeometry(const QRect& hostGlobal) const
{
    // Laid out again before measuring, so that geometryIn works with the host's present size.
    m_frame->setLayoutContext(layoutContextOf(hostWindow()));
    return m_frame->geometryIn(hostGlobal);
}

} // namespace tavo
