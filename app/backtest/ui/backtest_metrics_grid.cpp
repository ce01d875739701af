/*
 * Draws a backtest's metric tiles and sizes the widget that holds them. A summary handed to the
 * widget becomes eight tile texts, which are kept in the grid painter with the layout and the dark
 * flag. Each paint places every tile by its index and builds a fresh tile painter for it, so no
 * fonts or colours are held between paints. Painting, height and tile boxes all derive from the
 * width and the layout, so the widget must keep one layout for both.
 */
#include "backtest/ui/backtest_metrics_grid.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr double kLabelGap = 4;
constexpr double kCaptionGap = 2;

} // namespace

MetricTilePainter MetricTilePainter::make(const MetricTileText& tile, bool dark)
{
    const ThemeTokens& t = ThemeTokens::current();
    MetricTilePainter m;
    m.tile = tile;
    m.dark = dark;
    m.labelColor = dark ? QColor(0x9E, 0xA3, 0xAE) : QColor(0x6B, 0x72, 0x80);
    m.captionColor = dark ? QColor(0x7A, 0x80, 0x8C) : QColor(0x8A, 0x90, 0x9A);
    m.labelFont = t.bodyFont(11);
    m.valueFont = t.numberFont(16, 700);
    m.captionFont = t.bodyFont(9.5);
    return m;
}

// Unscaled size of the three lines: the widest text by the sum of the line heights and the two
// gaps. paint() steps down by the same heights and gaps, so a change here must be made there too.
QSizeF MetricTilePainter::stackSize() const
{
    const QFontMetricsF l(labelFont), v(valueFont), c(captionFont);
    const double w = std::max({l.horizontalAdvance(tile.label), v.horizontalAdvance(tile.value), c.horizontalAdvance(tile.caption)});
    return {w, l.height() + kLabelGap + v.height() + kCaptionGap + c.height()};
}

// The smaller of the two ratios wins, so both directions fit. With 76 x 54 of room and a stack of
// 95 x 50, the ratios are 0.8 and 1.08, and the result is 0.8.
double MetricTilePainter::scaleFor(const QSizeF& tileSize) const
{
    const QSizeF room(tileSize.width() - 2 * kPaddingX, tileSize.height() - 2 * kPaddingY);
    const QSizeF stack = stackSize();
    // No room or an empty stack would give a zero or negative scale or a division by zero.
    if (room.width() <= 0 || room.height() <= 0 || stack.width() <= 0 || stack.height() <= 0)
        return 1;
    return std::min({1.0, room.width() / stack.width(), room.height() / stack.height()});
}

void MetricTilePainter::paint(QPainter& p, const QRectF& rect) const
{
    // The translation and scale below must not reach the next tile, which is drawn with the same
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    p.setPen(QPen(withOpacity(ink, 0.08), 1));
    p.setBrush(withOpacity(ink, dark ? 0.04 : 0.03));
    // The half pixel inset puts the one wide border on pixel centres and inside the tile.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const double scale = scaleFor(rect.size());
    const QSizeF stack = stackSize();
    // Left-aligned, centred vertically in the tile.
    const QPointF origin(rect.left() + kPaddingX, rect.top() + (rect.height() - stack.height() * scale) / 2);
    // From here on coordinates are those of the unscaled stack, so the texts keep their measured
    // rectangles and shrink together.
    p.translate(origin);
    p.scale(scale, scale);
    const QFontMetricsF l(labelFont), v(valueFont), c(captionFont);
    const double w = std::max(stack.width(), 1.0);
    double y = 0;
    p.setFont(labelFont);
    p.setPen(labelColor);
    p.drawText(QRectF(0, y, w, l.height()), Qt::AlignLeft | Qt::AlignVCenter, tile.label);
    y += l.height() + kLabelGap;
    p.setFont(valueFont);
    p.setPen(QColor::fromRgba(tile.valueColor));
    p.drawText(QRectF(0, y, w, v.height()), Qt::AlignLeft | Qt::AlignVCenter, tile.value);
    y += v.height() + kCaptionGap;
    p.setFont(captionFont);
    p.setPen(captionColor);
    p.drawText(QRectF(0, y, w, c.height()), Qt::AlignLeft | Qt::AlignVCenter, tile.caption);
    p.restore();
}

// Tiles fill row by row: with 4 per row, index 5 is row 1, column 1.
QRectF MetricsGridPainter::tileRect(int index, double width) const
{
    const int perRow = metricTilesPerRow(width, layout);
    const double w = metricTileWidth(width, perRow);
    const int row = index / perRow;
    const int col = index % perRow;
    return {col * (w + kMetricTileGap), row * (kMetricTileHeight + kMetricTileGap), w, kMetricTileHeight};
}

void MetricsGridPainter::paint(QPainter& p, const QRectF& rect) const
{
    for (int i = 0; i < int(tiles.size()); ++i)
        MetricTilePainter::make(tiles[i], dark).paint(p, tileRect(i, rect.width()).translated(rect.topLeft()));
}

BacktestMetricsGrid::BacktestMetricsGrid(BacktestLayout layout, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BacktestMetricsGrid"));
    m_painter.layout = layout;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RefreshHub::instance().add(this, this);
    refresh();
}

void BacktestMetricsGrid::setSummary(const BacktestSummary& summary)
{
    m_summary = summary;
    refresh();
}

// The index is checked: std::array::at throws when it is outside 0 to 7.
double BacktestMetricsGrid::tileScale(int index) const
{
    return MetricTilePainter::make(m_painter.tiles.at(index), m_painter.dark).scaleFor(tileRect(index).size());
}

int BacktestMetricsGrid::heightForWidth(int width) const
{
    // Rounded up so that a fractional height does not cut the last row.
    return int(std::ceil(metricGridHeight(width, m_painter.layout)));
}

QSize BacktestMetricsGrid::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QSize BacktestMetricsGrid::minimumSizeHint() const
{
    // Two columns at any width: the tiles shrink their text rather than the grid overflowing.
    return {160, heightForWidth(160)};
}

void BacktestMetricsGrid::refresh()
{
    // Set before the tiles are built, since their value colours depend on it.
    m_painter.dark = ThemeTokens::current().dark;
    // Texts and the blue of the trade count follow the language and the theme.
    m_painter.tiles = backtestMetricTiles(m_summary, m_painter.dark);
    update();
}

void BacktestMetricsGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painter.paint(p, QRectF(rect()));
}

void BacktestMetricsGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new number of rows changes the height the layout should give.
    const int perRow = tilesPerRow();
    // m_perRow starts at 0, so the first resize reports its height as well.
    if (perRow != m_perRow) {
        m_perRow = perRow;
        updateGeometry();
    }
}

} // namespace tavo
