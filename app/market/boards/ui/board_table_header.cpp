/*
 * Draws a table's title band and offers a formula tip over the titles that have one. Painting and
 * the tip lookup both take their geometry from titleRect, which goes through halfRect and
 * boardColumnRects, so a mark and its hover area cannot drift apart. Columns, wide flag and radius
 * are plain state: the setters store them and ask for a repaint, and the next paint or hover reads
 * them afresh. In the wide layout the columns are drawn twice, once per half.
 */
#include "market/boards/ui/board_table_header.h"

#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/board_rows_view.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {

constexpr qreal kHelpGap = 1;

QFont headerFont()
{
    return ThemeTokens::current().bodyFont(11, 600);
}

} // namespace

BoardTableHeader::BoardTableHeader(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setMouseTracking(true);
    // The lambda looks the columns up at each call, so new columns or a new layout need no second
    // install. Titles without a formula give no area, and the right half is tried only when wide.
    DelayedToolTip::installForAreas(this, [this](const QPoint& pos) -> std::optional<DelayedToolTip::Area> {
        for (bool right : {false, true}) {
            if (right && !m_wide)
                break;
            for (int c = 0; c < m_columns.size(); ++c) {
                if (m_columns[c].formulaTooltip.isEmpty())
                    continue;
                const QRect r = tooltipRect(c, right).toAlignedRect();
                if (r.contains(pos))
                    return DelayedToolTip::Area{r, m_columns[c].formulaTooltip, kTipWaitMs};
            }
        }
        return std::nullopt;
    });
    RefreshHub::instance().add(this, this);
}

void BoardTableHeader::setColumns(const QList<BoardTableColumn>& columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    update();
}

void BoardTableHeader::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    update();
}

void BoardTableHeader::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

QRectF BoardTableHeader::halfRect(bool right) const
{
    if (!m_wide)
        return QRectF(rect());
    // The right half takes the odd pixel: at a width of 641 the halves are 320 and 321 and leave
    // no gap.
    const int half = width() / 2;
    return right ? QRectF(half, 0, width() - half, height()) : QRectF(0, 0, half, height());
}

QRectF BoardTableHeader::titleRect(int column, bool rightHalf) const
{
    const QList<QRectF> cells = boardColumnRects(halfRect(rightHalf), m_columns);
    if (column < 0 || column >= cells.size())
        return {};
    const BoardTableColumn& c = m_columns[column];
    // A centred title may reach a little into the gaps beside its cell before it is cut.
    const qreal reach = c.alignment == BoardColumnAlign::Centre ? 2 : 0;
    const QRectF cell = cells[column].adjusted(-reach, 0, reach, 0);
    const QFontMetricsF fm(headerFont());
    // The width is the title plus 11 for the mark (gap 1, size 10), capped at the cell. A centred
    // title of 50 with a mark needs 61; in a cell of 60 the cap is 64, so it stays whole.
    const qreal w = std::min(cell.width(), fm.horizontalAdvance(localizeText(c.label))
                                               + (c.formulaTooltip.isEmpty() ? 0 : kHelpGap + kHelpSize));
    qreal x = cell.left();
    if (c.alignment == BoardColumnAlign::Right)
        x = cell.right() - w;
    else if (c.alignment == BoardColumnAlign::Centre)
        x = cell.center().x() - w / 2;
    return QRectF(x, (height() - fm.height()) / 2, w, fm.height());
}

QRectF BoardTableHeader::tooltipRect(int column, bool rightHalf) const
{
    return titleRect(column, rightHalf).adjusted(-2, -4, 2, 4);
}

void BoardTableHeader::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor band = t.dark ? QColor(255, 255, 255, qRound(255 * 0.03)) : QColor(0, 0, 0, qRound(255 * 0.02));
    if (m_radius > 0) {
        QPainterPath path;
        const QRectF r(rect());
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + m_radius);
        // Qt counts angles anticlockwise, so -90 from 180 runs clockwise from the left edge up to
        // the top one.
        path.arcTo(QRectF(r.left(), r.top(), 2 * m_radius, 2 * m_radius), 180, -90);
        path.lineTo(r.right() + 1 - m_radius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * m_radius, r.top(), 2 * m_radius, 2 * m_radius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, band);
    } else {
        p.fillRect(rect(), band);
    }
    p.fillRect(QRectF(0, height() - 0.8, width(), 0.8), borderColor(t.dark));
    const QColor grey = boardSecondaryGrey(t.dark);
    const QFont font = headerFont();
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (bool right : {false, true}) {
        if (right && !m_wide)
            break;
        for (int c = 0; c < m_columns.size(); ++c) {
            const QRectF r = titleRect(c, right);
            const bool help = !m_columns[c].formulaTooltip.isEmpty();
            const QRectF label(r.left(), r.top(), r.width() - (help ? kHelpGap + kHelpSize : 0), r.height());
            p.setPen(grey);
            // Left alignment suits every column here, because titleRect has already shifted the
            // rectangle for right-aligned and centred ones.
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(localizeText(m_columns[c].label), Qt::ElideRight, label.width()));
            if (help)
                paintMaterialIcon(p, QRectF(label.right() + kHelpGap, r.center().y() - kHelpSize / 2.0, kHelpSize, kHelpSize),
                                  "help_outline", withOpacity(grey, 0.8));
        }
    }
    if (m_wide) {
        // A short rule between the two halves.
        const qreal x = width() / 2 - 0.4;
        // x comes from the same whole-number division as in halfRect, so at 641 the rule is
        // centred on 320, where the right half begins.
        p.fillRect(QRectF(x, height() / 2.0 - 8, 0.8, 16), borderColor(t.dark));
    }
}

void BoardTableHeader::refresh()
{
    // A repaint is enough, since font, colours and localised titles are read during painting.
    update();
}

QSize BoardTableHeader::sizeHint() const
{
    return QSize(640, kHeight);
}

} // namespace tavo
