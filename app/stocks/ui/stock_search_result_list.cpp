/*
 * Draws search hits as fixed-height rows in a single widget and reports clicks by row index.
 * setResults replaces the rows and resizes the widget; its owner scrolls it and sets the keyboard
 * highlight, while the mouse handlers track the hover row themselves. rowAt and rowRect convert
 * between positions and rows, with -1 standing for no row, and state changes repaint just the rows
 * they touch.
 */
#include "stocks/ui/stock_search_result_list.h"

#include "base/stock_code_helpers.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/privacy_text.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tavo {

StockSearchResultList::StockSearchResultList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockSearchResults"));
    // Without tracking, move events come only while a button is held, and the hover tint would not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
}

QSize StockSearchResultList::sizeHint() const
{
    return QSize(360, int(m_results.size()) * kRowHeight);
}

// Old indices would point at unrelated records, so highlight and hover are reset; a caller that
// wants a highlight sets it afterwards. An empty list gives height 0.
void StockSearchResultList::setResults(const QList<StockCode>& results)
{
    m_results = results;
    m_highlight = -1;
    m_hover = -1;
    m_paints = 0;
    setFixedHeight(int(results.size()) * kRowHeight);
    update();
}

void StockSearchResultList::setHighlight(int index)
{
    if (index == m_highlight)
        return;
    const int old = m_highlight;
    m_highlight = index;
    // For -1 rowRect returns an empty rectangle, and updating that does nothing, so neither index
    // needs a check.
    update(rowRect(old));
    update(rowRect(index));
}

QRect StockSearchResultList::rowRect(int index) const
{
    if (index < 0 || index >= m_results.size())
        return {};
    return QRect(0, index * kRowHeight, width(), kRowHeight);
}

int StockSearchResultList::rowAt(const QPoint& pos) const
{
    // A negative y is rejected before the division, which truncates toward zero and would turn a
    // point just above the list into row 0.
    if (pos.x() < 0 || pos.x() >= width() || pos.y() < 0)
        return -1;
    const int row = pos.y() / kRowHeight;
    return row < m_results.size() ? row : -1;
}

void StockSearchResultList::paintEvent(QPaintEvent* event)
{
    ++m_paints;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    // Only rows that meet the dirty area are drawn. For an empty list last is -1 and the loop does
    // not run.
    const int first = std::max(0, dirty.top() / kRowHeight);
    const int last = std::min(int(m_results.size()) - 1, dirty.bottom() / kRowHeight);
    const QFont codeFont = t.bodyFont(14, 700);
    const QFont nameFont = t.bodyFont(14, 400);
    const QFont industryFont = t.bodyFont(12, 400);
    const QFontMetricsF codeFm(codeFont);
    const QFontMetricsF nameFm(nameFont);
    const QFontMetricsF industryFm(industryFont);
    const qreal pad = 16;
    for (int i = first; i <= last; ++i) {
        const StockCode& s = m_results[i];
        const QRectF row(0, i * kRowHeight, width(), kRowHeight);
        // The highlight wins over the hover tint when both fall on one row.
        if (i == m_highlight)
            p.fillRect(row, withOpacity(t.primary, 0.15));
        else if (i == m_hover)
            p.fillRect(row, withOpacity(t.text, 0.04));
        qreal x = pad;
        p.setFont(codeFont);
        p.setPen(t.text);
        const qreal codeW = codeFm.horizontalAdvance(s.code);
        drawPrivacyText(p, QRectF(x, row.top(), codeW + 2, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, s.code);
        // A code 50 pixels wide starts at 16, so the name starts at 16 + 50 + 12 = 78.
        x += codeW + 12;
        // The trailing tag, then the name in what is left.
        const bool etf = isEtfCode(s.code, s.industry.value_or(QString()));
        qreal tagW = 0;
        QString industry;
        if (etf) {
            tagW = EtfBadge::badgeSize().width();
        } else if (s.industry && !s.industry->isEmpty()) {
            industry = localizeName(*s.industry);
            // A long industry gets at most 35 percent of the row, 126 pixels at width 360, and is
            // elided when drawn.
            tagW = std::min<qreal>(industryFm.horizontalAdvance(industry), width() * 0.35);
        }
        // At width 360 a tag of 60 leaves the name room up to 360 - 16 - 70 = 274; without a tag
        // it may run to 344.
        const qreal nameRight = width() - pad - (tagW > 0 ? tagW + 10 : 0);
        p.setFont(nameFont);
        const QString name = nameFm.elidedText(localizeName(s.name), Qt::ElideRight, std::max<qreal>(0, nameRight - x));
        drawPrivacyText(p, QRectF(x, row.top(), std::max<qreal>(0, nameRight - x), kRowHeight),
                        Qt::AlignLeft | Qt::AlignVCenter, name);
        if (etf) {
            const QSizeF b = EtfBadge::badgeSize();
            // The badge follows the name directly instead of sitting at the right edge. Its gap of
            // 8 fits in the 10 reserved above.
            const qreal bx = x + nameFm.horizontalAdvance(name) + 8;
            EtfBadge::paint(p, QRectF(bx, row.center().y() - b.height() / 2, b.width(), b.height()), t.dark);
        } else if (!industry.isEmpty()) {
            p.setFont(industryFont);
            p.setPen(t.textMuted);
            p.drawText(QRectF(width() - pad - tagW, row.top(), tagW, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                       industryFm.elidedText(industry, Qt::ElideRight, tagW));
        }
        if (i + 1 < m_results.size()) {
            p.setPen(QPen(borderColor(t.dark), 0.6));
            p.drawLine(QPointF(pad, row.bottom()), QPointF(width() - pad, row.bottom()));
        }
    }
}

void StockSearchResultList::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
}

void StockSearchResultList::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // Press and release must hit the same row. The test for row >= 0 matters because -1 would
    // equal an m_pressed of -1.
    const bool tap = event->button() == Qt::LeftButton && row >= 0 && row == m_pressed;
    // Cleared before the signal, since a receiver may replace the results or close the dialog.
    m_pressed = -1;
    if (tap)
        Q_EMIT rowClicked(row);
}

void StockSearchResultList::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // Moves within one row cause no repaint.
    if (row == m_hover)
        return;
    const int old = m_hover;
    m_hover = row;
    update(rowRect(old));
    update(rowRect(row));
}

void StockSearchResultList::leaveEvent(QEvent*)
{
    const int old = m_hover;
    m_hover = -1;
    update(rowRect(old));
}

} // namespace tavo
