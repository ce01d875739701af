/*
 * Shows the series held by SentimentPanelState as a chart that can be dragged, zoomed and hovered.
 * Mouse, wheel and pinch input becomes pan, zoom and hover calls on the state, whose signals run
 * sync. sync copies the visible slice into the painter and asks for a repaint when the result
 * differs; paintEvent then draws the painter's chart and lays the hover card over it. The state is
 * held by reference and must outlive the widget.
 */
#include "market/overview/ui/sentiment_chart_view.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace tavo {

namespace {
// The panic and euphoria colours of the painter's series.
constexpr QRgb kPanicGreen = 0xFF4CAF50;
constexpr QRgb kEuphoriaRed = 0xFFF44336;
constexpr double kCardPadding = 10;
constexpr double kCardTitleHeight = 20;
constexpr double kCardDividerHeight = 9;
constexpr double kCardRowHeight = 21;

// Copies one field of the points from first up to, but not including, end: 2 and 5 copy the
// indices 2, 3 and 4. An empty or reversed range gives an empty vector, never null.
ChartValues valuesOf(const QList<SentimentPoint>& points, int first, int end, double SentimentPoint::*field)
{
    auto out = std::make_shared<std::vector<double>>();
    // The max keeps a negative length from turning into a huge unsigned size.
    out->reserve(std::size_t(std::max(0, end - first)));
    for (int i = first; i < end; ++i)
        out->push_back(points[i].*field);
    return out;
}
} // namespace

SentimentChartView::SentimentChartView(SentimentPanelState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("sentimentChart"));
    // Without tracking, moves arrive only while a button is held, and the hover card could not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_state, &SentimentPanelState::viewportChanged, this, &SentimentChartView::sync);
    connect(&m_state, &SentimentPanelState::changed, this, &SentimentChartView::sync);
    RefreshHub::instance().add(this, this);
    refresh();
}

void SentimentChartView::refresh()
{
    // Opaque on the panel's flat surface: a repaint need not paint what lies behind.
    setAttribute(Qt::WA_OpaquePaintEvent, ThemeTokens::current().surface.alpha() == 255);
    // sync() repaints only when the painter's values differ. The update() after it covers colours
    // used by the widget itself, such as the surface.
    sync();
    update();
}

void SentimentChartView::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    const SentimentSlice slice = m_state.visibleSlice();
    const SentimentSeries& series = m_state.points();
    // The changes go into a copy, so that the old and the new painter can be compared below.
    SentimentChartPainter next = m_painter;
    // The values are copied only for a new series or new slice bounds. A hover move or a scroll
    // within one point keeps the shared vectors.
    if (series != m_sliceSeries || slice.first != m_sliceFirst || slice.end != m_sliceEnd) {
        m_sliceSeries = series;
        m_sliceFirst = slice.first;
        m_sliceEnd = slice.end;
        static const QList<SentimentPoint> none;
        const QList<SentimentPoint>& points = series ? *series : none;
        // This pointer aims at the first visible point but shares ownership of the whole series,
        // which therefore stays alive. An empty slice gets null, as there may be no element at
        // slice.first.
        next.points = series && slice.count() > 0 ? std::shared_ptr<const void>(series, &points[slice.first])
                                                  : std::shared_ptr<const void>();
        next.pointCount = slice.count();
        next.indexCloses = valuesOf(points, slice.first, slice.end, &SentimentPoint::ic);
        next.panicShares = valuesOf(points, slice.first, slice.end, &SentimentPoint::os);
        next.euphoriaShares = valuesOf(points, slice.first, slice.end, &SentimentPoint::ob);
        next.netSentiment = valuesOf(points, slice.first, slice.end, &SentimentPoint::sni);
    }
    next.showNet = m_state.sniMode();
    next.isDark = t.dark;
    next.indexColor = themeAccentColor(t.dark, t.scheme).rgba();
    next.hoverIndex = m_state.hoverIndex();
    next.scrollFraction = slice.fraction;
    next.visibleCount = m_state.visibleCount();
    // The index colour is compared as well, so a change of accent alone also leads to a repaint.
    // The check must come before the move, which replaces the old painter.
    const bool repaint = next.shouldRepaint(m_painter) || next.indexColor != m_painter.indexColor;
    m_painter = std::move(next);
    if (repaint)
        update();
}

