/*
 * Lays out, paints and hit-tests a table of stocks without child widgets. StockRankingPainter
 * holds the geometry and the drawing, and the same row boxes serve both painting and the mouse, so
 * the two can't drift apart. StockRankingTable keeps the inputs of setRows and, in refresh,
 * rebuilds the painter's rows from them. Mouse events go through rowAt to a row index, which
 * becomes either the hover highlight or the stockChosen signal.
 */
#include "backtest/ui/stock_ranking_table.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numeric>

namespace tavo {

namespace {

QString rankingLoadingText()
{
    return localizeText(QStringLiteral("加载中..."));
}

} // namespace

double StockRankingPainter::headerHeight() const
{
    return layout == BacktestLayout::Editor ? 42 : 36;
}

// An Editor table of three rows is 42 + 3 * 50 = 192 high; without rows just the header remains.
double StockRankingPainter::height() const
{
    return headerHeight() + rows.size() * kRowHeight;
}

QRectF StockRankingPainter::rowRect(int row, double width) const
{
    return {0, headerHeight() + row * kRowHeight, width, kRowHeight};
}

// Columns share the width inside the side padding by weight. In a row 600 wide the inner width is
// 576, so a column holding an eighth of the total weight gets 72. The left edge comes from the sum
// of the weights before it, so neighbouring cells meet without gaps. The column must be a valid
// index into the weights.
QRectF StockRankingPainter::cellRect(const QRectF& row, int column) const
{
    const int total = std::accumulate(kRankingColumnWeights.begin(), kRankingColumnWeights.end(), 0);
    const double inner = row.width() - 2 * kPaddingX;
    int before = 0;
    for (int i = 0; i < column; ++i)
        before += kRankingColumnWeights[i];
    const double x = row.left() + kPaddingX + inner * before / total;
    const double w = inner * kRankingColumnWeights[column] / total;
    return {x, row.top(), w, row.height()};
}

int StockRankingPainter::rowAt(const QPointF& point, double width) const
{
    // The header has to be ruled out before the division, because the cast to int rounds towards
    // zero: with a 42 high header, y = 30 gives -12 / 50 = -0.24, which would become row 0.
    if (point.x() < 0 || point.x() >= width || point.y() < headerHeight())
        return -1;
    const int row = int((point.y() - headerHeight()) / kRowHeight);
    return row < rows.size() ? row : -1;
}

void StockRankingPainter::paint(QPainter& p, const QRectF& rect) const
{
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    const double w = rect.width();
    const QRectF box(0.5, 0.5, w - 1, height() - 1);
    QPainterPath outline;
    outline.addRoundedRect(box, kRadius, kRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? withOpacity(QColor(Qt::white), 0.02) : QColor(Qt::white));
    p.drawPath(outline);

    // Everything inside follows the rounded box, the last row's highlight its lower corners.
    p.save();
    // The clip lives in an inner save and is undone before the border is drawn; otherwise the
    // outer half of the border line would be cut off.
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, w, headerHeight()), dark ? withOpacity(QColor(Qt::white), 0.04) : withOpacity(QColor(Qt::black), 0.03));
    const QColor muted = t.textMuted;
    const double headerSize = layout == BacktestLayout::Editor ? 11 : 12;
    p.setPen(muted);
    const QRectF headerRow(0, 0, w, headerHeight());
    // Eight columns are the stock plus the seven metric cells of a row.
    for (int c = 0; c < headers.size() && c < 8; ++c) {
        // A label wider than its column shrinks a little, then loses its end, so that the
        // labels of neighbouring columns never run into each other.
        const QRectF cell = cellRect(headerRow, c).adjusted(0, 0, -4, 0);
        const QStringList lines = headers.at(c).split(QLatin1Char('\n'));
        // A header may hold several lines, and the widest of them decides whether the font has to
        // shrink.
        const auto widest = [&lines](const QFont& font) {
            double w = 0;
            for (const QString& line : lines)
                w = std::max(w, QFontMetricsF(font).horizontalAdvance(line));
            return w;
        };
        QFont f = t.bodyFont(headerSize, 700);
        // Goes down one point at a time and stops at the first size that fits: from 11 it tries 10
        // and 9, from 12 it tries 11, 10 and 9. What is still too wide at 9 is elided below.
        for (double size = headerSize - 1; widest(f) > cell.width() && size >= kMinHeaderSize; size -= 1)
            f = t.bodyFont(size, 700);
        const QFontMetricsF fm(f);
        QStringList shown;
        for (const QString& line : lines)
            shown << fm.elidedText(line, Qt::ElideRight, cell.width());
        p.setFont(f);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, shown.join(QLatin1Char('\n')));
    }

    const QColor blue = QColor::fromRgba(backtestBlue(dark));
    for (int r = 0; r < rows.size(); ++r) {
        const QRectF rr = rowRect(r, w);
        if (r == selectedRow)
            p.fillRect(rr, withOpacity(blue, 0.10));
        // Hover is laid over the selection tint, so a chosen row under the pointer shows both.
        if (r == hoveredRow)
            p.fillRect(rr, withOpacity(t.text, 0.04));
        // The last row gets no divider, since the table's outline already closes it.
        if (r + 1 < rows.size()) {
            p.setPen(QPen(t.divider, 1));
            p.drawLine(QPointF(0, rr.bottom() - 0.5), QPointF(w, rr.bottom() - 0.5));
        }
        const StockRankingRow& row = rows.at(r);
        // The stock: its name over its code.
        const QRectF stock = cellRect(rr, 0).adjusted(0, 7, -6, -7);
        const QFont nameFont = t.bodyFont(13, 700);
        const QFont codeFont = t.numberFont(11);
        const QString name = row.name.isEmpty() ? rankingLoadingText() : localizeName(row.name);
        p.setFont(nameFont);
        p.setPen(t.text);
        p.drawText(QRectF(stock.left(), stock.top(), stock.width(), stock.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, stock.width()));
        p.setFont(codeFont);
        p.setPen(muted);
        p.drawText(QRectF(stock.left(), stock.center().y(), stock.width(), stock.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   row.code);
        for (int c = 0; c < 7; ++c) {
            const RankingCell& cell = row.cells[c];
            // Metric cells start at column 1, because column 0 is the stock.
            const QRectF box = cellRect(rr, c + 1);
            QFont f = t.numberFont(cell.size, cell.bold ? 700 : 400);
            p.setFont(f);
            const QStringList lines = cell.text.split(QLatin1Char('\n'));
            // A colour value of 0 stands for no colour of its own and falls back to the theme's
            // text colour.
            const QColor first = cell.color ? QColor::fromRgba(cell.color) : t.text;
            if (lines.size() == 1) {
                p.setPen(first);
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(f).elidedText(lines.first(), Qt::ElideRight, box.width()));
                continue;
            }
            const double lh = QFontMetricsF(f).height();
            // Two lines meet at the row's middle: with the centre at 67 and a line height of 16,
            // the first runs from 51 to 67 and the second from 67 to 83.
            const double top = box.center().y() - lh;
            p.setPen(first);
            p.drawText(QRectF(box.left(), top, box.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, lines.at(0));
            p.setPen(cell.secondColor ? QColor::fromRgba(cell.secondColor) : t.text);
            p.drawText(QRectF(box.left(), top + lh, box.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, lines.at(1));
        }
    }
    p.restore();
    p.setPen(QPen(t.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

StockRankingTable::StockRankingTable(BacktestLayout layout, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StockRankingTable"));
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // not highlight rows.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The layout has to be set before refresh, which picks the headers by it and measures the
    // header height.
    m_painter.layout = layout;
    RefreshHub::instance().add(this, this);
    refresh();
}

// The inputs are kept so that refresh can rebuild names, headers and cells later without the owner
// passing them again.
void StockRankingTable::setRows(const QStringList& codes, const QHash<QString, QString>& names, const BacktestResultList& results,
                                const std::optional<QString>& selectedCode)
{
    m_codes = codes;
    m_names = names;
    m_results = results;
    m_selected = selectedCode;
    refresh();
}

QStringList StockRankingTable::rowCodes() const
{
    QStringList out;
    for (const StockRankingRow& r : m_painter.rows)
        out << r.code;
    return out;
}

// The row must exist and the column lie between 0 and 7; metric columns are shifted by one against
// the cells array.
QString StockRankingTable::cellText(int row, int column) const
{
    const StockRankingRow& r = m_painter.rows.at(row);
    if (column == 0)
        return r.name.isEmpty() ? rankingLoadingText() : localizeName(r.name);
    return r.cells.at(column - 1).text;
}

QSize StockRankingTable::sizeHint() const
{
    return {600, int(std::ceil(m_painter.height()))};
}

QSize StockRankingTable::minimumSizeHint() const
{
    return {320, int(std::ceil(m_painter.height()))};
}

void StockRankingTable::refresh()
{
    // Measured before the rows are rebuilt, so that the parent layout is disturbed only when the
    // height really changes.
    const int before = int(std::ceil(m_painter.height()));
    m_painter.dark = ThemeTokens::current().dark;
    m_painter.headers = stockRankingHeaders(m_painter.layout);
    m_painter.rows.clear();
    // Reset first, so that a selected code that is not among the rows leaves none tinted.
    m_painter.selectedRow = -1;
    for (const QString& code : std::as_const(m_codes)) {
        // The size before the append is the index of the row about to be added.
        if (m_selected && *m_selected == code)
            m_painter.selectedRow = int(m_painter.rows.size());
        m_painter.rows.append({code, m_names.value(code), stockRankingCells(findBacktestResult(m_results, code))});
    }
    // A hovered row survives a refresh as long as its index still exists.
    if (m_painter.hoveredRow >= m_painter.rows.size())
        m_painter.hoveredRow = -1;
    if (int(std::ceil(m_painter.height())) != before)
        updateGeometry();
    update();
}

void StockRankingTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painter.paint(p, QRectF(rect()));
}

void StockRankingTable::setHovered(int row)
{
    // Moves within one row end here, which spares a repaint for every mouse event.
    if (row == m_painter.hoveredRow)
        return;
    m_painter.hoveredRow = row;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void StockRankingTable::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(m_painter.rowAt(event->position(), width()));
}

void StockRankingTable::mousePressEvent(QMouseEvent* event)
{
    // Any other button, or a press outside the rows, stores -1 and so can't lead to a click.
    m_pressedRow = event->button() == Qt::LeftButton ? m_painter.rowAt(event->position(), width()) : -1;
    event->accept();
}

void StockRankingTable::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = m_painter.rowAt(event->position(), width());
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A click counts when press and release hit the same row; dragging to another row before
    // letting go cancels it.
    if (event->button() == Qt::LeftButton && row >= 0 && row == pressed)
        Q_EMIT stockChosen(m_painter.rows.at(row).code);
}

void StockRankingTable::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

} // namespace tavo