void SentimentChartView::paintEvent(QPaintEvent*)
{
    ++m_paints;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    // With this attribute set Qt does not clear the background, so the whole rectangle has to be
    // filled first.
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        p.fillRect(rect(), t.surface);
    m_painter.paint(p, QRectF(rect()));
    paintHoverCard(p);
}

void SentimentChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The hover anchor was placed for the old width.
    m_state.clearHover();
}

void SentimentChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastDragX = event->position().x();
    m_state.beginZoom(m_lastDragX, width());
    m_state.clearHover();
    // The grabbing hand appears only when some points lie outside the view, so that there is
    // something to drag to.
    if (m_state.visibleCount() < m_state.pointCount())
        setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void SentimentChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The button is checked besides the flag: if the release never arrived here, the next move
    // ends the drag and counts as hovering.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        const double x = event->position().x();
        // The step since the last event, not since the press: x at 100, 110 and 125 pans by 10 and
        // then by 15.
        const double dx = x - m_lastDragX;
        m_lastDragX = x;
        m_state.pan(dx, width());
        event->accept();
        return;
    }
    m_dragging = false;
    m_state.hoverAt(event->position(), width());
}

void SentimentChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SentimentChartView::leaveEvent(QEvent* event)
{
    // A drag needs no clearing: the press has done it, and moves during the drag set no hover.
    if (!m_dragging)
        m_state.clearHover();
    QWidget::leaveEvent(event);
}

void SentimentChartView::wheelEvent(QWheelEvent* event)
{
    // A plain wheel scrolls the panel; Ctrl + wheel zooms about the pointer.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        // An ignored event goes on to the parent, which lets the panel scroll.
        event->ignore();
        return;
    }
    // Qt reports 120 for one notch of a common wheel. 240 gives 2 and thus the square of the notch
    // scale, -120 gives its inverse, so a notch in and a notch out cancel.
    const double notches = event->angleDelta().y() / 120.0;
    const double x = event->position().x();
    m_state.beginZoom(x, width());
    m_state.updateZoom(std::pow(kWheelNotchScale, notches), x, width());
    event->accept();
}

bool SentimentChartView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        const double x = g->position().x();
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinching = true;
            m_pinchScale = 1;
            m_state.beginZoom(x, width());
            break;
        case Qt::ZoomNativeGesture:
            // Some platforms send no begin: the first step starts the gesture.
            if (!m_pinching) {
                m_pinching = true;
                m_pinchScale = 1;
                m_state.beginZoom(x, width());
            }
            // value() is the relative change of one step, while updateZoom gets the scale since
            // the gesture began: two steps of 0.1 make 1.1 * 1.1 = 1.21.
            m_pinchScale *= 1 + g->value();
            m_state.updateZoom(m_pinchScale, x, width());
            break;
        case Qt::EndNativeGesture:
            m_pinching = false;
            break;
        default:
            break;
        }
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

QList<SentimentChartView::CardRow> SentimentChartView::cardRows() const
{
    const auto index = m_state.hoverIndex();
    // The hover index counts from the start of the slice: with first at 40, index 3 reads point
    // 43. An index beyond the current slice yields no rows, and so no card.
    if (!index || !m_sliceSeries || *index < 0 || *index >= m_sliceEnd - m_sliceFirst)
        return {};
    const SentimentPoint& pt = (*m_sliceSeries)[m_sliceFirst + *index];
    const ThemeTokens& t = ThemeTokens::current();
    QList<CardRow> rows;
    rows.append({localizeText(QStringLiteral("对比指数收盘")), formatFixed(pt.ic, 2), themeAccentColor(t.dark, t.scheme), true});
    rows.append({localizeText(QStringLiteral("指数涨跌幅")), signedPercentText(pt.chg), colorBySign(t.dark, pt.chg), false});
    if (m_state.sniMode()) {
        rows.append({localizeText(QStringLiteral("净情绪 (SNI)")), signedPercentText(pt.sni), colorBySign(t.dark, pt.sni), true});
    } else {
        rows.append({localizeText(QStringLiteral("恐慌股占比")), formatPercent(pt.os, 2), QColor::fromRgba(kPanicGreen), false});
        rows.append({localizeText(QStringLiteral("亢奋股占比")), formatPercent(pt.ob, 2), QColor::fromRgba(kEuphoriaRed), false});
    }
    return rows;
}

double SentimentChartView::cardHeight() const
{
    // Must match the number of rows cardRows() builds. Three rows give 20 + 20 + 9 + 63 = 112,
    // four give 133.
    const int rows = m_state.sniMode() ? 3 : 4;
    return 2 * kCardPadding + kCardTitleHeight + kCardDividerHeight + rows * kCardRowHeight;
}

std::optional<QRectF> SentimentChartView::hoverCardRect() const
{
    const auto anchor = m_state.hoverPosition();
    if (!anchor || cardRows().isEmpty())
        return std::nullopt;
    return SentimentPanelState::hoverCardRect(*anchor, width(), height(), cardHeight());
}

QStringList SentimentChartView::hoverCardTexts() const
{
    const QList<CardRow> rows = cardRows();
    if (rows.isEmpty())
        return {};
    // Rows that are not empty prove that the hover index is set and within the slice, so it can be
    // dereferenced.
    QStringList out{(*m_sliceSeries)[m_sliceFirst + *m_state.hoverIndex()].d};
    for (const CardRow& r : rows)
        out << r.label << r.value;
    return out;
}

void SentimentChartView::paintHoverCard(QPainter& p) const
{
    const auto box = hoverCardRect();
    if (!box)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const QList<CardRow> rows = cardRows();
    // A box exists only if cardRows() was not empty, so the index is valid here too.
    const SentimentPoint& pt = (*m_sliceSeries)[m_sliceFirst + *m_state.hoverIndex()];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // A soft shadow under a card of the surface colour.
    for (int i = 1; i <= 3; ++i) {
        // Each pass is 1 px larger all round, and the overlap makes the shadow darkest next to the
        // card.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, t.dark ? 30 : 12));
        p.drawRoundedRect(box->translated(0, 1).adjusted(-i, -i + 1, i, i + 1), 10 + i, 10 + i);
    }
    QColor fill = t.surface;
    fill.setAlpha(245);
    p.setBrush(fill);
    p.setPen(QPen(borderColor(t.dark), 0.8));
    p.drawRoundedRect(box->adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);

    const QRectF inner = box->adjusted(kCardPadding + 2, kCardPadding, -kCardPadding - 2, -kCardPadding);
    double y = inner.top();
    p.setFont(t.numberFont(12.5, 700));
    p.setPen(t.text);
    // The server's label, as received, on one line.
    const QString title = QFontMetrics(p.font()).elidedText(pt.d, Qt::ElideRight, int(inner.width()));
    p.drawText(QRectF(inner.left(), y, inner.width(), kCardTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += kCardTitleHeight;
    p.setPen(QPen(borderColor(t.dark), 0.8));
    // The line runs through the middle of its 9 px band.
    p.drawLine(QPointF(inner.left(), y + kCardDividerHeight / 2), QPointF(inner.right(), y + kCardDividerHeight / 2));
    y += kCardDividerHeight;
    const QFont labelFont = t.bodyFont(11.5);
    for (const CardRow& r : rows) {
        // Label and value share this rectangle, one aligned left and the other right. Its height
        // must stay the one cardHeight() counts, or the last row would leave the card.
        const QRectF line(inner.left(), y, inner.width(), kCardRowHeight);
        p.setFont(labelFont);
        p.setPen(t.textMuted);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, r.label);
        p.setFont(t.numberFont(12, r.bold ? 700 : 500));
        p.setPen(r.color);
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, r.value);
        y += kCardRowHeight;
    }
    p.restore();
}

} // namespace tavo
